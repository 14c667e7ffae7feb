/*
 * Counts columns in calendar years from the year of the origin, whatever its month and day.
 */
#include "CChartScaleYear.h"

#include "ChartCalendar.h"

#include <cassert>
#include <cstdint>
#include <ctime>
#include <iterator>

namespace {

constexpr int kYearUnits[] = {1, 3, 5, 10, 25, 50, 100, -1};

} // namespace

CChartScaleYear::CChartScaleYear(int unit) {
    m_strHeadingFormat = "%Y";
    m_strShortHeadingFormat = "%Y";
    SetUnitTable(kYearUnits, static_cast<int>(std::size(kYearUnits)));
    // The table must be set before this check: the one from the base constructor holds only 1.
    assert(IsInUnitTable(unit) && "a year scale counts 1, 3, 5, 10, 25, 50 or 100 years");
    m_nUnit = unit;
}

CTime CChartScaleYear::GetColumnStart(int column) const {
    std::tm origin{};
    if (!ChartCalendarFields(m_origin, origin))
        return -1;
    // From 2024 in units of 10, column -3 gives 1994.
    const std::int64_t year = origin.tm_year + std::int64_t{1900} + std::int64_t{m_nUnit} * column;
    return ChartMonthStart(year, 0);
}

// The year is not rounded to the unit: decades opened in 2024 start at 2024, 2034 and so on.
void CChartScaleYear::SetOrigin(int year, int /*month*/, int /*day*/, int /*hour*/) {
    m_origin = MakeLocalTime(year, 1, 1);
}
