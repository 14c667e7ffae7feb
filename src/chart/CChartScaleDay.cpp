#include "CChartScaleDay.h"

#include "CTimeTerm.h"
#include "ChartCalendar.h"

#include <ctime>
#include <iterator>

namespace {

constexpr int kDayUnits[] = {1, 2, -1};
constexpr int kSunday = 0;
constexpr int kSaturday = 6;
constexpr std::int64_t kSecondsPerDay = 86400;

} // namespace

CChartScaleDay::CChartScaleDay() : CChartScaleDay(1) {}

CChartScaleDay::CChartScaleDay(int unit) {
    m_strHeadingFormat = "%m/%d(%a)";
    m_strShortHeadingFormat = "%d(%a)";
    m_nUnit = unit;
    SetUnitTable(kDayUnits, static_cast<int>(std::size(kDayUnits)));
}

COLORREF CChartScaleDay::GetColumnColor(int column, const CTimeTerm& span) const {
    std::tm start{};
    if (ChartCalendarFields(span.GetStart(), start)) {
        if (start.tm_wday == kSunday)
            return m_colorSunday;
        if (start.tm_wday == kSaturday)
            return m_colorSaturday;
    }
    return AlternatingColor(column);
}

int CChartScaleDay::IsShortHeading(CTime time) const {
    std::tm fields{};
    if (!ChartCalendarFields(time, fields))
        return 1;
    return fields.tm_mday != 1 ? 1 : 0;
}

// Days of 86400 seconds, not calendar days: after a daylight-saving change
// the columns start an hour off midnight. The chart's columns are equally
// wide, so equal lengths keep the bars in proportion.
CTime CChartScaleDay::GetColumnStart(int column) const {
    return ChartOffset(m_origin, std::int64_t{m_nUnit} * column, kSecondsPerDay);
}

void CChartScaleDay::SetOrigin(int year, int month, int day, int /*hour*/) {
    m_origin = MakeLocalTime(year, month, day);
}
