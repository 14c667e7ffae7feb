/*
 * Supplies the icons for commands and for the application, painting them as vector shapes instead
 * of loading image files. CommandIcon first looks for a matching icon in the desktop theme and
 * otherwise falls back to a drawn one. The Draw functions work in units of a 16 by 16 grid; Render
 * gives them a scaled painter, and MakeIcon collects the results at several sizes in one QIcon. A
 * command with neither a theme icon nor a drawing gets a null icon.
 */
#include "CommandIcons.h"

#include "CommandIds.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {
// Every picture is drawn on a 16 by 16 grid and scaled to the pixmap size.
using Drawing = std::function<void(QPainter&)>;

QPixmap Render(int size, const Drawing& draw) {
    QPixmap pixmap(size, size);
    // A new pixmap's contents are undefined, so it is cleared before anything is drawn; unpainted
    // parts stay see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The divisor is a double on purpose: 24 / 16.0 gives 1.5, where integer division would give 1
    // and leave the picture too small.
    painter.scale(size / 16.0, size / 16.0);
    draw(painter);
    return pixmap;
}

// Each size is painted afresh rather than stretched from one bitmap, so lines stay sharp at every
// listed size.
QIcon MakeIcon(const Drawing& draw, std::initializer_list<int> sizes = {16, 24, 32, 48}) {
    QIcon icon;
    for (int size : sizes)
        icon.addPixmap(Render(size, draw));
    return icon;
}

// The width is in grid units and scales with the picture: 1.0 becomes 3 pixels in a 48 pixel icon.
QPen Outline(const QColor& color, double width = 1.0) {
    QPen pen(color, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

const QColor kInk(0x44, 0x4b, 0x55);

// Outline points lie on half units so that a pen one unit wide fills whole pixels at size 16: a
// line at x = 3.5 covers 3 to 4.
void DrawPage(QPainter& painter) {
    QPainterPath page;
    page.moveTo(3.5, 1.5);
    page.lineTo(9.5, 1.5);
    page.lineTo(12.5, 4.5);
    page.lineTo(12.5, 14.5);
    page.lineTo(3.5, 14.5);
    page.closeSubpath();
    painter.setPen(Outline(kInk));
    painter.setBrush(Qt::white);
    painter.drawPath(page);
    // The path stays open: filling closes it by itself, while the pen draws just the two inner
    // sides. The slanted side already has its stroke from the page outline.
    QPainterPath fold;
    fold.moveTo(9.5, 1.5);
    fold.lineTo(9.5, 4.5);
    fold.lineTo(12.5, 4.5);
    painter.setBrush(QColor(0xdd, 0xe3, 0xea));
    painter.drawPath(fold);
    // A spark in the corner: something new.
    painter.setPen(Qt::NoPen);
    // Painted last to cover the page's corner; with centre 12 and radius 3 it reaches 15, past the
    // page edge at 12.5.
    painter.setBrush(QColor(0xf2, 0xa9, 0x00));
    painter.drawEllipse(QPointF(12.0, 12.0), 3.0, 3.0);
    painter.setPen(Outline(Qt::white, 1.2));
    painter.drawLine(QPointF(12.0, 10.4), QPointF(12.0, 13.6));
    painter.drawLine(QPointF(10.4, 12.0), QPointF(13.6, 12.0));
}

void DrawFolder(QPainter& painter) {
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(5.5, 3.5);
    back.lineTo(7.0, 5.0);
    back.lineTo(13.5, 5.0);
    back.lineTo(13.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    painter.setPen(Outline(QColor(0xa0, 0x6d, 0x00)));
    painter.setBrush(QColor(0xf0, 0xc0, 0x40));
    painter.drawPath(back);
    // The front shares the back's bottom corners, but its top edge is shifted to the right, which
    // makes the folder look open. It keeps the pen set for the back.
    QPainterPath front;
    front.moveTo(1.5, 13.5);
    front.lineTo(4.0, 7.5);
    front.lineTo(15.0, 7.5);
    front.lineTo(13.5, 13.5);
    front.closeSubpath();
    painter.setBrush(QColor(0xfb, 0xdc, 0x7a));
    painter.drawPath(front);
}

void DrawDisk(QPainter& painter) {
    QPainterPath body;
    body.moveTo(2.5, 1.5);
    body.lineTo(12.0, 1.5);
    body.lineTo(14.5, 4.0);
    body.lineTo(14.5, 14.5);
    body.lineTo(1.5, 14.5);
    body.lineTo(1.5, 2.5);
    body.closeSubpath();
    painter.setPen(Outline(QColor(0x1d, 0x3f, 0x7a)));
    painter.setBrush(QColor(0x35, 0x6a, 0xc3));
    painter.drawPath(body);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xd8, 0xdd, 0xe4));
    painter.drawRect(QRectF(4.5, 2.0, 7.0, 4.5));
    // The body's own blue, so that this small rectangle looks like a hole in the grey plate.
    painter.setBrush(QColor(0x35, 0x6a, 0xc3));
    painter.drawRect(QRectF(9.0, 2.8, 1.6, 3.0));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(3.5, 8.5, 9.0, 5.5), 0.8, 0.8);
    painter.setPen(Outline(QColor(0x9a, 0xa4, 0xb0), 0.8));
    painter.drawLine(QPointF(5.0, 10.5), QPointF(11.0, 10.5));
    painter.drawLine(QPointF(5.0, 12.3), QPointF(11.0, 12.3));
}

void DrawTree(QPainter& painter) {
    // The connecting lines come first so that the boxes cover their ends. They meet the child
    // boxes at mid-height: a box at y = 6.0, 4 high, has its centre at 8.0.
    painter.setPen(Outline(kInk, 1.0));
    painter.drawLine(QPointF(3.5, 4.0), QPointF(3.5, 12.5));
    painter.drawLine(QPointF(3.5, 8.0), QPointF(6.5, 8.0));
    painter.drawLine(QPointF(3.5, 12.5), QPointF(6.5, 12.5));
    // x and y are the corner of a row's box, and width sets where its text line ends. For the
    // child rows the line runs from 6.5 + 5.5 = 12.0 to 6.5 + 8.0 + 1.0 = 15.5, just inside the
    // grid.
    const struct {
        double x, y, width;
        QColor color;
    } rows[] = {
        {1.5, 1.5, 6.0, QColor(0xf0, 0xb4, 0x30)},
        {6.5, 6.0, 8.0, QColor(0x3d, 0x8b, 0xd9)},
        {6.5, 10.5, 8.0, QColor(0x4c, 0xa8, 0x5a)},
    };
    for (const auto& row : rows) {
        painter.setPen(Outline(row.color.darker(140)));
        painter.setBrush(row.color);
        painter.drawRoundedRect(QRectF(row.x, row.y, 4.0, 4.0), 0.8, 0.8);
        painter.setPen(Outline(kInk, 1.0));
        painter.drawLine(QPointF(row.x + 5.5, row.y + 2.0),
                         QPointF(row.x + row.width + 1.0, row.y + 2.0));
    }
}

void DrawChart(QPainter& painter) {
    painter.setPen(Outline(QColor(0xb5, 0xbd, 0xc8), 0.8));
    for (double x : {5.5, 9.5, 13.5})
        painter.drawLine(QPointF(x, 1.5), QPointF(x, 14.5));
    painter.setPen(Outline(kInk));
    // The frame must stay hollow, as a filled one would hide the grid lines drawn before it.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(1.5, 1.5, 13.0, 13.0));
    // Each bar starts before the one above it ends, so they overlap in time: 2.5 to 8.5, then 5.5
    // to 12.5, then 8.0 to 13.5.
    const struct {
        double x, y, width;
        QColor color;
    } bars[] = {
        {2.5, 3.0, 6.0, QColor(0x3d, 0x8b, 0xd9)},
        {5.5, 7.0, 7.0, QColor(0xe0, 0x6c, 0x3c)},
        {8.0, 11.0, 5.5, QColor(0x4c, 0xa8, 0x5a)},
    };
    for (const auto& bar : bars) {
        painter.setPen(Outline(bar.color.darker(140), 0.8));
        painter.setBrush(bar.color);
        painter.drawRoundedRect(QRectF(bar.x, bar.y, bar.width, 2.5), 0.8, 0.8);
    }
}

// Only the arrow pointing left is spelled out; the forward one is its mirror image, so both keep
// the same shape.
void DrawArrow(QPainter& painter, bool forward) {
    const QColor fill = QColor(0x2f, 0x9e, 0x5b);
    painter.setPen(Outline(fill.darker(140)));
    painter.setBrush(fill);
    painter.drawEllipse(QPointF(8.0, 8.0), 6.5, 6.5);
    QPainterPath arrow;
    arrow.moveTo(4.0, 8.0);
    arrow.lineTo(8.0, 4.0);
    arrow.lineTo(8.0, 6.5);
    arrow.lineTo(12.0, 6.5);
    arrow.lineTo(12.0, 9.5);
    arrow.lineTo(8.0, 9.5);
    arrow.lineTo(8.0, 12.0);
    arrow.closeSubpath();
    if (forward) {
        QTransform mirror;
        // Mapping a point applies the scale first and then the shift, so x becomes 16 - x and the
        // tip moves from 4 to 12. With the two calls swapped the arrow would land outside the
        // grid.
        mirror.translate(16.0, 0.0);
        mirror.scale(-1.0, 1.0);
        arrow = mirror.map(arrow);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(arrow);
}

void DrawApplication(QPainter& painter) {
    // A blue card holding a small tree of ticked tasks.
    QLinearGradient gradient(0.0, 0.0, 0.0, 16.0);
    gradient.setColorAt(0.0, QColor(0x4a, 0x8d, 0xe0));
    gradient.setColorAt(1.0, QColor(0x24, 0x5a, 0xa8));
    painter.setPen(Outline(QColor(0x1b, 0x45, 0x82), 0.6));
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(0.8, 0.8, 14.4, 14.4), 3.0, 3.0);
    painter.setPen(Outline(Qt::white, 0.8));
    painter.drawLine(QPointF(4.5, 5.5), QPointF(4.5, 11.5));
    painter.drawLine(QPointF(4.5, 8.5), QPointF(6.5, 8.5));
    painter.drawLine(QPointF(4.5, 11.5), QPointF(6.5, 11.5));
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(3.0, 2.5, 3.0, 3.0), 0.6, 0.6);
    painter.drawRoundedRect(QRectF(6.8, 3.5, 6.0, 1.0), 0.4, 0.4);
    painter.drawRoundedRect(QRectF(9.5, 8.0, 3.5, 1.0), 0.4, 0.4);
    painter.drawRoundedRect(QRectF(9.5, 11.0, 3.5, 1.0), 0.4, 0.4);
    // These boxes are painted after the white connecting lines, whose right ends they cover.
    painter.setBrush(QColor(0xff, 0xd0, 0x4a));
    painter.drawRoundedRect(QRectF(6.5, 7.0, 2.5, 2.5), 0.5, 0.5);
    painter.drawRoundedRect(QRectF(6.5, 10.0, 2.5, 2.5), 0.5, 0.5);
    // The tick fits inside the upper yellow box, which spans 6.5 to 9.0 across and 7.0 to 9.5
    // down; the lower box stays empty.
    painter.setPen(Outline(QColor(0x24, 0x5a, 0xa8), 0.7));
    painter.drawPolyline(QPolygonF({QPointF(7.0, 8.3), QPointF(7.6, 8.9), QPointF(8.6, 7.6)}));
}
} // namespace

namespace {
QIcon DrawnCommandIcon(UINT id) {
    switch (id) {
    case ID_FILE_NEW:
        return MakeIcon(DrawPage);
    case ID_FILE_OPEN:
        return MakeIcon(DrawFolder);
    case ID_FILE_SAVE:
        return MakeIcon(DrawDisk);
    case ID_VIEW_TREE:
        return MakeIcon(DrawTree);
    case ID_VIEW_CHART:
        return MakeIcon(DrawChart);
    case ID_WEB_BACK:
        // A Drawing takes nothing but the painter, so the lambda fixes the arrow's direction.
        return MakeIcon([](QPainter& painter) { DrawArrow(painter, false); });
    case ID_WEB_FORWARD:
        return MakeIcon([](QPainter& painter) { DrawArrow(painter, true); });
    default:
        break;
    }
    return {};
}

// The standard actions look as they do in the user's other programs; the
// freedesktop icon naming names them.
const char* ThemeIconName(UINT id) {
    // The tree and chart commands have no name here, so CommandIcon goes straight to their
    // drawings.
    switch (id) {
    case ID_FILE_NEW:
        return "document-new";
    case ID_FILE_OPEN:
        return "document-open";
    case ID_FILE_SAVE:
        return "document-save";
    case ID_WEB_BACK:
        return "go-previous";
    case ID_WEB_FORWARD:
        return "go-next";
    default:
        return nullptr;
    }
}
} // namespace

// The theme is asked whether it has the icon before it is fetched, because a missing one would
// otherwise come back as a null icon and the drawing would not be used. ID_FILE_SAVE, for example,
// gives "document-save" if the theme has it, else the picture from DrawDisk.
QIcon CommandIcon(UINT id) {
    const char* themeName = ThemeIconName(id);
    if (themeName && QIcon::hasThemeIcon(QString::fromLatin1(themeName)))
        return QIcon::fromTheme(QString::fromLatin1(themeName));
    return DrawnCommandIcon(id);
}

// Adds 64 and 128 pixels to the usual sizes, for places that show the program's icon larger than a
// tool bar button.
QIcon ApplicationIcon() {
    return MakeIcon(DrawApplication, {16, 24, 32, 48, 64, 128});
}
