#pragma once

#include "CChartScaleDay.h"

// Columns of one or two weeks (the unit counts days: 7 or 14), each starting
// on a Sunday and headed with its full date. Weekends get no colour of their
// own: every column holds one.
class CChartScaleWeek final : public CChartScaleDay {
public:
    CChartScaleWeek();

    [[nodiscard]] COLORREF GetColumnColor(int column, const CTimeTerm& span) const override;
    // The Sunday on or before the day, at midnight.
    void SetOrigin(int year, int month, int day, int hour) override;
};
