#pragma once

#include "CChartScale.h"

// Columns of 1, 2, 3, 4 or 6 calendar months, each starting on the 1st at
// midnight; a heading names the year only where a year begins.
class CChartScaleMonth final : public CChartScale {
public:
    // `unit` is 1 (months), 3 (quarters) or 6 (half years).
    explicit CChartScaleMonth(int unit);

    [[nodiscard]] int IsShortHeading(CTime time) const override;
    // -1 when the origin cannot be broken down or the month cannot be
    // represented.
    [[nodiscard]] CTime GetColumnStart(int column) const override;
    // The 1st of the month at midnight.
    void SetOrigin(int year, int month, int day, int hour) override;
};
