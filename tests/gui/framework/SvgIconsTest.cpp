#include "SvgIcons.h"

#include <QFile>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {
// Every picture of the program but its own icon (which the desktop gets
// too and ApplicationIconTest compares with its installed sizes).
constexpr const char* kPictures[] = {
    "actions/document-new", "actions/document-open", "actions/document-save",
    "actions/go-next",      "actions/go-previous",   "actions/view-chart",
    "actions/view-tree",    "items/book",            "items/directory",
    "items/feed-entry",     "items/feed",            "items/file",
    "items/folder-open",    "items/folder",          "items/plain",
    "items/separator",      "items/todo",            "items/trash",
    "items/web-page",       "states/communicating",  "states/done",
    "states/idle",          "states/initialising",   "states/suspended",
    "states/undefined",     "states/working",
};

struct Difference {
    double meanPerChannel = 0.0; // 0..255 over every pixel and channel
    double strongShare = 0.0;    // share of pixels off by more than a third in some channel
};

// Compared premultiplied: how a pixel shows, not the colour of a pixel one
// step from transparent.
Difference Compare(const QImage& first, const QImage& second) {
    const QImage a = first.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const QImage b = second.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    long long total = 0;
    int strong = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            int largest = 0;
            for (int channel = 0; channel < 4; ++channel) {
                const int difference = std::abs(p[4 * x + channel] - q[4 * x + channel]);
                total += difference;
                largest = std::max(largest, difference);
            }
            if (largest > 85)
                ++strong;
        }
    }
    const double pixels = static_cast<double>(a.width()) * a.height();
    return {static_cast<double>(total) / (pixels * 4.0), strong / pixels};
}

// The area the picture covers, in pixels: edge pixels count by their alpha.
double Coverage(const QImage& image) {
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    double covered = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x)
            covered += qAlpha(pixels.pixel(x, y)) / 255.0;
    }
    return covered;
}
} // namespace

// The pictures were drawn in code before they became SVG files; each file
// keeps that picture's shapes and colours (tests/data/icons-drawn holds what
// the code drew at 16 pixels), so a changed colour, a shape moved by a pixel
// or a part left out fails here.
TEST(SvgIconsTest, EveryPictureLooksAsTheOneDrawnInCodeDid) {
    for (const char* name : kPictures) {
        SCOPED_TRACE(name);
        const QString resource = IconResource(QString::fromLatin1(name));
        ASSERT_TRUE(QFile::exists(resource));
        const QImage drawn(QStringLiteral(TOLVAR_TEST_DATA "/icons-drawn/") +
                           QString::fromLatin1(name) + QStringLiteral(".png"));
        ASSERT_EQ(drawn.size(), QSize(16, 16));
        const QImage rendered = RenderSvgPixmap(resource, QSize(16, 16), 1.0).toImage();
        ASSERT_EQ(rendered.size(), QSize(16, 16));
        const Difference difference = Compare(drawn, rendered);
        // Both come out of Qt's rasteriser; a colour a few steps off or a
        // shape half a pixel away gives more than this.
        EXPECT_LT(difference.meanPerChannel, 0.9);
        EXPECT_LT(difference.strongShare, 0.006);
    }
}

// At each scale factor a picture has exactly the device pixels of its 16
// logical ones and covers as much of them as at 1: rendered there, not
// rendered at 16 and stretched, nor left in a corner.
TEST(SvgIconsTest, EveryPictureIsRenderedForThePixelRatio) {
    for (const char* name : kPictures) {
        SCOPED_TRACE(name);
        const QString resource = IconResource(QString::fromLatin1(name));
        const double coveredAtOne = Coverage(RenderSvgPixmap(resource, QSize(16, 16), 1.0).toImage());
        ASSERT_GT(coveredAtOne, 20);
        const struct {
            qreal ratio;
            int side;
        } rows[] = {{1.0, 16}, {1.25, 20}, {1.5, 24}, {2.0, 32}};
        for (const auto& row : rows) {
            SCOPED_TRACE(row.ratio);
            const QPixmap pixmap = RenderSvgPixmap(resource, QSize(16, 16), row.ratio);
            EXPECT_EQ(pixmap.size(), QSize(row.side, row.side));
            EXPECT_EQ(pixmap.devicePixelRatio(), row.ratio);
            EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(16, 16));
            const double expected = coveredAtOne * row.ratio * row.ratio;
            EXPECT_NEAR(Coverage(pixmap.toImage()), expected, expected * 0.1);
        }
    }
}

TEST(SvgIconsTest, AMissingPictureGivesANullPixmap) {
    EXPECT_TRUE(RenderSvgPixmap(IconResource(QStringLiteral("items/none")), QSize(16, 16), 2.0)
                    .isNull());
    EXPECT_TRUE(RenderSvgPixmap(IconResource(QStringLiteral("items/todo")), QSize(0, 0), 1.0)
                    .isNull());
}
