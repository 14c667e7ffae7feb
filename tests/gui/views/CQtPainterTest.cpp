#include "CQtPainter.h"

#include "CItemIcons.h"
#include "TextUtil.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace {
// A white surface with a painter of the program's font over it.
class CSurface {
public:
    // The image and palette are complete before the painters are made. The colours are unlike the
    // usual defaults, so a role that is mixed up or not taken from this palette shows.
    CSurface() : m_image(240, 40, QImage::Format_ARGB32) {
        m_image.fill(Qt::white);
        m_palette.setColor(QPalette::Base, QColor(250, 251, 252));
        m_palette.setColor(QPalette::Text, QColor(10, 20, 30));
        m_palette.setColor(QPalette::Highlight, QColor(0, 90, 200));
        m_palette.setColor(QPalette::HighlightedText, QColor(255, 254, 253));
        m_qtPainter = std::make_unique<QPainter>(&m_image);
        m_painter = std::make_unique<CQtPainter>(*m_qtPainter, m_palette, m_font, m_icons);
    }
    // Not to be called after Finish(), which leaves the pointer null.
    CQtPainter& Painter() { return *m_painter; }
    QImage Finish() {
        // CQtPainter goes first because it was built on the QPainter. Destroying the QPainter then
        // ends the painting before the image is returned.
        m_painter.reset();
        m_qtPainter.reset();
        return m_image;
    }

private:
    // The image is declared before the painters and so outlives them if a test never calls
    // Finish(). A QPainter must not outlast the image it paints on.
    QImage m_image;
    QPalette m_palette;
    QFont m_font{QStringLiteral("Noto Sans CJK JP"), 9};
    CItemIcons m_icons;
    std::unique_ptr<QPainter> m_qtPainter;
    std::unique_ptr<CQtPainter> m_painter;
};

// Leftmost and rightmost columns holding anything but white.
std::pair<int, int> InkColumns(const QImage& image) {
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left, right};
}
} // namespace

TEST(CQtPainterTest, ATextFitsTheWidthItIsMeasuredAt) {
    for (const char* utf8 : {"Tolvar2 ホームページ", "設計書.pdf", "プロジェクトA(4)", "iiiilll"}) {
        SCOPED_TRACE(utf8);
        const std::string text = std::string(utf8);
        for (bool bold : {false, true}) {
            CSurface whole;
            const int width = whole.Painter().TextWidth(text, bold);
            whole.Painter().DrawText({0, 0, 240, 40}, text, TextAlign::Left, false, RGB(0, 0, 0),
                                     bold);
            CSurface exact;
            exact.Painter().DrawText({0, 0, width, 40}, text, TextAlign::Left, true, RGB(0, 0, 0),
                                     bold);
            // Measured width: the whole text, no ellipsis (a glyph's overhang
            // past its advance may be clipped).
            const QRect body(0, 0, width - 2, 40);
            EXPECT_EQ(exact.Finish().copy(body), whole.Finish().copy(body)) << bold;
            CSurface narrow;
            narrow.Painter().DrawText({0, 0, width - 6, 40}, text, TextAlign::Left, true,
                                      RGB(0, 0, 0), bold);
            CSurface clipped;
            clipped.Painter().DrawText({0, 0, width - 6, 40}, text, TextAlign::Left, false,
                                       RGB(0, 0, 0), bold);
            // Too narrow: shortened with an ellipsis rather than cut.
            EXPECT_NE(narrow.Finish(), clipped.Finish()) << bold;
        }
    }
}

TEST(CQtPainterTest, TextsAreAlignedClippedAndBackedInsideTheirBox) {
    struct Case {
        const char* name;
        TextAlign align;
    };
    const Case cases[] = {
        {"left", TextAlign::Left}, {"centre", TextAlign::Center}, {"right", TextAlign::Right}};
    const CRect box{40, 0, 200, 40};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        CSurface surface;
        const std::string text = "経費精算";
        const int width = surface.Painter().TextWidth(text, false);
        surface.Painter().DrawText(box, text, row.align, true, RGB(200, 0, 0), false);
        const auto [left, right] = InkColumns(surface.Finish());
        ASSERT_GE(left, box.left);
        ASSERT_LT(right, box.right);
        const int expectedLeft = row.align == TextAlign::Left ? box.left
                                 : row.align == TextAlign::Right
                                     ? box.right - width
                                     : box.left + (box.Width() - width) / 2;
        EXPECT_NEAR(left, expectedLeft, 3);
    }
    // A long text never spills out of its box, ellipsis or not.
    for (bool ellipsis : {false, true}) {
        CSurface surface;
        surface.Painter().DrawText({10, 0, 60, 40}, "とても長い名前のフォルダ",
                                   TextAlign::Left, ellipsis, RGB(0, 0, 0), false);
        const auto [left, right] = InkColumns(surface.Finish());
        EXPECT_GE(left, 10);
        EXPECT_LT(right, 60);
    }
    // An opaque text fills its own box only: the right-aligned text leaves
    // the left of the cell alone.
    CSurface opaque;
    const COLORREF background = RGB(0, 90, 200);
    opaque.Painter().DrawText(box, "abc", TextAlign::Right, true, RGB(255, 255, 255), false,
                              &background);
    const QImage image = opaque.Finish();
    EXPECT_EQ(image.pixel(box.left + 2, 20), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(box.right - 1, 20), qRgb(0, 90, 200));
}

TEST(CQtPainterTest, SystemColoursComeFromThePalette) {
    CSurface surface;
    CQtPainter& painter = surface.Painter();
    EXPECT_EQ(painter.GetSysColor(SysColor::Window), RGB(250, 251, 252));
    EXPECT_EQ(painter.GetSysColor(SysColor::WindowText), RGB(10, 20, 30));
    EXPECT_EQ(painter.GetSysColor(SysColor::Highlight), RGB(0, 90, 200));
    EXPECT_EQ(painter.GetSysColor(SysColor::HighlightText), RGB(255, 254, 253));
    // A COLORREF has red in its lowest byte and a QRgb has blue there. Three different values
    // reveal a swap of the two.
    EXPECT_EQ(CQtPainter::ToQColor(RGB(1, 2, 3)), QColor(1, 2, 3));
    EXPECT_EQ(CQtPainter::ToColorRef(QColor(1, 2, 3)), RGB(1, 2, 3));

    // Images land at their corner, blended towards the highlight when asked.
    painter.DrawImage(ImageList::StateIcons, 5, 0, 0, false);
    painter.DrawImage(ImageList::StateIcons, 5, 20, 0, true);
    // Index 99 is outside the state list and has to draw nothing. The image is given a place of
    // its own from column 40 on, so the last check can look at that part alone.
    painter.DrawImage(ImageList::StateIcons, 99, 40, 0, false);
    const QImage image = surface.Finish();
    const QRgb plain = image.pixel(8, 3);
    // Column 28 is column 8 of the picture drawn at 20, so both samples show the same icon pixel,
    // without and with the blend.
    const QRgb blended = image.pixel(28, 3);
    EXPECT_NE(plain, qRgb(255, 255, 255));
    EXPECT_GT(qBlue(blended), qBlue(plain));
    EXPECT_EQ(InkColumns(image.copy(40, 0, 200, 40)).second, -1);
}

namespace {
// A white surface of `logical` pixels at `ratio`, painted through a
// CQtPainter by `paint`; the result in device pixels.
template <typename Paint>
QImage PaintAtRatio(QSize logical, qreal ratio, const CItemIcons& icons, Paint&& paint) {
    QImage image((QSizeF(logical) * ratio).toSize(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    {
        QPalette palette;
        QPainter qtPainter(&image);
        CQtPainter painter(qtPainter, palette, QFont(), icons);
        paint(painter);
    }
    image.setDevicePixelRatio(1);
    return image;
}

// How many pixels of `color` follow each other from `start` in the step's
// direction, and whether any other colour than it and white lies on the way.
struct ColourRun {
    int length = 0;
    bool onlyTheTwoColours = true;
};
ColourRun RunOf(const QImage& image, QPoint start, QPoint step, QRgb color) {
    ColourRun run;
    bool counting = true;
    for (QPoint at = start; image.rect().contains(at); at += step) {
        const QRgb pixel = image.pixel(at);
        if (pixel != color && pixel != qRgb(255, 255, 255))
            run.onlyTheTwoColours = false;
        if (counting && pixel == color)
            ++run.length;
        else if (run.length > 0)
            counting = false;
    }
    return run;
}
} // namespace

// A frame (a schedule bar's) has four sides of one width at any pixel
// ratio, in whole device pixels: as many as one of the view's pixels covers,
// rounded, and no side blurred or one device pixel thicker than the others,
// which a one-pixel pen at 1.25 or 1.5 gives by where each side falls.
TEST(CQtPainterTest, FramesAreWholeDevicePixelsOfOneWidthAtAnyRatio) {
    const CItemIcons icons;
    const QRgb blue = qRgb(0, 0, 255);
    const struct {
        qreal ratio;
        int width;
    } rows[] = {{1.0, 1}, {1.25, 1}, {1.5, 2}, {2.0, 2}};
    for (const auto& row : rows) {
        for (const CRect frame : {CRect{3, 5, 44, 16}, CRect{7, 2, 30, 13}}) {
            SCOPED_TRACE(row.ratio);
            SCOPED_TRACE(frame.left);
            const QImage image = PaintAtRatio(QSize(60, 20), row.ratio, icons, [&](CQtPainter& p) {
                p.FrameRect(frame, RGB(0, 0, 255));
            });
            const int left = qRound(frame.left * row.ratio);
            const int right = qRound(frame.right * row.ratio) - 1;
            const int top = qRound(frame.top * row.ratio);
            const int bottom = qRound(frame.bottom * row.ratio) - 1;
            const int middleY = (top + bottom) / 2;
            const int middleX = (left + right) / 2;
            // Each side from the outside in, along a line through the middle.
            const ColourRun sides[] = {RunOf(image, {0, middleY}, {1, 0}, blue),
                                 RunOf(image, {image.width() - 1, middleY}, {-1, 0}, blue),
                                 RunOf(image, {middleX, 0}, {0, 1}, blue),
                                 RunOf(image, {middleX, image.height() - 1}, {0, -1}, blue)};
            for (const ColourRun& side : sides) {
                EXPECT_EQ(side.length, row.width);
                EXPECT_TRUE(side.onlyTheTwoColours);
            }
            // The frame's outer edge is where its rectangle's edge falls.
            EXPECT_EQ(image.pixel(left, middleY), blue);
            EXPECT_EQ(image.pixel(left - 1, middleY), qRgb(255, 255, 255));
            EXPECT_EQ(image.pixel(right, middleY), blue);
            EXPECT_EQ(image.pixel(right + 1, middleY), qRgb(255, 255, 255));
            EXPECT_EQ(image.pixel(middleX, top), blue);
            EXPECT_EQ(image.pixel(middleX, bottom), blue);
            EXPECT_EQ(image.pixel(middleX, bottom + 1), qRgb(255, 255, 255));
        }
    }
}

// On a device of ratio 2 a state icon is the icon set's picture for ratio 2,
// pixel for pixel, even from a set made for ratio 1: never its 16 pixel one
// stretched.
TEST(CQtPainterTest, ImagesAreThoseOfTheDevicesPixelRatio) {
    const CItemIcons icons(1.0);
    for (qreal ratio : {1.25, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage image = PaintAtRatio(QSize(40, 24), ratio, icons, [](CQtPainter& painter) {
            painter.DrawImage(ImageList::StateIcons, 5, 4, 4, false);
        });
        QImage wanted = icons.Image(ImageList::StateIcons, 5, ratio).toImage();
        wanted.setDevicePixelRatio(1);
        ASSERT_EQ(wanted.width(), qRound(CItemIcons::kSize * ratio));
        QImage over(wanted.size(), QImage::Format_ARGB32);
        over.fill(Qt::white);
        QPainter(&over).drawImage(0, 0, wanted);
        const QImage shown =
            image.copy(QRect(QPoint(qRound(4 * ratio), qRound(4 * ratio)), wanted.size()));
        int largest = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb a = shown.pixel(x, y);
                const QRgb b = over.pixel(x, y);
                largest = std::max({largest, std::abs(qRed(a) - qRed(b)),
                                    std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            }
        }
        EXPECT_LE(largest, 3);
    }
}
