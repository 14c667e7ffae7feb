/*
 * Reads the current time, converts between times and calendar fields, formats times and steps them
 * along the calendar. Local breakdowns go through LocalTime, whose refusal of negative times
 * becomes an empty string in FormatTime and -1 in AddCalendarUnits for all units but hours. The
 * clock is one std::function shared by the process: TimeNow calls it, and CScopedClock swaps it
 * for its own lifetime.
 */
#include "TimeUtil.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {
// Built on first use, so callers running during static initialisation can use it too. Empty means
// the system clock.
std::function<CTime()>& Clock() {
    static std::function<CTime()> clock;
    return clock;
}
} // namespace

CTime TimeNow() {
    if (Clock())
        return Clock()();
    return static_cast<CTime>(std::time(nullptr));
}

bool LocalTime(CTime time, std::tm& out) {
    if (time < 0)
        return false;
    std::time_t value = static_cast<std::time_t>(time);
    return localtime_r(&value, &out) != nullptr;
}

namespace {
constexpr const char* kRowDateFormat = "%Y/%m/%d %H:%M";

// The form every row of the tree shows, written without strftime, which
// looks at the time zone again for each call: a large document shows it
// tens of thousands of times when its rows are built.
std::string FormatRowDate(const std::tm& parts) {
    const int year = parts.tm_year + 1900;
    // Exactly the 16 characters of the form with no terminator, so the string is made with an
    // explicit length.
    char text[16];
    const auto two = [&text](int at, int value) {
        text[at] = static_cast<char>('0' + value / 10 % 10);
        text[at + 1] = static_cast<char>('0' + value % 10);
    };
    two(0, year / 100);
    two(2, year % 100);
    text[4] = '/';
    two(5, parts.tm_mon + 1);
    text[7] = '/';
    two(8, parts.tm_mday);
    text[10] = ' ';
    two(11, parts.tm_hour);
    text[13] = ':';
    two(14, parts.tm_min);
    return std::string(text, 16);
}
} // namespace

std::string FormatTime(CTime time, const char* format) {
    std::tm parts{};
    if (!LocalTime(time, parts))
        return {};
    // The hand-written form has four year digits, so only years 0 to 9999 take it; others go
    // through strftime.
    if (std::strcmp(format, kRowDateFormat) == 0 && parts.tm_year >= -1900 && parts.tm_year <= 9999 - 1900)
        return FormatRowDate(parts);
    char buffer[256];
    size_t length = std::strftime(buffer, sizeof buffer, format, &parts);
    return std::string(buffer, length);
}

namespace {
// The calendar fields of a date and time (month 1 to 12).
std::tm CalendarFields(int year, int month, int day, int hour, int minute, int second) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    return parts;
}
} // namespace

CTime MakeLocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm parts = CalendarFields(year, month, day, hour, minute, second);
    // -1 lets mktime work out whether daylight saving time applies; the 0 left by CalendarFields
    // would claim standard time.
    parts.tm_isdst = -1;
    return static_cast<CTime>(std::mktime(&parts));
}

CTime MakeUtcTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm parts = CalendarFields(year, month, day, hour, minute, second);
    return static_cast<CTime>(timegm(&parts));
}

namespace {
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) { // month 0 to 11
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 1 && IsLeapYear(year) ? 29 : kDays[month];
}
} // namespace

CTime AddCalendarUnits(CTime time, CalendarUnit unit, int amount) {
    if (unit == CalendarUnit::Hours)
        return time + static_cast<CTime>(amount) * 3600;
    std::tm parts{};
    if (!LocalTime(time, parts))
        return -1;
    switch (unit) {
    case CalendarUnit::Days:
        parts.tm_mday += amount;
        break;
    case CalendarUnit::Weeks:
        parts.tm_mday += 7 * amount;
        break;
    case CalendarUnit::Months:
    case CalendarUnit::Years: {
        const long long months = static_cast<long long>(parts.tm_year) * 12 + parts.tm_mon +
                                 (unit == CalendarUnit::Months ? amount : 12LL * amount);
        // Rounds down, so the month stays 0 to 11 before 1900 too: -1 gives year -1 and month 11,
        // December 1899.
        const long long year = months >= 0 ? months / 12 : (months - 11) / 12;
        if (year < -1900 || year > 100000)
            return -1;
        parts.tm_year = static_cast<int>(year);
        parts.tm_mon = static_cast<int>(months - year * 12);
        // 31 January 2023 plus one month gets day 28; left at 31, mktime would carry it into
        // March.
        parts.tm_mday = std::min(parts.tm_mday, DaysInMonth(parts.tm_year + 1900, parts.tm_mon));
        break;
    }
    case CalendarUnit::Hours:
        break;
    }
    // LocalTime set this flag for the starting date; kept, it would shift the clock time when the
    // step crosses a daylight saving change.
    parts.tm_isdst = -1;
    const std::time_t result = std::mktime(&parts);
    return result == static_cast<std::time_t>(-1) ? -1 : static_cast<CTime>(result);
}

CScopedClock::CScopedClock(std::function<CTime()> clock)
    : m_previous(std::exchange(Clock(), std::move(clock))) {}

CScopedClock::CScopedClock(CTime fixedNow) : CScopedClock([fixedNow] { return fixedNow; }) {}

// Puts back whatever was in force before, so nested scopes have to end in reverse order of their
// start.
CScopedClock::~CScopedClock() { Clock() = std::move(m_previous); }
