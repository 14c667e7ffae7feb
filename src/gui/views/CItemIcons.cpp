/*
 * Paints the type and state icons in code and hands them out by list and index. The constructor
 * runs the drawings once through Paint, which prepares a transparent pixmap so that they can use
 * 16 x 16 coordinates at any pixel ratio. Image then only looks up finished pictures, and Blended
 * tints a copy and keeps it for the next call. Shared builds one set on first use and returns that
 * same set afterwards. Drawing helpers leave their last pen and brush on the painter, so a helper
 * sets its own first, and overlapping parts are drawn from back to front.
 */
#include "CItemIcons.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <memory>

namespace {
// Every picture shares one look: a flat body with a soft top-to-bottom
// gradient and a darker outline of the same hue, drawn on a 16 x 16 grid
// with half-pixel coordinates so that one-pixel lines stay sharp.
QLinearGradient Body(const QColor& top, const QColor& bottom, qreal y0 = 1, qreal y1 = 15) {
    // y0 and y1 are icon coordinates, not fractions of the shape, so a small shape passes its own
    // top and bottom to get the full range of colour. Beyond them the end colours simply continue.
    QLinearGradient gradient(0, y0, 0, y1);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
}

// A stroke lies half on each side of its path: width 1 along y = 1.5 fills exactly the pixel row
// from 1 to 2. Along a whole number it would blur over two rows.
QPen Outline(const QColor& color, qreal width = 1.0) {
    QPen pen(color, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// The tab runs from x = 1.5 to 5.5 and slopes down to the body's top at y = 5. Closed and open
// folders share this shape, so a change here alters both.
QPainterPath FolderBack() {
    QPainterPath path;
    path.moveTo(1.5, 3.5);
    path.lineTo(5.5, 3.5);
    path.lineTo(7.0, 5.0);
    path.lineTo(14.5, 5.0);
    path.lineTo(14.5, 13.5);
    path.lineTo(1.5, 13.5);
    path.closeSubpath();
    return path;
}

// The edge line takes its colour from top, 15 percent brighter, so it suits whichever colours the
// caller picks.
void DrawClosedFolder(QPainter& p, const QColor& top, const QColor& bottom, const QColor& line) {
    p.setPen(Outline(line));
    p.setBrush(Body(top, bottom, 3, 14));
    p.drawPath(FolderBack());
    // The front edge of the folder.
    p.setPen(Outline(top.lighter(115)));
    p.drawLine(QPointF(2.5, 6.5), QPointF(13.5, 6.5));
}

// Three layers, back to front: the folder's back, the sheet, then the front flap. The sheet
// reaches from y = 5.5 to 10.5 but the flap begins at 8, so only its upper half shows.
void DrawOpenFolder(QPainter& p) {
    const QColor line(0xa8, 0x78, 0x10);
    p.setPen(Outline(line));
    p.setBrush(Body(QColor(0xe8, 0xb8, 0x40), QColor(0xd4, 0x9c, 0x20), 3, 14));
    p.drawPath(FolderBack());
    // A sheet standing in the open folder.
    p.setBrush(Qt::white);
    p.setPen(Outline(QColor(0x9a, 0x9a, 0x9a)));
    p.drawRect(QRectF(3.5, 5.5, 9, 5));
    // The flap is slanted, and its upper right corner at 15.5 goes past the back's edge at 14.5,
    // which makes the folder look tilted open.
    QPainterPath flap;
    flap.moveTo(4.0, 8.0);
    flap.lineTo(15.5, 8.0);
    flap.lineTo(13.0, 13.5);
    flap.lineTo(1.5, 13.5);
    flap.closeSubpath();
    p.setPen(Outline(line));
    p.setBrush(Body(QColor(0xff, 0xe6, 0x8f), QColor(0xf6, 0xc2, 0x45), 8, 14));
    p.drawPath(flap);
}

void DrawPage(QPainter& p, const QRectF& page, bool fold, int lines) {
    // Without a fold the size is 0, the two points at the upper right corner fall together, and
    // the same path gives a plain rectangle.
    const qreal foldSize = fold ? 3.0 : 0.0;
    QPainterPath body;
    body.moveTo(page.left(), page.top());
    body.lineTo(page.right() - foldSize, page.top());
    body.lineTo(page.right(), page.top() + foldSize);
    body.lineTo(page.right(), page.bottom());
    body.lineTo(page.left(), page.bottom());
    body.closeSubpath();
    p.setPen(Outline(QColor(0x70, 0x78, 0x80)));
    p.setBrush(Body(Qt::white, QColor(0xe9, 0xee, 0xf3), page.top(), page.bottom()));
    p.drawPath(body);
    if (fold) {
        // Fills the triangle that the cut corner left inside the page; the pen is still that of
        // the page outline.
        QPainterPath corner;
        corner.moveTo(page.right() - foldSize, page.top());
        corner.lineTo(page.right() - foldSize, page.top() + foldSize);
        corner.lineTo(page.right(), page.top() + foldSize);
        corner.closeSubpath();
        p.setBrush(QColor(0xd0, 0xd6, 0xdc));
        p.drawPath(corner);
    }
    p.setPen(Outline(QColor(0x9c, 0xa8, 0xb4)));
    // Lines stand 2 apart from 4 below the top: a page at 1.5 gets them at 5.5, 7.5, 9.5 and so
    // on. Nothing stops them at the bottom edge, so the caller chooses a count that fits the page.
    for (int i = 0; i < lines; ++i) {
        const qreal y = page.top() + 4.0 + 2.0 * i;
        // Odd lines end one unit earlier, which gives the ragged edge of text: with the page's
        // right side at 13.5 they end at 11.5 and 10.5 in turn.
        const qreal right = page.right() - (i % 2 ? 3.0 : 2.0);
        p.drawLine(QPointF(page.left() + 2.0, y), QPointF(right, y));
    }
}

// The feed mark: an orange tile with a dot and two arcs.
void DrawFeedTile(QPainter& p, const QRectF& tile) {
    // The measures below are meant for a tile 13 wide, where the scale is 1. The small tile of 7.5
    // gets about 0.58, and the corners, dot, arcs and white stroke shrink alike. Only the width
    // counts, so tiles should be square.
    const qreal scale = tile.width() / 13.0;
    p.setPen(Outline(QColor(0xb8, 0x58, 0x08)));
    p.setBrush(Body(QColor(0xff, 0xae, 0x4a), QColor(0xe8, 0x6e, 0x0c), tile.top(), tile.bottom()));
    p.drawRoundedRect(tile, 2.5 * scale, 2.5 * scale);
    // The centre of both the dot and the arcs; on the full tile it lies at (4.7, 11.3), near the
    // lower left corner.
    const QPointF origin(tile.left() + 3.2 * scale, tile.bottom() - 3.2 * scale);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(origin, 1.3 * scale, 1.3 * scale);
    p.setBrush(Qt::NoBrush);
    p.setPen(Outline(Qt::white, 1.5 * scale));
    for (qreal radius : {4.2 * scale, 7.4 * scale}) {
        // drawArc takes the rectangle around the whole circle and angles in sixteenths of a
        // degree, counter-clockwise from three o'clock. 0 to 90 * 16 is therefore the upper right
        // quarter.
        const QRectF arc(origin.x() - radius, origin.y() - radius, 2 * radius, 2 * radius);
        p.drawArc(arc, 0, 90 * 16);
    }
}

void DrawFeed(QPainter& p) {
    DrawFeedTile(p, QRectF(1.5, 1.5, 13, 13));
}

void DrawTodo(QPainter& p) {
    p.setPen(Outline(QColor(0x3a, 0x6e, 0xa5)));
    p.setBrush(Body(Qt::white, QColor(0xe2, 0xec, 0xf6)));
    p.drawRoundedRect(QRectF(1.5, 2.5, 11, 11), 2, 2);
    // The tick leaves the box at the top right, as on a paper list.
    QPainterPath tick;
    tick.moveTo(3.8, 7.6);
    tick.lineTo(6.8, 10.6);
    tick.lineTo(14.2, 1.8);
    // drawPath fills even an open path by closing it, so without this the tick would become a
    // solid triangle.
    p.setBrush(Qt::NoBrush);
    // The tick is stroked twice: 3.4 wide in white, then 2.0 in green. That leaves a white rim of
    // 0.7 on either side, which sets the tick off from the box outline it crosses.
    p.setPen(Outline(QColor(0xff, 0xff, 0xff), 3.4));
    p.drawPath(tick);
    p.setPen(Outline(QColor(0x1f, 0x9d, 0x3a), 2.0));
    p.drawPath(tick);
}

void DrawGlobe(QPainter& p, const QPointF& centre, qreal radius) {
    // The light centre sits a third of the radius up and to the left, so the disc looks like a lit
    // ball. The gradient reaches 1.6 radii, far enough to cover the opposite rim.
    QRadialGradient sea(centre - QPointF(radius / 3, radius / 3), radius * 1.6);
    sea.setColorAt(0, QColor(0xb8, 0xe2, 0xff));
    sea.setColorAt(1, QColor(0x2f, 0x80, 0xd0));
    p.setPen(Outline(QColor(0x1f, 0x5a, 0x9a)));
    p.setBrush(sea);
    p.drawEllipse(centre, radius, radius);
    p.setBrush(Qt::NoBrush);
    // Slightly transparent white lets the blue show through the grid lines.
    p.setPen(Outline(QColor(255, 255, 255, 200), 0.9));
    p.drawEllipse(centre, radius * 0.45, radius);
    p.drawLine(QPointF(centre.x() - radius, centre.y()), QPointF(centre.x() + radius, centre.y()));
    p.drawLine(QPointF(centre.x(), centre.y() - radius), QPointF(centre.x(), centre.y() + radius));
    // At 0.55 of the radius from the centre, half the chord of a circle is sqrt(1 - 0.55 * 0.55),
    // about 0.83, so both parallels end at the rim. Change the two factors together.
    const qreal latitude = radius * 0.55;
    const qreal half = radius * 0.83;
    p.drawLine(QPointF(centre.x() - half, centre.y() - latitude),
               QPointF(centre.x() + half, centre.y() - latitude));
    p.drawLine(QPointF(centre.x() - half, centre.y() + latitude),
               QPointF(centre.x() + half, centre.y() + latitude));
}

void DrawWebPage(QPainter& p) {
    DrawGlobe(p, QPointF(8, 8), 6.5);
}

void DrawFile(QPainter& p) {
    DrawPage(p, QRectF(2.5, 1.5, 11, 13), true, 4);
}

// A small curved arrow on a white disc: "this points somewhere else".
void DrawLinkBadge(QPainter& p) {
    // The badge keeps to the lower left corner, from 0.5 to 7.5 across and 8.5 to 15.5 down, and
    // its white fill hides what lies under it. It must be drawn after the main picture.
    p.setPen(Outline(QColor(0x1f, 0x5a, 0x9a)));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(0.5, 8.5, 7, 7), 1.5, 1.5);
    QPainterPath arrow;
    arrow.moveTo(2.2, 14.0);
    arrow.cubicTo(2.2, 11.5, 3.5, 10.6, 6.0, 10.6);
    p.setBrush(Qt::NoBrush);
    p.setPen(Outline(QColor(0x1f, 0x6f, 0xc8), 1.3));
    p.drawPath(arrow);
    // The head uses the same pen and no fill, so it stays an open angle. Its tip at x = 6.6 lies
    // just beyond the end of the curve at 6.0.
    QPainterPath head;
    head.moveTo(4.4, 9.0);
    head.lineTo(6.6, 10.6);
    head.lineTo(4.4, 12.2);
    p.drawPath(head);
}

void DrawDirectory(QPainter& p) {
    DrawClosedFolder(p, QColor(0xe6, 0xc8, 0x8a), QColor(0xc9, 0xa0, 0x58),
                     QColor(0x8a, 0x68, 0x2a));
    DrawLinkBadge(p);
}

// Only the open form has fixed colours of its own; the closed one shares its drawing with
// DrawDirectory and differs by the colours passed in.
void DrawFolder(QPainter& p, bool open) {
    if (open) {
        DrawOpenFolder(p);
        return;
    }
    DrawClosedFolder(p, QColor(0xff, 0xdc, 0x6e), QColor(0xf0, 0xb2, 0x2c),
                     QColor(0xb0, 0x80, 0x14));
}

void DrawSeparator(QPainter& p) {
    // A groove across the cell, with round ends.
    p.setPen(Outline(QColor(0x80, 0x88, 0x90), 2.0));
    // The dark line, 2 wide, covers y from 6.5 to 8.5, and the white one at 9.0 covers 8.5 to 9.5.
    // They touch without overlapping, which gives the engraved look.
    p.drawLine(QPointF(2.5, 7.5), QPointF(13.5, 7.5));
    p.setPen(Outline(QColor(0xff, 0xff, 0xff), 1.0));
    p.drawLine(QPointF(2.5, 9.0), QPointF(13.5, 9.0));
    // The end dots come last so that they cover the ends of both lines.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5a, 0x62, 0x6a));
    p.drawEllipse(QPointF(2.0, 7.5), 1.4, 1.4);
    p.drawEllipse(QPointF(14.0, 7.5), 1.4, 1.4);
}

void DrawBook(QPainter& p) {
    // Pages below the cover, then the cover with its spine and label.
    p.setPen(Outline(QColor(0x8a, 0x8a, 0x8a)));
    p.setBrush(QColor(0xfa, 0xf6, 0xea));
    p.drawRect(QRectF(3.5, 11.5, 10, 3));
    p.setPen(Outline(QColor(0xc8, 0xc0, 0xa8), 0.8));
    p.drawLine(QPointF(4.5, 13.0), QPointF(13.0, 13.0));
    // The cover reaches down to y = 12.5 and hides the top of the page block, which starts at
    // 11.5, so the pages seem to lie beneath it.
    p.setPen(Outline(QColor(0x6a, 0x16, 0x12)));
    p.setBrush(Body(QColor(0xd2, 0x44, 0x36), QColor(0x9a, 0x24, 0x1c), 1, 13));
    p.drawRoundedRect(QRectF(2.5, 1.5, 11, 11), 1.2, 1.2);
    p.setPen(Outline(QColor(0x70, 0x18, 0x12)));
    p.drawLine(QPointF(4.5, 2.0), QPointF(4.5, 12.0));
    p.setPen(Outline(QColor(0xb0, 0x88, 0x20)));
    p.setBrush(QColor(0xf6, 0xd3, 0x5a));
    p.drawRect(QRectF(6.5, 4.5, 5, 3));
}

void DrawTrash(QPainter& p) {
    const QColor line(0x4e, 0x5a, 0x66);
    // The sides lean in by 1 unit each, from 9 wide at the top to 7 at the bottom.
    QPainterPath bin;
    bin.moveTo(3.5, 5.5);
    bin.lineTo(12.5, 5.5);
    bin.lineTo(11.5, 14.5);
    bin.lineTo(4.5, 14.5);
    bin.closeSubpath();
    p.setPen(Outline(line));
    p.setBrush(Body(QColor(0xe4, 0xe8, 0xec), QColor(0xa4, 0xae, 0xb8), 5, 15));
    p.drawPath(bin);
    p.setPen(Outline(QColor(0x74, 0x80, 0x8c)));
    for (qreal x : {6.2, 8.0, 9.8})
        p.drawLine(QPointF(x, 7.5), QPointF(x, 12.5));
    // The lid comes after the bin because it covers the bin's upper edge at 5.5. The handle, from
    // 1 to 3, then stands on the lid without a fill.
    p.setPen(Outline(line));
    p.setBrush(Body(QColor(0xc4, 0xcc, 0xd4), QColor(0x8a, 0x96, 0xa2), 2, 5));
    p.drawRoundedRect(QRectF(2.0, 3.0, 12, 2.5), 1, 1);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(6.0, 1.0, 4, 2), 0.8, 0.8);
}

// The tile is drawn second and covers the page's lower right part, including the end of the third
// line at y = 9.5, which runs to x = 9.5 while the tile begins at 8.
void DrawFeedEntry(QPainter& p) {
    DrawPage(p, QRectF(1.5, 1.5, 10, 13), false, 3);
    DrawFeedTile(p, QRectF(8.0, 8.0, 7.5, 7.5));
}

void DrawPlain(QPainter& p) {
    // A cut stone: the plainest thing that still reads as "an item".
    QPainterPath gem;
    gem.moveTo(8.0, 1.5);
    gem.lineTo(14.5, 8.0);
    gem.lineTo(8.0, 14.5);
    gem.lineTo(1.5, 8.0);
    gem.closeSubpath();
    p.setPen(Outline(QColor(0x17, 0x5a, 0x78)));
    p.setBrush(Body(QColor(0x7f, 0xd0, 0xee), QColor(0x22, 0x88, 0xb8), 1.5, 14.5));
    p.drawPath(gem);
    // A white triangle at 150 of 255 opacity over the upper right facet; the gradient stays
    // visible through it.
    QPainterPath shine;
    shine.moveTo(8.0, 3.5);
    shine.lineTo(11.5, 7.0);
    shine.lineTo(8.0, 7.0);
    shine.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawPath(shine);
}

// State pictures: a round badge for the TODO states, smaller grey marks
// for the phases that nearly every row shows, so that such a column stays
// quiet.
void DrawHourglass(QPainter& p) {
    // Every item read from a file starts in this phase, so the picture is
    // as small and quiet as the idle one.
    p.save();
    // Moving to the centre, scaling and moving back shrinks the picture around (8, 8). The top bar
    // at y = 1.5 lands at 8 - 6.5 * 0.62 = 3.97. Pen widths shrink too, so 1.8 is drawn about 1.1
    // wide.
    p.translate(8, 8);
    p.scale(0.62, 0.62);
    p.translate(-8, -8);
    const QColor frame(0x8a, 0x94, 0x9e);
    p.setPen(Outline(frame, 1.8));
    p.drawLine(QPointF(3.5, 1.5), QPointF(12.5, 1.5));
    p.drawLine(QPointF(3.5, 14.5), QPointF(12.5, 14.5));
    // The two sides mirror each other around x = 8 and narrow to a neck from 7.2 to 8.8; a point
    // moved on one side needs its partner moved as well.
    QPainterPath glass;
    glass.moveTo(4.5, 2.0);
    glass.lineTo(11.5, 2.0);
    glass.cubicTo(11.5, 6.0, 8.8, 7.0, 8.8, 8.0);
    glass.cubicTo(8.8, 9.0, 11.5, 10.0, 11.5, 14.0);
    glass.lineTo(4.5, 14.0);
    glass.cubicTo(4.5, 10.0, 7.2, 9.0, 7.2, 8.0);
    glass.cubicTo(7.2, 7.0, 4.5, 6.0, 4.5, 2.0);
    p.setPen(Outline(frame, 1.4));
    p.setBrush(QColor(0xf4, 0xf6, 0xf8));
    p.drawPath(glass);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xb8, 0xc0, 0xc8));
    QPainterPath sand;
    sand.moveTo(5.6, 13.5);
    sand.lineTo(10.4, 13.5);
    sand.cubicTo(10.2, 12.0, 9.0, 11.0, 8.0, 10.6);
    sand.cubicTo(7.0, 11.0, 5.8, 12.0, 5.6, 13.5);
    p.drawPath(sand);
    p.restore();
}

void DrawArrows(QPainter& p) {
    // Draws one arrow centred on x. Up and down use the same points with the heights mirrored
    // around y = 8, so tip 1.5 becomes 14.5 and base 6.5 becomes 9.5.
    auto arrow = [&p](qreal x, bool up, const QColor& color) {
        QPainterPath path;
        const qreal tip = up ? 1.5 : 14.5;
        const qreal base = up ? 6.5 : 9.5;
        path.moveTo(x, tip);
        path.lineTo(x + 3.2, base);
        path.lineTo(x + 1.2, base);
        path.lineTo(x + 1.2, up ? 14.5 : 1.5);
        path.lineTo(x - 1.2, up ? 14.5 : 1.5);
        path.lineTo(x - 1.2, base);
        path.lineTo(x - 3.2, base);
        path.closeSubpath();
        p.setPen(Outline(color.darker(150)));
        p.setBrush(color);
        p.drawPath(path);
    };
    // Each head reaches 3.2 to either side: the left arrow ends at 7.8 and the right one starts at
    // 8.2, so the shapes do not overlap.
    arrow(4.6, true, QColor(0x2e, 0xb8, 0x5c));
    arrow(11.4, false, QColor(0x2f, 0x86, 0xd6));
}

// 7 units across, against 13 for the round badges, to keep this frequent state inconspicuous.
void DrawIdle(QPainter& p) {
    p.setPen(Outline(QColor(0x98, 0xa4, 0xb0)));
    p.setBrush(Body(QColor(0xf2, 0xf5, 0xf8), QColor(0xd0, 0xd8, 0xe0), 4, 12));
    p.drawEllipse(QPointF(8, 8), 3.5, 3.5);
}

// The common disc for the badge states. It leaves its pen and brush set, so the caller must choose
// new ones before adding its mark.
void DrawBadge(QPainter& p, const QColor& fill, const QColor& line) {
    p.setPen(Outline(line));
    p.setBrush(fill);
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
}

void DrawUndefined(QPainter& p) {
    DrawBadge(p, Qt::white, QColor(0x7a, 0x86, 0x92));
    p.setPen(Outline(QColor(0x9a, 0xa6, 0xb2), 1.0));
    // Without this the inner circle would be filled with the badge's brush instead of being a
    // ring.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 8), 3.5, 3.5);
}

void DrawWorking(QPainter& p) {
    DrawBadge(p, Qt::white, QColor(0x1f, 0x6f, 0xc8));
    p.setPen(Qt::NoPen);
    // The pie starts at -90 degrees, six o'clock, and sweeps 180 counter-clockwise through three
    // o'clock up to twelve.
    p.setBrush(QColor(0x34, 0x8e, 0xe0));
    // Half done: the right half of the disc filled.
    p.drawPie(QRectF(3.0, 3.0, 10, 10), -90 * 16, 180 * 16);
}

void DrawDone(QPainter& p) {
    DrawBadge(p, QColor(0x2e, 0xa8, 0x50), QColor(0x1c, 0x78, 0x36));
    QPainterPath tick;
    tick.moveTo(4.8, 8.2);
    tick.lineTo(7.2, 10.6);
    tick.lineTo(11.4, 5.6);
    // Keeps the open tick from being filled with the badge's green.
    p.setBrush(Qt::NoBrush);
    p.setPen(Outline(Qt::white, 1.8));
    p.drawPath(tick);
}

void DrawSuspended(QPainter& p) {
    DrawBadge(p, QColor(0xf0, 0x8c, 0x28), QColor(0xb0, 0x5c, 0x10));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The bars cover 5.3 to 7.3 and 8.7 to 10.7, evenly spaced around the centre at 8.
    p.drawRect(QRectF(5.3, 4.8, 2.0, 6.4));
    p.drawRect(QRectF(8.7, 4.8, 2.0, 6.4));
}

template <typename Draw> QPixmap Paint(qreal pixelRatio, Draw&& draw) {
    // The size in device pixels: a ratio of 1.5 gives 16 * 1.5 = 24, and fractions are rounded.
    const int side = qRound(CItemIcons::kSize * pixelRatio);
    QPixmap pixmap(side, side);
    // Set before the painter opens, so that it maps the 16 x 16 coordinates onto the larger
    // pixmap. A new pixmap's content is undefined, hence the transparent fill.
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return pixmap;
}
} // namespace

CItemIcons::CItemIcons(qreal pixelRatio) {
    for (int type = 0; type < kTypeCount; ++type) {
        // Two pictures per type, the normal one at the even place and the selected one after it:
        // type 5 is stored at 10 and 11. Callers of Image must use this combined number, not the
        // type.
        m_typeImages[static_cast<size_t>(2 * type)] = PaintTypeIcon(type, false, pixelRatio);
        m_typeImages[static_cast<size_t>(2 * type + 1)] = PaintTypeIcon(type, true, pixelRatio);
    }
    for (int index = 0; index < kStateImageCount; ++index)
        m_stateImages[static_cast<size_t>(index)] = PaintStateIcon(index, pixelRatio);
}

const CItemIcons& CItemIcons::Shared() {
    // Built on the first call, once even if threads race for it. The pixel ratio is read at that
    // moment and later changes are not followed, so the first call belongs after the application
    // object exists; without one the ratio is 1.0.
    static const std::unique_ptr<CItemIcons> icons = [] {
        qreal ratio = 1.0;
        if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            ratio = application->devicePixelRatio();
        return std::make_unique<CItemIcons>(ratio);
    }();
    return *icons;
}

// Only type 5 looks at selected; the other types get two equal pictures. An unknown type gives a
// fully transparent pixmap, which is not a null one. The numbers fix the place in the image list,
// so reordering them changes which picture a row shows.
QPixmap CItemIcons::PaintTypeIcon(int type, bool selected, qreal pixelRatio) {
    return Paint(pixelRatio, [type, selected](QPainter& p) {
        switch (type) {
        case 0:
            DrawFeed(p);
            break;
        case 1:
            DrawTodo(p);
            break;
        case 2:
            DrawWebPage(p);
            break;
        case 3:
            DrawFile(p);
            break;
        case 4:
            DrawDirectory(p);
            break;
        case 5:
            DrawFolder(p, selected);
            break;
        case 6:
            DrawSeparator(p);
            break;
        case 7:
            DrawBook(p);
            break;
        case 8:
            DrawTrash(p);
            break;
        case 9:
            DrawFeedEntry(p);
            break;
        case 10:
            DrawPlain(p);
            break;
        default:
            break;
        }
    });
}

// The index is the place in the state list, and as with the types an unknown one yields a blank
// picture.
QPixmap CItemIcons::PaintStateIcon(int index, qreal pixelRatio) {
    return Paint(pixelRatio, [index](QPainter& p) {
        switch (index) {
        case 0:
            DrawHourglass(p);
            break;
        case 1:
            DrawArrows(p);
            break;
        case 2:
            DrawIdle(p);
            break;
        case 3:
            DrawUndefined(p);
            break;
        case 4:
            DrawWorking(p);
            break;
        case 5:
            DrawDone(p);
            break;
        case 6:
            DrawSuspended(p);
            break;
        default:
            break;
        }
    });
}

// Never fails: an index out of range, or any index of SystemIcons, gives the shared m_none. The
// reference points into this object, so it must not outlive it.
const QPixmap& CItemIcons::Image(ImageList list, int index) const {
    switch (list) {
    case ImageList::TypeIcons:
        if (index >= 0 && index < kTypeImageCount)
            return m_typeImages[static_cast<size_t>(index)];
        break;
    case ImageList::StateIcons:
        if (index >= 0 && index < kStateImageCount)
            return m_stateImages[static_cast<size_t>(index)];
        break;
    case ImageList::SystemIcons:
        break;
    }
    return m_none;
}

const QPixmap& CItemIcons::Blended(ImageList list, int index, const QColor& highlight) const {
    const QPixmap& image = Image(list, index);
    // Returned before the cache is touched, so numbers without a picture leave no entries behind.
    if (image.isNull())
        return image;
    // List and index share one number: list value 1 with index 11 gives 1011. This stays unique
    // only while indexes are below 1000.
    const int key = static_cast<int>(list) * 1000 + index;
    // The colour is part of the key, so after a change of palette the old tint is not returned by
    // mistake.
    auto found = m_blended.find({key, highlight.rgba()});
    if (found != m_blended.end())
        return found->second;
    // The copy shares its pixels with the stored icon until the painter writes to it, so the
    // original stays as it was.
    QPixmap blended = image;
    {
        // The block ends the painter before the pixmap is moved into the cache; a pixmap must not
        // be moved while it is being painted on.
        QPainter painter(&blended);
        // Only where the picture is: the transparent parts stay transparent.
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        // The highlight's own alpha is replaced by 128 of 255, about half: a channel of 0 under a
        // highlight of 200 becomes about 100.
        QColor half = highlight;
        half.setAlpha(128);
        // The copy keeps the device pixel ratio, so the logical size covers it at any scale.
        painter.fillRect(QRectF(0, 0, kSize, kSize), half);
    }
    // Returns the stored picture, not the local one, which is gone when the method ends.
    return m_blended.emplace(std::make_pair(key, highlight.rgba()), std::move(blended))
        .first->second;
}
