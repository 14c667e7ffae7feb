#pragma once

#include "CRect.h"

#include <cstdint>
#include <string_view>

// Colours are 0x00BBGGRR: red in the low byte.
using COLORREF = std::uint32_t;

[[nodiscard]] constexpr COLORREF RGB(int red, int green, int blue) {
    return static_cast<COLORREF>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
[[nodiscard]] constexpr int GetRValue(COLORREF color) { return static_cast<int>(color & 0xFF); }
[[nodiscard]] constexpr int GetGValue(COLORREF color) { return static_cast<int>((color >> 8) & 0xFF); }
[[nodiscard]] constexpr int GetBValue(COLORREF color) { return static_cast<int>((color >> 16) & 0xFF); }

// The system colours drawing code asks for.
enum class SysColor { Window, WindowText, Highlight, HighlightText, GrayText, ButtonFace };

enum class TextAlign { Left, Center, Right };

// Images the views draw, by list.
enum class ImageList { TypeIcons, StateIcons, SystemIcons };

// What drawing code below the Qt line paints with: the Qt layer implements
// it on a QPainter, tests implement it by recording. Texts are UTF-8;
// coordinates are the client coordinates of the surface being painted.
class IPainter {
public:
    virtual ~IPainter() = default;

    [[nodiscard]] virtual COLORREF GetSysColor(SysColor which) = 0;
    virtual void FillRect(const CRect& rect, COLORREF color) = 0;
    // The dotted focus frame around a selected row.
    virtual void DrawFocusRect(const CRect& rect) = 0;
    // A rectangle outline of one pixel.
    virtual void FrameRect(const CRect& rect, COLORREF color) = 0;
    virtual void DrawLine(int x1, int y1, int x2, int y2, COLORREF color) = 0;

    // Width of `text` in the current font, bold or not.
    [[nodiscard]] virtual int TextWidth(std::string_view text, bool bold) = 0;
    // Height of a line of text in the current font.
    [[nodiscard]] virtual int TextHeight() = 0;
    // Draws one line inside `rect`, vertically centred, clipped to the rectangle,
    // with "..." at the end when `ellipsis` is set and the text does not fit.
    // `background` set fills the text's own box with that colour first
    // (opaque mode); unset draws over what is there (transparent mode).
    virtual void DrawText(const CRect& rect, std::string_view text, TextAlign align, bool ellipsis,
                          COLORREF color, bool bold, const COLORREF* background = nullptr) = 0;
    // Draws image `index` of `list` with its top-left corner at (x, y); with
    // `blendHighlight` it is blended 50 percent with the highlight colour.
    virtual void DrawImage(ImageList list, int index, int x, int y, bool blendHighlight) = 0;
};
