#pragma once

#include "TimeUtil.h"

#include <cstdint>
#include <ctime>
#include <string>

// Calendar arithmetic shared by the chart scales. Every function answers -1
// (or false, or an empty text) instead of failing loudly: a column the
// calendar cannot place is drawn without a date, never an error.

// The local calendar fields of `time`. False for the error value -1 and for
// a time the C library cannot break down. Times before 1970 are broken down,
// so that a scale scrolled back past 1970 keeps counting its columns.
[[nodiscard]] bool ChartCalendarFields(CTime time, std::tm& out);

// 00:00 local time on the first day of `month` (0 to 11) of `year`; -1 when
// the C library cannot represent that date.
[[nodiscard]] CTime ChartMonthStart(std::int64_t year, int month);

// `origin` moved by `count` steps of `seconds` each; -1 when the result
// leaves the range of a time value.
[[nodiscard]] CTime ChartOffset(CTime origin, std::int64_t count, std::int64_t seconds);

// `time` in local time formatted by strftime in the "C" locale, whatever
// locale the program runs in, so "%a" is always "Sun" to "Sat". Empty when
// the time cannot be broken down (before 1970, or -1) or the text would be
// longer than 127 characters.
[[nodiscard]] std::string FormatChartHeading(CTime time, const std::string& format);
