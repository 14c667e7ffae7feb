#pragma once

#include "CChartScale.h"

// Columns of 1 to 12 hours. Hours before 8 and after 22 are drawn in the
// off-time colour; a heading names the date only where a day begins.
class CChartScaleHour final : public CChartScale {
public:
    CChartScaleHour();

    [[nodiscard]] COLORREF GetColumnColor(int column, const CTimeTerm& span) const override;
    [[nodiscard]] int IsShortHeading(CTime time) const override;
    [[nodiscard]] CTime GetColumnStart(int column) const override;
    // Midnight of the day; the hour is ignored.
    void SetOrigin(int year, int month, int day, int hour) override;
};
