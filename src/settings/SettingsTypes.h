#pragma once

#include <cstdint>

// Value types the settings store reads and writes besides text and integers.

// A colour as the settings keep it: red in the low byte, then green, then blue.
using COLORREF = std::uint32_t;

// A window rectangle in screen coordinates.
struct CIniRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const CIniRect&) const = default;
};

// A window position in screen coordinates.
struct CIniPoint {
    int x = 0;
    int y = 0;
    bool operator==(const CIniPoint&) const = default;
};
