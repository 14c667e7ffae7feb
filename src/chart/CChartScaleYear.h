#pragma once

#include "CChartScale.h"

// Columns of 1 to 100 years, each starting on January 1 at midnight. Years
// are counted in 64 bits, so decades and centuries run on past 2038.
class CChartScaleYear final : public CChartScale {
public:
    // `unit` is 1 (years), 10 (decades) or 100 (centuries).
    explicit CChartScaleYear(int unit);

    // -1 when the origin cannot be broken down or the year cannot be
    // represented.
    [[nodiscard]] CTime GetColumnStart(int column) const override;
    // January 1 of the year at midnight.
    void SetOrigin(int year, int month, int day, int hour) override;
};
