/*
 * Resets the section on construction: the mode and the three program paths are overwritten with
 * built-in values, mode 0 getting an empty path.
 */
#include "CIniHtmlAction.h"

#include "TextUtil.h"

CIniHtmlAction::CIniHtmlAction() : CIniSection("HTMLAction") {
    WriteInt(GetSectionName(), "mode", kDefaultMode);
    WriteString(GetSectionName(), PathKey(0), "");
    WriteString(GetSectionName(), PathKey(1), kBrowserPath);
    WriteString(GetSectionName(), PathKey(2), kEditorPath);
}

std::string CIniHtmlAction::PathKey(int mode) {
    return Format("%s_%d", "path", mode);
}
