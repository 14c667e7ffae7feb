#include "VersionText.h"

#include "TextUtil.h"

#include <cstdio>

namespace {
constexpr const char* kProduct = "Tolvar2";

// The last folder or file name in `path` that holds `key`; empty when none
// does.
std::string_view LastComponentWith(std::string_view path, std::string_view key) {
    std::string_view match;
    for (;;) {
        const size_t slash = path.find('/');
        const std::string_view component = path.substr(0, slash);
        if (component.find(key) != std::string_view::npos)
            match = component;
        if (slash == std::string_view::npos)
            return match;
        path.remove_prefix(slash + 1);
    }
}
} // namespace

std::string VersionFromSourcePath(std::string_view sourcePath) {
    const std::string key = Format("%s_r", kProduct);
    // The version folder is the one nearest the file: folders further up
    // belong to wherever the source was checked out, and their names may
    // hold the key as well.
    const std::string_view folder = LastComponentWith(sourcePath, key);
    if (folder.empty())
        return "-.-(build -)";
    const std::string_view rest = folder.substr(folder.find(key) + key.size());
    const std::string text(rest);
    int major = 0, minor = 0, build = 0;
    const int read = std::sscanf(text.c_str(), "%d_%d_%d", &major, &minor, &build);
    // Numbers that cannot be read show as "-" rather than as garbage.
    const std::string majorText = read >= 1 ? std::to_string(major) : "-";
    const std::string minorText = read >= 2 ? std::to_string(minor) : "-";
    const std::string buildText = read >= 3 ? Format("%03d", build) : "-";
    return majorText + "." + minorText + "(build " + buildText + ")";
}

std::string VersionLine(std::string_view sourcePath) {
    return Format("%s version %s", kProduct, VersionFromSourcePath(sourcePath).c_str());
}
