#include "CChartScaleHour.h"

#include "CTimeTerm.h"
#include "ChartCalendar.h"

#include <ctime>
#include <iterator>

namespace {

constexpr int kHourUnits[] = {1, 2, 3, 4, 6, 8, 12, -1};
constexpr int kFirstWorkingHour = 8;
constexpr int kLastWorkingHour = 22;
constexpr std::int64_t kSecondsPerHour = 3600;

} // namespace

CChartScaleHour::CChartScaleHour() {
    m_strHeadingFormat = "%m/%d %H:%M";
    m_strShortHeadingFormat = "%H:%M";
    m_nUnit = 1;
    SetUnitTable(kHourUnits, static_cast<int>(std::size(kHourUnits)));
}

COLORREF CChartScaleHour::GetColumnColor(int column, const CTimeTerm& span) const {
    std::tm start{};
    if (ChartCalendarFields(span.GetStart(), start) &&
        (start.tm_hour < kFirstWorkingHour || start.tm_hour > kLastWorkingHour))
        return m_colorOffTime;
    return AlternatingColor(column);
}

int CChartScaleHour::IsShortHeading(CTime time) const {
    std::tm fields{};
    if (!ChartCalendarFields(time, fields))
        return 1;
    return fields.tm_hour != 0 ? 1 : 0;
}

// Plain hours of elapsed time: across a daylight-saving change the local
// clock in the headings skips or repeats an hour, as a wall clock would.
CTime CChartScaleHour::GetColumnStart(int column) const {
    return ChartOffset(m_origin, std::int64_t{m_nUnit} * column, kSecondsPerHour);
}

void CChartScaleHour::SetOrigin(int year, int month, int day, int /*hour*/) {
    m_origin = MakeLocalTime(year, month, day);
}
