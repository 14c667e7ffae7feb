/*
 * Renders the type and state icons on demand and keeps them in two caches, one of whole sets by
 * pixel ratio and one of tinted copies. A request is checked against the list's range first, then
 * goes to the set for its ratio, which is rendered in full the first time that ratio is asked for.
 * Tinted copies start from the same lookup, so they share its range check and its null result.
 * Both caches fill from const methods and drop nothing while the object lives.
 */
#include "CItemIcons.h"

#include "SvgIcons.h"

#include <QGuiApplication>
#include <QPainter>

#include <memory>

namespace {
// By type code; the folder's selected row shows it open.
constexpr const char* kTypePictures[CItemIcons::kTypeCount] = {
    "items/feed",      "items/todo",   "items/web-page",  "items/file",
    "items/directory", "items/folder", "items/separator", "items/book",
    "items/trash",     "items/feed-entry", "items/plain",
};
// Index of the closed folder in kTypePictures, so it must move with that entry.
constexpr int kFolderType = 5;

constexpr const char* kStatePictures[CItemIcons::kStateImageCount] = {
    "states/initialising", "states/communicating", "states/idle",     "states/undefined",
    "states/working",      "states/done",          "states/suspended",
};

QPixmap Render(const char* picture, qreal pixelRatio) {
    return RenderSvgPixmap(IconResource(QString::fromLatin1(picture)),
                           QSize(CItemIcons::kSize, CItemIcons::kSize), pixelRatio);
}
} // namespace

CItemIcons::CItemIcons(qreal pixelRatio) : m_pixelRatio(pixelRatio) {
    (void)ImagesFor(pixelRatio);
}

const CItemIcons& CItemIcons::Shared() {
    // The ratio is read once, at the first call; painting at another ratio has to pass it
    // explicitly.
    static const std::unique_ptr<CItemIcons> icons = [] {
        qreal ratio = 1.0;
        if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            ratio = application->devicePixelRatio();
        return std::make_unique<CItemIcons>(ratio);
    }();
    return *icons;
}

QPixmap CItemIcons::PaintTypeIcon(int type, bool selected, qreal pixelRatio) {
    if (type < 0 || type >= kTypeCount)
        return {};
    if (type == kFolderType && selected)
        return Render("items/folder-open", pixelRatio);
    return Render(kTypePictures[type], pixelRatio);
}

QPixmap CItemIcons::PaintStateIcon(int index, qreal pixelRatio) {
    if (index < 0 || index >= kStateImageCount)
        return {};
    return Render(kStatePictures[index], pixelRatio);
}

const CItemIcons::Images& CItemIcons::ImagesFor(qreal pixelRatio) const {
    auto found = m_images.find(pixelRatio);
    if (found != m_images.end())
        return found->second;
    Images images;
    for (int type = 0; type < kTypeCount; ++type) {
        // Type 5 fills images 10 and 11, and the last type, 10, fills 20 and 21.
        images.types[static_cast<size_t>(2 * type)] = PaintTypeIcon(type, false, pixelRatio);
        images.types[static_cast<size_t>(2 * type + 1)] = PaintTypeIcon(type, true, pixelRatio);
    }
    for (int index = 0; index < kStateImageCount; ++index)
        images.states[static_cast<size_t>(index)] = PaintStateIcon(index, pixelRatio);
    // Map nodes stay put when others are inserted, which keeps earlier references valid.
    return m_images.emplace(pixelRatio, std::move(images)).first->second;
}

const QPixmap& CItemIcons::Image(ImageList list, int index) const {
    return Image(list, index, m_pixelRatio);
}

const QPixmap& CItemIcons::Image(ImageList list, int index, qreal pixelRatio) const {
    switch (list) {
    case ImageList::TypeIcons:
        if (index >= 0 && index < kTypeImageCount)
            return ImagesFor(pixelRatio).types[static_cast<size_t>(index)];
        break;
    case ImageList::StateIcons:
        if (index >= 0 && index < kStateImageCount)
            return ImagesFor(pixelRatio).states[static_cast<size_t>(index)];
        break;
    case ImageList::SystemIcons:
        break;
    }
    // A member rather than a temporary, since the caller gets a reference.
    return m_none;
}

const QPixmap& CItemIcons::Blended(ImageList list, int index, const QColor& highlight) const {
    return Blended(list, index, highlight, m_pixelRatio);
}

const QPixmap& CItemIcons::Blended(ImageList list, int index, const QColor& highlight,
                                   qreal pixelRatio) const {
    const QPixmap& image = Image(list, index, pixelRatio);
    if (image.isNull())
        return image;
    // A non-null image means an index below 22, so steps of 1000 keep the lists' keys apart.
    const int key = static_cast<int>(list) * 1000 + index;
    const auto blendKey = std::make_tuple(key, highlight.rgba(), pixelRatio);
    auto found = m_blended.find(blendKey);
    if (found != m_blended.end())
        return found->second;
    QPixmap blended = image;
    {
        // The painter must end before the pixmap is moved into the cache; painting detaches the
        // copy, leaving the plain icon unchanged.
        QPainter painter(&blended);
        // Only where the picture is: the transparent parts stay transparent.
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        QColor half = highlight;
        // 128 of 255 is about half: an opaque channel of 0 under a highlight of 200 becomes about
        // 100.
        half.setAlpha(128);
        painter.fillRect(QRectF(0, 0, kSize, kSize), half);
    }
    return m_blended.emplace(blendKey, std::move(blended)).first->second;
}
