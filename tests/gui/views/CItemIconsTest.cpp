#include "CItemIcons.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {
// A pixmap may convert to different image formats depending on the platform and its alpha channel.
// One fixed format keeps such a difference out of the comparisons.
QImage Pixels(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Counts pixels with any alpha above 0, so half-transparent edges count too. An empty picture
// gives 0.
int OpaquePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                ++count;
        }
    }
    return count;
}
} // namespace

TEST(CItemIconsTest, EveryTypeAndStateHasItsOwnPicture) {
    const CItemIcons icons;
    // Only the folder opens when selected; every other type keeps its picture.
    for (int type = 0; type < CItemIcons::kTypeCount; ++type) {
        SCOPED_TRACE(type);
        // Two pictures belong to a type, normal at 2 * type and selected right after it. Type 5
        // has them at 10 and 11.
        const QImage normal = Pixels(icons.Image(ImageList::TypeIcons, 2 * type));
        const QImage selected = Pixels(icons.Image(ImageList::TypeIcons, 2 * type + 1));
        EXPECT_EQ(normal.size(), QSize(CItemIcons::kSize, CItemIcons::kSize));
        EXPECT_GT(OpaquePixels(normal), 20);
        // Both sides are truth values: the two pictures must be equal for the other types and must
        // differ for type 5.
        EXPECT_EQ(normal == selected, type != 5);
        // Comparing with the lower types alone still covers each pair once.
        for (int other = 0; other < type; ++other)
            EXPECT_NE(normal, Pixels(icons.Image(ImageList::TypeIcons, 2 * other))) << other;
    }
    for (int index = 0; index < CItemIcons::kStateImageCount; ++index) {
        SCOPED_TRACE(index);
        const QImage state = Pixels(icons.Image(ImageList::StateIcons, index));
        EXPECT_GT(OpaquePixels(state), 20);
        for (int other = 0; other < index; ++other)
            EXPECT_NE(state, Pixels(icons.Image(ImageList::StateIcons, other))) << other;
    }
    // Outside the lists there is nothing to draw.
    EXPECT_TRUE(icons.Image(ImageList::TypeIcons, CItemIcons::kTypeImageCount).isNull());
    EXPECT_TRUE(icons.Image(ImageList::StateIcons, -1).isNull());
    // Even index 0 gives nothing here, since CItemIcons has no pictures for the system list.
    EXPECT_TRUE(icons.Image(ImageList::SystemIcons, 0).isNull());

    // A sheet of all pictures, four times enlarged, to be looked at.
    const int scale = 4;
    // The extra 8 leaves a margin of 4 around each picture. With a kSize of 16 a cell would be 16
    // * 4 + 8 = 72 pixels wide.
    const int cell = CItemIcons::kSize * scale + 8;
    QImage sheet(cell * CItemIcons::kTypeImageCount, cell * 2, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    {
        // The block ends the painter before the sheet is saved.
        QPainter painter(&sheet);
        for (int index = 0; index < CItemIcons::kTypeImageCount; ++index) {
            // Index 11 becomes type 5, selected; index 10 is the same type, not selected.
            QPixmap big = CItemIcons::PaintTypeIcon(index / 2, index % 2 == 1, scale);
            // With a ratio of 1 the painter maps one icon pixel to one sheet pixel. A ratio of 4
            // would shrink the picture to a quarter of its width.
            big.setDevicePixelRatio(1);
            painter.drawPixmap(index * cell + 4, 4, big);
        }
        for (int index = 0; index < CItemIcons::kStateImageCount; ++index) {
            QPixmap big = CItemIcons::PaintStateIcon(index, scale);
            big.setDevicePixelRatio(1);
            painter.drawPixmap(index * cell + 4, cell + 4, big);
        }
    }
    const QString folder = QStringLiteral(TOLVAR_SCREENSHOT_DIR);
    // save does not create folders, so the path has to exist first. mkpath also succeeds if it is
    // already there.
    QDir().mkpath(folder);
    EXPECT_TRUE(sheet.save(folder + QStringLiteral("/icons.png")));
}

TEST(CItemIconsTest, TheHighlightBlendTintsOnlyThePicture) {
    const CItemIcons icons;
    const QColor highlight(0, 0, 255);
    const QImage plain = Pixels(icons.Image(ImageList::TypeIcons, 2 * 5));
    const QImage blended = Pixels(icons.Blended(ImageList::TypeIcons, 2 * 5, highlight));
    ASSERT_EQ(plain.size(), blended.size());
    int tinted = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb before = plain.pixel(x, y);
            const QRgb after = blended.pixel(x, y);
            // Transparent stays transparent, and nothing new appears.
            EXPECT_EQ(qAlpha(before), qAlpha(after)) << x << ',' << y;
            // Colours are compared on fully opaque pixels only; for the partly transparent ones
            // the alpha check has to do.
            if (qAlpha(before) == 255) {
                // Half-way towards the highlight: blue up, red down.
                EXPECT_GE(qBlue(after), qBlue(before)) << x << ',' << y;
                EXPECT_LE(qRed(after), qRed(before)) << x << ',' << y;
                // The checks above also accept an unchanged pixel, such as one without any red.
                // Counting real changes shows that a blend took place.
                if (qRed(after) < qRed(before))
                    ++tinted;
            }
        }
    }
    EXPECT_GT(tinted, 20);
    // The same request gives the same picture without making a new one.
    EXPECT_EQ(&icons.Blended(ImageList::TypeIcons, 10, highlight),
              &icons.Blended(ImageList::TypeIcons, 10, highlight));
}

// Every picture, asked for at a pixel ratio, has that ratio's device size
// (16 logical pixels) and the ratio set: drawn for it, so that the tree
// never scales one. A set keeps what it made: the same request gives the
// same picture.
TEST(CItemIconsTest, PicturesHaveTheDeviceSizeOfTheirPixelRatio) {
    const CItemIcons icons(1.0);
    const struct {
        qreal ratio;
        int side;
    } rows[] = {{1.0, 16}, {1.25, 20}, {1.5, 24}, {2.0, 32}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ratio);
        const CItemIcons own(row.ratio);
        for (ImageList list : {ImageList::TypeIcons, ImageList::StateIcons}) {
            const int count = list == ImageList::TypeIcons ? CItemIcons::kTypeImageCount
                                                           : CItemIcons::kStateImageCount;
            for (int index = 0; index < count; ++index) {
                SCOPED_TRACE(index);
                for (const QPixmap* picture :
                     {&icons.Image(list, index, row.ratio), &own.Image(list, index),
                      &icons.Blended(list, index, QColor(0, 0, 255), row.ratio)}) {
                    EXPECT_EQ(picture->size(), QSize(row.side, row.side));
                    EXPECT_EQ(picture->devicePixelRatio(), row.ratio);
                }
                EXPECT_EQ(&icons.Image(list, index, row.ratio), &icons.Image(list, index, row.ratio));
                EXPECT_EQ(Pixels(icons.Image(list, index, row.ratio)), Pixels(own.Image(list, index)));
            }
        }
    }
}
