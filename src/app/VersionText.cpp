#include "VersionText.h"

#include "TextUtil.h"

#include <cstdio>

namespace {
constexpr const char* kProduct = "Tolvar2";
}

std::string VersionFromSourcePath(std::string_view sourcePath) {
    const std::string key = Format("%s_r", kProduct);
    size_t found = sourcePath.find(key);
    if (found == std::string_view::npos)
        return "-.-(build -)";
    std::string_view rest = sourcePath.substr(found + key.size());
    rest = rest.substr(0, rest.find('/'));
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
