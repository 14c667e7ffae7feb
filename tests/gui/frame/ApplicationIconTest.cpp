#include "CommandIcons.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdlib>

namespace {

struct Difference {
    double meanPerChannel = 0.0; // 0..255 over every pixel and channel
    double strongShare = 0.0;    // share of pixels off by more than a third in some channel
};

Difference Compare(const QImage& first, const QImage& second) {
    const QImage a = first.convertToFormat(QImage::Format_RGBA8888);
    const QImage b = second.convertToFormat(QImage::Format_RGBA8888);
    long long total = 0;
    int strong = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            const int channels[] = {std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                    std::abs(p.blue() - q.blue()),
                                    std::abs(p.alpha() - q.alpha())};
            for (int channel : channels)
                total += channel;
            if (*std::max_element(std::begin(channels), std::end(channels)) > 85)
                ++strong;
        }
    }
    const double pixels = static_cast<double>(a.width()) * a.height();
    return {static_cast<double>(total) / (pixels * 4.0), strong / pixels};
}

// The desktop gets the icon from the installed SVG and the PNGs rsvg renders
// from it, the windows from Qt's rendering of the same file; both must show
// the same picture, so a drawing that one of the two renderers takes
// differently (a feature Qt's SVG support lacks) fails here.
TEST(ApplicationIconTest, InstalledSizesLookLikeTheWindowsIcon) {
    for (int size : {32, 48, 64, 128}) {
        SCOPED_TRACE(size);
        const QString path = QStringLiteral(TOLVAR_ICON_DIR "/%1x%1/org.tolvar.Tolvar2.png").arg(size);
        const QImage installed(path);
        ASSERT_FALSE(installed.isNull()) << path.toStdString();
        ASSERT_EQ(installed.size(), QSize(size, size));
        const QImage drawn = ApplicationIcon().pixmap(QSize(size, size), 1.0).toImage();
        ASSERT_EQ(drawn.size(), QSize(size, size));

        const Difference difference = Compare(installed, drawn);
        // The two renderers smooth edges a little differently (a mean of 0.2
        // to 0.6 here); one bar left out, the tick in white or the gradient's
        // lower colour a few steps off each give more than 1.1.
        EXPECT_LT(difference.meanPerChannel, 0.9);
        EXPECT_LT(difference.strongShare, 0.006);
    }
}

} // namespace
