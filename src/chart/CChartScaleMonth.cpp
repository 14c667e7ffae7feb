#include "CChartScaleMonth.h"

#include "ChartCalendar.h"

#include <cassert>
#include <cstdint>
#include <ctime>
#include <iterator>

namespace {

constexpr int kMonthUnits[] = {1, 2, 3, 4, 6, -1};
constexpr std::int64_t kMonthsPerYear = 12;

} // namespace

CChartScaleMonth::CChartScaleMonth(int unit) {
    m_strHeadingFormat = "%Y/%m";
    m_strShortHeadingFormat = "%m";
    SetUnitTable(kMonthUnits, static_cast<int>(std::size(kMonthUnits)));
    assert(IsInUnitTable(unit) && "a month scale counts 1, 2, 3, 4 or 6 months");
    m_nUnit = unit;
}

int CChartScaleMonth::IsShortHeading(CTime time) const {
    std::tm fields{};
    if (!ChartCalendarFields(time, fields))
        return 1;
    return fields.tm_mon != 0 ? 1 : 0;
}

CTime CChartScaleMonth::GetColumnStart(int column) const {
    std::tm origin{};
    if (!ChartCalendarFields(m_origin, origin))
        return -1;
    // Months counted from January of the origin's year, carried into whole
    // years here in 64 bits: a far column would overflow the int month the
    // C library takes.
    const std::int64_t months = origin.tm_mon + std::int64_t{m_nUnit} * column;
    std::int64_t years = months / kMonthsPerYear;
    std::int64_t month = months % kMonthsPerYear;
    if (month < 0) {
        month += kMonthsPerYear;
        --years;
    }
    return ChartMonthStart(origin.tm_year + std::int64_t{1900} + years, static_cast<int>(month));
}

void CChartScaleMonth::SetOrigin(int year, int month, int /*day*/, int /*hour*/) {
    m_origin = MakeLocalTime(year, month, 1);
}
