#pragma once

#include "CIniSection.h"

// Section "ChartMode": the chart's display mode, column count and colours.
class CIniChartMode final : public CIniSection {
public:
    static constexpr int kDefaultColumnNum = 7;
    static constexpr int kDefaultChartMode = 32816; // days

    CIniChartMode();

    using CIniSection::GetColor;
    // The colour stored under `key`, or the key's built-in default
    // (DefaultColor) when none is stored or the section is switched off.
    [[nodiscard]] COLORREF GetColor(std::string_view key);

    // Writes `loaded` under `key` unless the file now holds another colour
    // there: a chart part that read `loaded` earlier puts it back when it
    // goes, without undoing a colour the user picked since. A key that is
    // missing or holds no colour is filled in with `loaded`.
    int SetColorIfUnchanged(std::string_view key, COLORREF loaded);

    // Built-in colours of the chart colour keys (base_color1, base_color2,
    // color_offtime, color_satday, color_sunday, schedule_color_edge,
    // schedule_color_progress, schedule_color_current); 0 for any other key.
    [[nodiscard]] static COLORREF DefaultColor(std::string_view key);
};
