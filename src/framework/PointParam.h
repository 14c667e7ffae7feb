#pragma once

#include "CRect.h"
#include "Types.h"

#include <cstdint>

// Mouse messages carry the point in lParam: x in the low 16 bits and y in the
// high 16 bits, each a signed 16-bit number.
[[nodiscard]] inline LPARAM MakePointParam(CPoint point) {
    const auto x = static_cast<std::uint32_t>(static_cast<std::uint16_t>(point.x));
    const auto y = static_cast<std::uint32_t>(static_cast<std::uint16_t>(point.y));
    return static_cast<LPARAM>((y << 16) | x);
}

[[nodiscard]] inline CPoint PointFromParam(LPARAM param) {
    const auto bits = static_cast<std::uint32_t>(param);
    return {static_cast<std::int16_t>(bits & 0xFFFF),
            static_cast<std::int16_t>((bits >> 16) & 0xFFFF)};
}
