#pragma once

#include "IPainter.h"

#include <QColor>
#include <QPixmap>

#include <array>
#include <map>
#include <utility>

// The pictures of the item views, drawn once in code: two 16 x 16 type
// icons per item type code (image 2t normal, 2t + 1 selected; only the
// folder has an open variant) and the seven state icons (initialising,
// communicating, idle, then the TODO states undefined, working, done,
// suspended). Also hands out copies blended half-way with a highlight colour
// for selected rows. Needs a QGuiApplication.
class CItemIcons final {
public:
    static constexpr int kSize = 16;
    static constexpr int kTypeCount = 11;
    static constexpr int kTypeImageCount = 2 * kTypeCount;
    static constexpr int kStateImageCount = 7;

    // `pixelRatio` is the device pixel ratio the pictures are drawn for.
    explicit CItemIcons(qreal pixelRatio = 1.0);

    // The shared set for the screen's pixel ratio.
    [[nodiscard]] static const CItemIcons& Shared();

    // Image `index` of a list; a null pixmap for an index outside it (and
    // for the system icons, which this program does not have).
    [[nodiscard]] const QPixmap& Image(ImageList list, int index) const;
    // The image blended 50 percent with `highlight`, kept once made.
    [[nodiscard]] const QPixmap& Blended(ImageList list, int index, const QColor& highlight) const;

    // The picture of one type code, normal or selected variant.
    [[nodiscard]] static QPixmap PaintTypeIcon(int type, bool selected, qreal pixelRatio);
    [[nodiscard]] static QPixmap PaintStateIcon(int index, qreal pixelRatio);

private:
    std::array<QPixmap, kTypeImageCount> m_typeImages;
    std::array<QPixmap, kStateImageCount> m_stateImages;
    QPixmap m_none;
    mutable std::map<std::pair<int, QRgb>, QPixmap> m_blended;
};
