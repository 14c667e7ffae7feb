#include "CQtPainter.h"

#include "CItemIcons.h"
#include "QtGeometry.h"

#include <QPainter>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {
// Where the painter only moves and scales (the views at any pixel ratio, a
// print), the lines of a frame are placed on whole device pixels, each as
// many device pixels wide as one pixel of the view covers, rounded, and at
// least one. At 1.25 or 1.5 a one-pixel line drawn as it is would cover 1.25
// or 1.5 device pixels: one or two by where it falls, so a frame's sides
// would differ.
class DeviceGrid {
public:
    [[nodiscard]] static std::optional<DeviceGrid> Of(const QPainter& painter) {
        const QTransform device = painter.deviceTransform();
        if (device.type() > QTransform::TxScale || device.m11() <= 0 || device.m22() <= 0)
            return std::nullopt;
        return DeviceGrid(painter, device);
    }
    // The device pixels that the view's pixels of `rect` cover.
    [[nodiscard]] QRect Map(const QRect& rect) const {
        const QPointF topLeft = m_toDevice.map(QPointF(rect.left(), rect.top()));
        const QPointF end = m_toDevice.map(QPointF(rect.left() + rect.width(), rect.top() + rect.height()));
        return QRect(QPoint(qRound(topLeft.x()), qRound(topLeft.y())),
                     QPoint(qRound(end.x()) - 1, qRound(end.y()) - 1));
    }
    // A world transform under which the painter's coordinates are device pixels.
    [[nodiscard]] QTransform ToDeviceWorld() const { return m_toDevice.inverted() * m_world; }
    [[nodiscard]] int LineWidth() const { return std::max(1, qRound(m_toDevice.m11())); }

private:
    DeviceGrid(const QPainter& painter, const QTransform& toDevice)
        : m_toDevice(toDevice), m_world(painter.worldTransform()) {}

    QTransform m_toDevice;
    QTransform m_world;
};

// The four sides of `frame`, `width` pixels thick, inside it.
void FillFrame(QPainter& painter, const QRect& frame, int width, const QColor& color) {
    if (frame.width() <= 2 * width || frame.height() <= 2 * width) {
        painter.fillRect(frame, color);
        return;
    }
    painter.fillRect(QRect(frame.left(), frame.top(), frame.width(), width), color);
    painter.fillRect(QRect(frame.left(), frame.bottom() + 1 - width, frame.width(), width), color);
    painter.fillRect(QRect(frame.left(), frame.top() + width, width, frame.height() - 2 * width),
                     color);
    painter.fillRect(QRect(frame.right() + 1 - width, frame.top() + width, width,
                           frame.height() - 2 * width),
                     color);
}

// A cell shows one line: the line breaks a memo keeps become spaces.
QString OneLine(std::string_view text) {
    QString line = QString::fromUtf8(text);
    for (QChar& character : line) {
        if (character == u'\r' || character == u'\n')
            character = u' ';
    }
    return line;
}
} // namespace

CQtPainter::CQtPainter(QPainter& painter, const QPalette& palette, const QFont& font,
                       const CItemIcons& icons)
    : m_painter(painter), m_palette(palette), m_icons(icons), m_font(font), m_boldFont(font),
      m_metrics(font), m_boldMetrics(font) {
    m_boldFont.setWeight(QFont::Bold);
    // The initialiser list measured the font before it was made bold, so the metrics are taken
    // again here.
    m_boldMetrics = QFontMetricsF(m_boldFont);
}

QColor CQtPainter::ToQColor(COLORREF color) {
    // Red is in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

COLORREF CQtPainter::ToColorRef(const QColor& color) {
    // COLORREF has no room for alpha, so any transparency is dropped.
    return RGB(color.red(), color.green(), color.blue());
}

COLORREF CQtPainter::GetSysColor(SysColor which) {
    switch (which) {
    case SysColor::Window:
        return ToColorRef(m_palette.color(QPalette::Base));
    case SysColor::WindowText:
        return ToColorRef(m_palette.color(QPalette::Text));
    case SysColor::Highlight:
        return ToColorRef(m_palette.color(QPalette::Highlight));
    case SysColor::HighlightText:
        return ToColorRef(m_palette.color(QPalette::HighlightedText));
    case SysColor::GrayText:
        return ToColorRef(m_palette.color(QPalette::Disabled, QPalette::Text));
    case SysColor::ButtonFace:
        return ToColorRef(m_palette.color(QPalette::Button));
    }
    // Reached only by a value outside the enumeration, which comes out as black.
    return 0;
}

void CQtPainter::FillRect(const CRect& rect, COLORREF color) {
    if (rect.IsRectEmpty())
        return;
    m_painter.fillRect(ToQRect(rect), ToQColor(color));
}

void CQtPainter::DrawFocusRect(const CRect& rect) {
    if (rect.IsRectEmpty())
        return;
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    if (const std::optional<DeviceGrid> grid = DeviceGrid::Of(m_painter)) {
        // The dots are device pixels, every other one, as on a screen at 1.
        const QRect device = grid->Map(ToQRect(rect));
        m_painter.setWorldTransform(grid->ToDeviceWorld());
        QPen pen(m_palette.color(QPalette::Text), 0, Qt::DotLine);
        m_painter.setPen(pen);
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(device.adjusted(0, 0, -1, -1));
        m_painter.restore();
        return;
    }
    QPen pen(m_palette.color(QPalette::Text), 1, Qt::DotLine);
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(ToQRect(rect).adjusted(0, 0, -1, -1));
    m_painter.restore();
}

void CQtPainter::FrameRect(const CRect& rect, COLORREF color) {
    if (rect.IsRectEmpty())
        return;
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    if (const std::optional<DeviceGrid> grid = DeviceGrid::Of(m_painter)) {
        const QRect device = grid->Map(ToQRect(rect));
        m_painter.setWorldTransform(grid->ToDeviceWorld());
        FillFrame(m_painter, device, grid->LineWidth(), ToQColor(color));
        m_painter.restore();
        return;
    }
    m_painter.setPen(QPen(ToQColor(color), 1));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(ToQRect(rect).adjusted(0, 0, -1, -1));
    m_painter.restore();
}

void CQtPainter::DrawLine(int x1, int y1, int x2, int y2, COLORREF color) {
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    const std::optional<DeviceGrid> grid = DeviceGrid::Of(m_painter);
    if (grid && (x1 == x2 || y1 == y2)) {
        // The pixels from the first point to the last, both included.
        const QRect pixels = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                                   QPoint(std::max(x1, x2), std::max(y1, y2)));
        const QRect device = grid->Map(pixels);
        m_painter.setWorldTransform(grid->ToDeviceWorld());
        const int width = grid->LineWidth();
        m_painter.fillRect(x1 == x2 ? QRect(device.left(), device.top(), width, device.height())
                                    : QRect(device.left(), device.top(), device.width(), width),
                           ToQColor(color));
        m_painter.restore();
        return;
    }
    m_painter.setPen(QPen(ToQColor(color), 1));
    m_painter.drawLine(x1, y1, x2, y2);
    m_painter.restore();
}

int CQtPainter::TextWidth(std::string_view text, bool bold) {
    // Rounded up: a box of this width holds the text without shortening it.
    return static_cast<int>(
        std::ceil((bold ? m_boldMetrics : m_metrics).horizontalAdvance(OneLine(text))));
}

int CQtPainter::TextHeight() {
    return static_cast<int>(std::ceil(m_metrics.height()));
}

void CQtPainter::DrawText(const CRect& rect, std::string_view text, TextAlign align, bool ellipsis,
                          COLORREF color, bool bold, const COLORREF* background) {
    const QRect box = ToQRect(rect);
    if (box.width() <= 0 || box.height() <= 0 || text.empty())
        return;
    const QFontMetricsF& metrics = bold ? m_boldMetrics : m_metrics;
    QString line = OneLine(text);
    // Only a text wider than its box is shortened: the box a text was
    // measured for (TextWidth) always holds it whole.
    if (ellipsis && metrics.horizontalAdvance(line) > box.width())
        line = metrics.elidedText(line, Qt::ElideRight, box.width());
    const int width = static_cast<int>(std::ceil(metrics.horizontalAdvance(line)));
    int x = box.left();
    // In a box at 10 that is 100 wide, a text 30 wide starts at 80 when right-aligned and at 45
    // when centred. A wider text drawn without ellipsis starts left of the box when right-aligned,
    // and the clip cuts off its beginning.
    if (align == TextAlign::Right)
        x = box.left() + box.width() - width;
    else if (align == TextAlign::Center)
        x = box.left() + (box.width() - width) / 2;
    const int height = static_cast<int>(std::ceil(metrics.height()));
    // Text taller than the box sticks out evenly: height 16 in a box of 10 starts 3 pixels above
    // it, and the clip trims both edges.
    const int y = box.top() + (box.height() - height) / 2;

    m_painter.save();
    // Intersecting narrows the caller's clip instead of replacing it, so drawing stays within the
    // area already set.
    m_painter.setClipRect(box, Qt::IntersectClip);
    // The background covers only the area behind the text, cut to the box, not the whole cell.
    if (background)
        m_painter.fillRect(QRect(x, y, width, height) & box, ToQColor(*background));
    m_painter.setFont(bold ? m_boldFont : m_font);
    m_painter.setPen(ToQColor(color));
    // drawText takes the baseline, so the ascent is added to the top edge.
    m_painter.drawText(QPointF(x, y + metrics.ascent()), line);
    m_painter.restore();
}

void CQtPainter::DrawImage(ImageList list, int index, int x, int y, bool blendHighlight) {
    // Rendered for the device painted on, so that no picture is scaled there.
    const qreal ratio = m_painter.device() ? m_painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap& image =
        blendHighlight
            ? m_icons.Blended(list, index, m_palette.color(QPalette::Highlight), ratio)
            : m_icons.Image(list, index, ratio);
    if (image.isNull())
        return;
    m_painter.drawPixmap(QPoint(x, y), image);
}
