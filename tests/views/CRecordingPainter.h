/*
 * Turns drawing into data. Every drawing override copies its arguments into a Call and appends it
 * to one public list, so the order of the list is the order of painting, and Of picks the entries
 * of one kind out of it. Measuring is plain arithmetic that records nothing, which keeps layout
 * results independent of installed fonts. The list grows over the painter's life, so a check on a
 * single paint needs a fresh painter.
 */
#pragma once

#include "IPainter.h"

#include <optional>
#include <string>
#include <vector>

// A painter that records every drawing call, for tests of drawing code. Text
// is measured as 7 pixels a byte (8 in bold); system colours are fixed and
// distinct, so a test can tell which one was used.
class CRecordingPainter final : public IPainter {
public:
    enum class Kind { FillRect, FocusRect, FrameRect, Line, Text, Image };

    // One struct serves all kinds. A field that a kind does not set keeps its default: a FocusRect
    // call has color 0, so its color says nothing about the paint.
    struct Call {
        Kind kind = Kind::FillRect;
        CRect rect;
        COLORREF color = 0;
        std::string text;
        TextAlign align = TextAlign::Left;
        bool ellipsis = false;
        bool bold = false;
        std::optional<COLORREF> background;
        ImageList list = ImageList::TypeIcons;
        int index = 0;
        bool blend = false;
    };

    static constexpr COLORREF kWindow = RGB(255, 255, 255);
    static constexpr COLORREF kWindowText = RGB(1, 2, 3);
    static constexpr COLORREF kHighlight = RGB(0, 120, 215);
    static constexpr COLORREF kHighlightText = RGB(254, 254, 254);
    static constexpr COLORREF kGrayText = RGB(109, 109, 109);
    static constexpr COLORREF kButtonFace = RGB(240, 240, 240);

    static int Width(std::string_view text, bool bold) {
        return static_cast<int>(text.size()) * (bold ? 8 : 7);
    }

    COLORREF GetSysColor(SysColor which) override {
        switch (which) {
        case SysColor::Window:
            return kWindow;
        case SysColor::WindowText:
            return kWindowText;
        case SysColor::Highlight:
            return kHighlight;
        case SysColor::HighlightText:
            return kHighlightText;
        case SysColor::GrayText:
            return kGrayText;
        case SysColor::ButtonFace:
            return kButtonFace;
        }
        // Reached for a value outside the enumerators above; 0 equals none of the fixed colours,
        // so it cannot pass for one.
        return 0;
    }
    void FillRect(const CRect& rect, COLORREF color) override {
        Call call;
        call.kind = Kind::FillRect;
        call.rect = rect;
        call.color = color;
        calls.push_back(call);
    }
    void DrawFocusRect(const CRect& rect) override {
        Call call;
        call.kind = Kind::FocusRect;
        call.rect = rect;
        calls.push_back(call);
    }
    void FrameRect(const CRect& rect, COLORREF color) override {
        Call call;
        call.kind = Kind::FrameRect;
        call.rect = rect;
        call.color = color;
        calls.push_back(call);
    }
    void DrawLine(int x1, int y1, int x2, int y2, COLORREF color) override {
        Call call;
        call.kind = Kind::Line;
        // For a line the rectangle holds the two end points, not an area: left and top are the
        // start, right and bottom the end, so it may be empty or inverted.
        call.rect = {x1, y1, x2, y2};
        call.color = color;
        calls.push_back(call);
    }
    int TextWidth(std::string_view text, bool bold) override { return Width(text, bold); }
    int TextHeight() override { return 14; }
    void DrawText(const CRect& rect, std::string_view text, TextAlign align, bool ellipsis,
                  COLORREF color, bool bold, const COLORREF* background) override {
        Call call;
        call.kind = Kind::Text;
        call.rect = rect;
        // The view may point into a buffer that ends with the call, so the record takes its own
        // copy.
        call.text = std::string(text);
        call.align = align;
        call.ellipsis = ellipsis;
        call.color = color;
        call.bold = bold;
        // No background stays distinct from a black one: null leaves the optional empty, while a
        // pointer to 0 stores 0.
        if (background)
            call.background = *background;
        calls.push_back(call);
    }
    void DrawImage(ImageList list, int index, int x, int y, bool blendHighlight) override {
        Call call;
        call.kind = Kind::Image;
        call.list = list;
        call.index = index;
        // The call names just a corner; the record assumes 16 by 16 pixels, so (10, 20) becomes
        // {10, 20, 26, 36}.
        call.rect = {x, y, x + 16, y + 16};
        call.blend = blendHighlight;
        calls.push_back(call);
    }

    // Returns copies in painting order, so back() is the last one painted and the result may
    // outlive a temporary painter.
    [[nodiscard]] std::vector<Call> Of(Kind kind) const {
        std::vector<Call> found;
        for (const Call& call : calls) {
            if (call.kind == kind)
                found.push_back(call);
        }
        return found;
    }

    std::vector<Call> calls;
};
