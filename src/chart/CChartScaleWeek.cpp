/*
 * Reuses the day scale's column arithmetic with units of 7 or 14 days and moves the origin back to
 * a Sunday.
 */
#include "CChartScaleWeek.h"

#include "ChartCalendar.h"

#include <ctime>
#include <iterator>

namespace {

constexpr int kWeekUnits[] = {7, 14, -1};
constexpr std::int64_t kSecondsPerDay = 86400;
constexpr const char* kWeekHeadingFormat = "%y/%m/%d(%a)";

} // namespace

CChartScaleWeek::CChartScaleWeek() : CChartScaleDay(7) {
    m_strHeadingFormat = kWeekHeadingFormat;
    m_strShortHeadingFormat = kWeekHeadingFormat;
    SetUnitTable(kWeekUnits, static_cast<int>(std::size(kWeekUnits)));
    SetOriginNow();
}

// The day rule looks at a column's first day, here a Sunday, so it would leave no alternation.
COLORREF CChartScaleWeek::GetColumnColor(int column, const CTimeTerm& /*span*/) const {
    return AlternatingColor(column);
}

void CChartScaleWeek::SetOrigin(int year, int month, int day, int hour) {
    CChartScaleDay::SetOrigin(year, month, day, hour);
    std::tm midnight{};
    if (!ChartCalendarFields(m_origin, midnight))
        return;
    // tm_wday counts from Sunday as 0, so a Wednesday moves back 3 days and a Sunday stays.
    m_origin = ChartOffset(m_origin, -midnight.tm_wday, kSecondsPerDay);
}
