#pragma once

#include "CIniSection.h"

#include <array>

// Section "List": lists of integers (column widths) kept under the keys
// "<prefix>-00", "<prefix>-01", ...
class CIniList final : public CIniSection {
public:
    static constexpr std::array<int, 2> kDefaultChartColumnWidths = {480, 100};
    static constexpr std::array<int, 5> kDefaultListColumnWidths = {480, 40, 120, 60, 200};

    CIniList();

    // Reads (ReadInt, each element its own default) or writes `count`
    // elements of `values`; a count of 0 or less does nothing.
    int LoadList(std::string_view prefix, int* values, int count);
    int SaveList(std::string_view prefix, const int* values, int count);

    // The key of element `index`: "%s-%02d" of the prefix and the index.
    [[nodiscard]] static std::string ElementKey(std::string_view prefix, int index);
};
