#pragma once

#include "IPainter.h"

#include <QColor>
#include <QPixmap>

#include <array>
#include <map>
#include <tuple>

// The pictures of the item views, rendered from SVG resources (SvgIcons.h)
// for the pixel ratio of the device they are drawn on: two 16 x 16 type
// icons per item type code (image 2t normal, 2t + 1 selected; only the
// folder has an open variant) and the seven state icons (initialising,
// communicating, idle, then the TODO states undefined, working, done,
// suspended). Also hands out copies blended half-way with a highlight colour
// for selected rows. Every picture is made once per pixel ratio and kept;
// the references handed out stay valid as long as this object. Needs a
// QGuiApplication.
class CItemIcons final {
public:
    static constexpr int kSize = 16;
    static constexpr int kTypeCount = 11;
    static constexpr int kTypeImageCount = 2 * kTypeCount;
    static constexpr int kStateImageCount = 7;

    // `pixelRatio` is the device pixel ratio of the pictures the calls
    // without a ratio give; they are rendered at once.
    explicit CItemIcons(qreal pixelRatio = 1.0);

    // The shared set for the screen's pixel ratio.
    [[nodiscard]] static const CItemIcons& Shared();

    // Image `index` of a list, 16 x 16 device-independent pixels at this
    // set's or the given pixel ratio; a null pixmap for an index outside it
    // (and for the system icons, which this program does not have).
    [[nodiscard]] const QPixmap& Image(ImageList list, int index) const;
    [[nodiscard]] const QPixmap& Image(ImageList list, int index, qreal pixelRatio) const;
    // The image blended 50 percent with `highlight`, kept once made.
    [[nodiscard]] const QPixmap& Blended(ImageList list, int index, const QColor& highlight) const;
    [[nodiscard]] const QPixmap& Blended(ImageList list, int index, const QColor& highlight,
                                         qreal pixelRatio) const;

    // The picture of one type code, normal or selected variant; null for a
    // type outside the list.
    [[nodiscard]] static QPixmap PaintTypeIcon(int type, bool selected, qreal pixelRatio);
    [[nodiscard]] static QPixmap PaintStateIcon(int index, qreal pixelRatio);

private:
    struct Images {
        std::array<QPixmap, kTypeImageCount> types;
        std::array<QPixmap, kStateImageCount> states;
    };
    const Images& ImagesFor(qreal pixelRatio) const;

    qreal m_pixelRatio;
    mutable std::map<qreal, Images> m_images;
    QPixmap m_none;
    mutable std::map<std::tuple<int, QRgb, qreal>, QPixmap> m_blended;
};
