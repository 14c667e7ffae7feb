#pragma once

#include "CChartScale.h"

// Columns of one or two days, Saturdays and Sundays in their own colours; a
// heading names the month only where a month begins.
class CChartScaleDay : public CChartScale {
public:
    CChartScaleDay();

    [[nodiscard]] COLORREF GetColumnColor(int column, const CTimeTerm& span) const override;
    [[nodiscard]] int IsShortHeading(CTime time) const override;
    [[nodiscard]] CTime GetColumnStart(int column) const override;
    // Midnight of the day; the hour is ignored.
    void SetOrigin(int year, int month, int day, int hour) override;

protected:
    // For the week scale, which counts in days too.
    explicit CChartScaleDay(int unit);
};
