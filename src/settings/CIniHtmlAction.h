#pragma once

#include "CIniSection.h"

// Section "HTMLAction": a mode and the program path of each mode for opening
// web pages. Constructing it writes the built-in values of every key
// (while the section is switched on), replacing whatever was stored.
class CIniHtmlAction final : public CIniSection {
public:
    static constexpr int kDefaultMode = 0;
    static constexpr std::string_view kBrowserPath =
        "C:\\Program Files\\Fenrir & Co\\Sleipnir\\bin\\Sleipnir.exe";
    static constexpr std::string_view kEditorPath = "C:\\Program Files\\Hidemaru\\Hidemaru.exe";

    CIniHtmlAction();

    // The key of a mode's program path: "path_<mode>".
    [[nodiscard]] static std::string PathKey(int mode);
};
