#pragma once

#include <cstdint>
#include <limits>
#include <ctime>
#include <functional>
#include <string>

// Times are counts of seconds since 1970-01-01 00:00 UTC; 0 means "no date".
// Files keep them as signed 32-bit numbers; arithmetic is done in 64 bits.
using CTime = std::int64_t;

// Whether a file can keep the time as it is: from 1901-12-13 20:45:52 to
// 2038-01-19 03:14:07 UTC.
[[nodiscard]] constexpr bool IsStorableTime(CTime time) {
    return time >= std::numeric_limits<std::int32_t>::min() &&
           time <= std::numeric_limits<std::int32_t>::max();
}

// The nearest time a file can keep: wrapping would turn a date after 2038
// into one before 1970.
[[nodiscard]] constexpr std::int32_t StorableTime(CTime time) {
    constexpr CTime lowest = std::numeric_limits<std::int32_t>::min();
    constexpr CTime highest = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(time < lowest ? lowest : time > highest ? highest : time);
}

// The current time, from the clock in force (the system clock unless a test
// installed its own with CScopedClock).
[[nodiscard]] CTime TimeNow();

// Local-time breakdown. Fails (returns false) for times before 1970, which
// the stored format cannot show as dates, and for times the C library rejects.
[[nodiscard]] bool LocalTime(CTime time, std::tm& out);

// strftime of the local time; empty when the breakdown fails or the result
// does not fit.
[[nodiscard]] std::string FormatTime(CTime time, const char* format);

// The time of a local date and time (mktime rules: fields may overflow).
[[nodiscard]] CTime MakeLocalTime(int year, int month, int day, int hour = 0, int minute = 0,
                                  int second = 0);

// The time of a UTC date and time (timegm rules: fields may overflow).
[[nodiscard]] CTime MakeUtcTime(int year, int month, int day, int hour = 0, int minute = 0,
                                int second = 0);

// Units of a calendar step, as a user postpones a task: hours are exact
// lengths; days and weeks keep the local clock time across a change of
// daylight saving time; months and years keep the day of the month, or
// take the month's last day when it has no such day (Jan 31 + 1 month is
// the end of February).
enum class CalendarUnit { Hours = 0, Days = 1, Weeks = 2, Months = 3, Years = 4 };

// `time` moved by `amount` units (negative: back). -1 when `time` cannot be
// broken down into local fields or the result cannot be represented.
[[nodiscard]] CTime AddCalendarUnits(CTime time, CalendarUnit unit, int amount);

// Replaces the clock for as long as it lives; for tests that need a fixed now.
class CScopedClock final {
public:
    explicit CScopedClock(std::function<CTime()> clock);
    explicit CScopedClock(CTime fixedNow);
    ~CScopedClock();
    CScopedClock(const CScopedClock&) = delete;
    CScopedClock& operator=(const CScopedClock&) = delete;

private:
    std::function<CTime()> m_previous;
};
