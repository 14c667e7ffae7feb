#include "CommandIcons.h"

#include "CTempDir.h"
#include "CommandIds.h"
#include "SvgIcons.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {
// The largest difference of a channel between two pictures of one size.
int MaxDifference(const QImage& first, const QImage& second) {
    const QImage a = first.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const QImage b = second.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        for (int i = 0; i < 4 * a.width(); ++i)
            largest = std::max(largest, std::abs(p[i] - q[i]));
    }
    return largest;
}

// No icon theme at all, as on a desktop without one: the program's own
// pictures show.
class NoIconTheme {
public:
    NoIconTheme() : m_searchPaths(QIcon::themeSearchPaths()), m_name(QIcon::themeName()) {
        QIcon::setThemeSearchPaths({QString::fromStdString(m_empty.Path().string())});
        QIcon::setThemeName(QStringLiteral("none"));
    }
    ~NoIconTheme() {
        QIcon::setThemeName(m_name);
        QIcon::setThemeSearchPaths(m_searchPaths);
    }
    NoIconTheme(const NoIconTheme&) = delete;
    NoIconTheme& operator=(const NoIconTheme&) = delete;

private:
    CTempDir m_empty;
    QStringList m_searchPaths;
    QString m_name;
};

constexpr qreal kRatios[] = {1.0, 1.25, 1.5, 2.0};
} // namespace

// Asked for at a pixel ratio, a tool bar picture is rendered at that
// ratio's device size from its SVG, as sharp as the file allows: never one
// rendered for another size and scaled (an icon made of a few fixed sizes
// gives 20 pixels at 1.25 by shrinking its 24 pixel one).
TEST(CommandIconsTest, ToolBarPicturesAreRenderedForEachPixelRatio) {
    const NoIconTheme noTheme;
    const struct {
        UINT id;
        const char* picture;
    } rows[] = {
        {ID_FILE_NEW, "actions/document-new"},   {ID_FILE_OPEN, "actions/document-open"},
        {ID_FILE_SAVE, "actions/document-save"}, {ID_VIEW_TREE, "actions/view-tree"},
        {ID_VIEW_CHART, "actions/view-chart"},   {ID_WEB_BACK, "actions/go-previous"},
        {ID_WEB_FORWARD, "actions/go-next"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.picture);
        const QIcon icon = CommandIcon(row.id);
        ASSERT_FALSE(icon.isNull());
        for (int side : {16, 24}) {
            for (qreal ratio : kRatios) {
                SCOPED_TRACE(side * ratio);
                const QPixmap pixmap = icon.pixmap(QSize(side, side), ratio);
                const QSize device = (QSizeF(side, side) * ratio).toSize();
                ASSERT_EQ(pixmap.size(), device);
                EXPECT_EQ(pixmap.devicePixelRatio(), ratio);
                const QPixmap direct = RenderSvgPixmap(
                    IconResource(QString::fromLatin1(row.picture)), QSize(side, side), ratio);
                EXPECT_LE(MaxDifference(pixmap.toImage(), direct.toImage()), 2);
            }
        }
    }
    EXPECT_TRUE(CommandIcon(ID_FILE_SAVE_AS).isNull());
}

TEST(CommandIconsTest, TheProgramsIconIsRenderedForEachPixelRatio) {
    const QIcon icon = ApplicationIcon();
    for (int side : {16, 48, 128}) {
        for (qreal ratio : kRatios) {
            SCOPED_TRACE(side * ratio);
            const QPixmap pixmap = icon.pixmap(QSize(side, side), ratio);
            EXPECT_EQ(pixmap.size(), (QSizeF(side, side) * ratio).toSize());
            const QPixmap direct = RenderSvgPixmap(IconResource(QStringLiteral("org.tolvar.Tolvar2")),
                                                   QSize(side, side), ratio);
            EXPECT_LE(MaxDifference(pixmap.toImage(), direct.toImage()), 2);
        }
    }
}
