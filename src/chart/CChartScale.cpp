/*
 * Answers the questions about the time axis that do not depend on the calendar unit, and picks the
 * scale for a display mode. Spans, headings and scrolling are all worked out from the virtual
 * GetColumnStart, so a derived scale mainly has to supply that and a SetOrigin that snaps m_origin
 * to its unit. The unit table limits the steps of m_nUnit. CreateChartScale sets the origin once
 * the object is complete, because a call from the base constructor cannot reach a derived
 * SetOrigin.
 */
#include "CChartScale.h"

#include "CChartScaleDay.h"
#include "CChartScaleHour.h"
#include "CChartScaleMonth.h"
#include "CChartScaleWeek.h"
#include "CChartScaleYear.h"
#include "ChartCalendar.h"
#include "CIniChartMode.h"
#include "CTimeTerm.h"
#include "CommandIds.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <ctime>
#include <iterator>

namespace {

constexpr int kUnitTableEnd = -1;
constexpr int kBaseUnits[] = {1, kUnitTableEnd};
constexpr const char* kBaseHeadingFormat = "%Y/%m/%d %H:%M";

} // namespace

CChartScale::CChartScale()
    : m_strHeadingFormat(kBaseHeadingFormat), m_strShortHeadingFormat(kBaseHeadingFormat) {
    SetUnitTable(kBaseUnits, static_cast<int>(std::size(kBaseUnits)));
    ReloadColors();
    // Runs the base rule even for derived scales, which are not built yet;
    // the chart sets the real origin with SetOriginNow right after creation.
    SetOriginNow();
}

CChartScale::~CChartScale() {
    // The colour fields only ever hold what was read, so writing them back
    // just fills in missing keys; a colour the settings dialog stored after
    // the last read must survive.
    CIniChartMode settings;
    for (const ColorSetting& setting : ColorSettings())
        settings.SetColorIfUnchanged(setting.key, *setting.color);
}

void CChartScale::ReloadColors() {
    CIniChartMode settings;
    for (const ColorSetting& setting : ColorSettings())
        *setting.color = settings.GetColor(setting.key);
}

// The entries point into this object's own fields, so reading through them changes the scale
// itself, and the array must not outlive it.
std::array<CChartScale::ColorSetting, 5> CChartScale::ColorSettings() {
    return {{
        {"base_color1", &m_colorBase1},
        {"base_color2", &m_colorBase2},
        {"color_offtime", &m_colorOffTime},
        {"color_satday", &m_colorSaturday},
        {"color_sunday", &m_colorSunday},
    }};
}

// `count` includes the terminator. The entries are copied, so the caller's table need not stay
// alive.
void CChartScale::SetUnitTable(const int* table, int count) {
    assert(count > 0 && table[count - 1] == kUnitTableEnd && "a unit table ends with -1");
    m_unitTable.assign(table, table + count);
}

// The search stops before the terminator, so asking for -1 gives false.
bool CChartScale::IsInUnitTable(int unit) const {
    const auto end = std::find(m_unitTable.begin(), m_unitTable.end(), kUnitTableEnd);
    return std::find(m_unitTable.begin(), end, unit) != end;
}

// A unit missing from the table stays as it is, and so does the first entry: on the hour scale 4
// becomes 3 and 1 stays 1.
void CChartScale::StepDown() {
    const auto end = std::find(m_unitTable.begin(), m_unitTable.end(), kUnitTableEnd);
    const auto current = std::find(m_unitTable.begin(), end, m_nUnit);
    if (current == end || current == m_unitTable.begin())
        return;
    m_nUnit = *(current - 1);
}

void CChartScale::StepUp() {
    const auto end = std::find(m_unitTable.begin(), m_unitTable.end(), kUnitTableEnd);
    const auto current = std::find(m_unitTable.begin(), end, m_nUnit);
    // The entry after the last unit is the terminator; without the second test 12 hours would step
    // to -1 and the columns would run backwards.
    if (current == end || current + 1 == end)
        return;
    m_nUnit = *(current + 1);
}

// Comparing with 0 also works left of the origin: -3 % 2 is -1 in C++, so odd columns get the
// second colour on both sides.
COLORREF CChartScale::AlternatingColor(int column) const {
    return column % 2 == 0 ? m_colorBase1 : m_colorBase2;
}

COLORREF CChartScale::GetColumnColor(int column, const CTimeTerm& /*span*/) const {
    return AlternatingColor(column);
}

int CChartScale::IsShortHeading(CTime /*time*/) const {
    return 1;
}

// Columns of an unknown display mode have no length: each starts at the
// present, so the chart never mistakes one for a real span of time.
CTime CChartScale::GetColumnStart(int /*column*/) const {
    return TimeNow();
}

void CChartScale::SetOrigin(int year, int month, int day, int hour) {
    m_origin = MakeLocalTime(year, month, day, hour);
}

void CChartScale::SetOriginNow() {
    std::tm now{};
    // When the present cannot be broken down, the previous origin stays.
    if (!ChartCalendarFields(TimeNow(), now))
        return;
    SetOrigin(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour);
}

// The new origin is counted from the old one, so scrolls add up: by -1 on a quarter scale, January
// 2024 becomes October 2023.
void CChartScale::Scroll(int columns) {
    m_origin = GetColumnStart(columns);
}

void CChartScale::GetColumnTerm(int column, CTimeTerm& term) const {
    // The last representable column number has no following column to end at.
    const CTime end = column == INT_MAX ? -1 : GetColumnStart(column + 1);
    term.SetSpan(GetColumnStart(column), end);
}

void CChartScale::GetHeading(int column, CTimeTerm& term, std::string& text) const {
    GetColumnTerm(column, term);
    const CTime start = term.GetStart();
    const bool isShort = column != 0 && IsShortHeading(start) == 1;
    text = FormatChartHeading(start, isShort ? m_strShortHeadingFormat : m_strHeadingFormat);
}

std::unique_ptr<CChartScale> CreateChartScale(int displayMode) {
    std::unique_ptr<CChartScale> scale;
    // As an unsigned value a negative mode becomes a very large number, matches no command and
    // ends in the default branch.
    switch (static_cast<UINT>(displayMode)) {
    case ID_CHART_MODE_HOUR:
        scale = std::make_unique<CChartScaleHour>();
        break;
    case ID_CHART_MODE_DAY:
        scale = std::make_unique<CChartScaleDay>();
        break;
    case ID_CHART_MODE_WEEK:
        scale = std::make_unique<CChartScaleWeek>();
        break;
    case ID_CHART_MODE_MONTH:
        scale = std::make_unique<CChartScaleMonth>(1);
        break;
    case ID_CHART_MODE_QUARTER:
        scale = std::make_unique<CChartScaleMonth>(3);
        break;
    case ID_CHART_MODE_HALF_YEAR:
        scale = std::make_unique<CChartScaleMonth>(6);
        break;
    case ID_CHART_MODE_YEAR:
        scale = std::make_unique<CChartScaleYear>(1);
        break;
    case ID_CHART_MODE_DECADE:
        scale = std::make_unique<CChartScaleYear>(10);
        break;
    case ID_CHART_MODE_CENTURY:
        scale = std::make_unique<CChartScaleYear>(100);
        break;
    default:
        scale = std::make_unique<CChartScale>();
        break;
    }
    scale->SetOriginNow();
    return scale;
}
