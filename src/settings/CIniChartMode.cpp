#include "CIniChartMode.h"

namespace {

struct ColorDefault {
    std::string_view key;
    COLORREF color;
};

constexpr ColorDefault kColorDefaults[] = {
    {"base_color1", 0x00ffffff},             // white
    {"base_color2", 0x00efefef},             // light grey
    {"color_offtime", 0x00c0c0c0},           // grey
    {"color_satday", 0x00ffe6e6},            // light blue
    {"color_sunday", 0x00c0c0ff},            // light red
    {"schedule_color_edge", 0x00ff0000},     // blue
    {"schedule_color_progress", 0x00ffc0c0}, // pale blue
    {"schedule_color_current", 0x0000ffff},  // yellow
};

} // namespace

CIniChartMode::CIniChartMode() : CIniSection("ChartMode") {}

COLORREF CIniChartMode::GetColor(std::string_view key) {
    COLORREF color = DefaultColor(key);
    GetColor(key, color);
    return color;
}

int CIniChartMode::SetColorIfUnchanged(std::string_view key, COLORREF loaded) {
    // No incoming default here: a sentinel that cannot be a stored colour
    // (those have no top byte set) tells a missing key from a stored one.
    constexpr COLORREF kNothingStored = 0xffffffff;
    COLORREF stored = kNothingStored;
    CIniSection::GetColor(key, stored);
    if (stored != kNothingStored && stored != loaded)
        return 1;
    return SetColor(key, loaded);
}

COLORREF CIniChartMode::DefaultColor(std::string_view key) {
    for (const ColorDefault& entry : kColorDefaults) {
        if (entry.key == key)
            return entry.color;
    }
    return 0;
}
