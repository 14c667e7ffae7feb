#include "CommandIcons.h"

#include "CommandIds.h"
#include "SvgIcons.h"

namespace {
struct CommandPicture {
    UINT id;
    // The freedesktop icon naming's name of the standard actions, so that
    // they look as they do in the user's other programs; null for ours only.
    const char* themeName;
    const char* resource; // below ":/icons"
};

constexpr CommandPicture kPictures[] = {
    {ID_FILE_NEW, "document-new", "actions/document-new"},
    {ID_FILE_OPEN, "document-open", "actions/document-open"},
    {ID_FILE_SAVE, "document-save", "actions/document-save"},
    {ID_VIEW_TREE, nullptr, "actions/view-tree"},
    {ID_VIEW_CHART, nullptr, "actions/view-chart"},
    {ID_WEB_BACK, "go-previous", "actions/go-previous"},
    {ID_WEB_FORWARD, "go-next", "actions/go-next"},
};

const CommandPicture* FindPicture(UINT id) {
    for (const CommandPicture& picture : kPictures) {
        if (picture.id == id)
            return &picture;
    }
    return nullptr;
}
} // namespace

QIcon CommandIcon(UINT id) {
    const CommandPicture* picture = FindPicture(id);
    if (!picture)
        return {};
    const char* themeName = picture->themeName;
    if (themeName && QIcon::hasThemeIcon(QString::fromLatin1(themeName)))
        return QIcon::fromTheme(QString::fromLatin1(themeName));
    return QIcon(IconResource(QString::fromLatin1(picture->resource)));
}

QIcon ApplicationIcon() {
    return QIcon(IconResource(QStringLiteral("org.tolvar.Tolvar2")));
}
