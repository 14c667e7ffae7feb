#pragma once

#include "IPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPalette>

class CItemIcons;
class QPainter;

// The drawing interface of the views on a QPainter. System colours come from
// the palette of the widget being painted, bold text uses the same font at weight 700, and the images come from the
// item icon set. Coordinates are those of the QPainter. The painter, palette
// and icons must outlive this object; the QPainter's state is left as found.
class CQtPainter final : public IPainter {
public:
    CQtPainter(QPainter& painter, const QPalette& palette, const QFont& font,
               const CItemIcons& icons);

    [[nodiscard]] COLORREF GetSysColor(SysColor which) override;
    void FillRect(const CRect& rect, COLORREF color) override;
    void DrawFocusRect(const CRect& rect) override;
    void FrameRect(const CRect& rect, COLORREF color) override;
    void DrawLine(int x1, int y1, int x2, int y2, COLORREF color) override;
    [[nodiscard]] int TextWidth(std::string_view text, bool bold) override;
    [[nodiscard]] int TextHeight() override;
    void DrawText(const CRect& rect, std::string_view text, TextAlign align, bool ellipsis,
                  COLORREF color, bool bold, const COLORREF* background = nullptr) override;
    void DrawImage(ImageList list, int index, int x, int y, bool blendHighlight) override;

    // 0x00BBGGRR <-> QColor.
    [[nodiscard]] static QColor ToQColor(COLORREF color);
    [[nodiscard]] static COLORREF ToColorRef(const QColor& color);

private:
    QPainter& m_painter;
    const QPalette& m_palette;
    const CItemIcons& m_icons;
    QFont m_font;
    QFont m_boldFont;
    QFontMetricsF m_metrics;
    QFontMetricsF m_boldMetrics;
};
