/*
 * Checks the conversion between time values and local calendar fields, their formatting, calendar
 * arithmetic and the replaceable clock. Results depend on the process's time zone, so tests that
 * need a certain zone set it for their own scope. The formatter is measured against strftime over
 * many zones and years, and the calendar steps against fixed dates.
 */
#include "TimeUtil.h"

#include "CScopedTimeZone.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

TEST(TimeUtilTest, FormatsLocalTime) {
    CScopedTimeZone zone("JST-9");
    CTime t = MakeLocalTime(2006, 3, 7, 9, 5, 0);
    EXPECT_EQ(FormatTime(t, "%Y/%m/%d %H:%M"), "2006/03/07 09:05");
    // In a POSIX zone string a negative offset lies east of Greenwich, so JST-9 is nine hours
    // ahead and time 0 reads 09:00.
    EXPECT_EQ(FormatTime(0, "%Y/%m/%d %H:%M"), "1970/01/01 09:00");
}

TEST(TimeUtilTest, TheRowDateFormIsWhatStrftimeWritesInEveryZoneAndYear) {
    // Zones with daylight saving and with half-hour and 45-minute offsets.
    for (const char* zone : {"JST-9", "EST5EDT,M3.2.0,M11.1.0", "ACST-9:30ACDT,M10.1.0,M4.1.0",
                             "NPT-5:45", "UTC0"}) {
        SCOPED_TRACE(zone);
        CScopedTimeZone scoped(zone);
        // Steps that are not a divisor of a day, over 1970 to past 2038.
        for (CTime t = 0; t < 2200000000; t += 7919 * 61) {
            std::tm parts{};
            ASSERT_TRUE(LocalTime(t, parts));
            char expected[64];
            std::strftime(expected, sizeof expected, "%Y/%m/%d %H:%M", &parts);
            ASSERT_EQ(FormatTime(t, "%Y/%m/%d %H:%M"), expected) << t;
        }
    }
}

TEST(TimeUtilTest, RejectsTimesBeforeTheEpoch) {
    std::tm parts{};
    EXPECT_FALSE(LocalTime(-1, parts));
    EXPECT_EQ(FormatTime(-1, "%Y"), "");
}

TEST(TimeUtilTest, ScopedClockFixesNowAndRestoresIt) {
    {
        CScopedClock clock(1234);
        EXPECT_EQ(TimeNow(), 1234);
        {
            CScopedClock inner(99);
            EXPECT_EQ(TimeNow(), 99);
        }
        // Scopes nest: leaving the inner one brings back the outer fixed time, not the real clock.
        EXPECT_EQ(TimeNow(), 1234);
    }
    EXPECT_GT(TimeNow(), 1600000000);
}

// Month and year steps keep the day where it exists and otherwise take the month's last day:
// January 31 plus one month is February 29 in 2024 but February 28 in 2023. Months carry into the
// year, so 13 months from December 2024 is January 2026.
TEST(TimeUtilTest, CalendarStepsKeepTheClockTimeAndClampTheDay) {
    struct Case {
        CalendarUnit unit;
        int amount;
        const char* from;
        const char* expected;
    };
    // (the tests run with TZ=JST-9, which has no daylight saving time)
    const Case cases[] = {
        {CalendarUnit::Hours, 5, "2024/01/31 22:30", "2024/02/01 03:30"},
        {CalendarUnit::Days, 2, "2024/02/28 09:00", "2024/03/01 09:00"},
        {CalendarUnit::Days, -1, "2024/03/01 09:00", "2024/02/29 09:00"},
        {CalendarUnit::Weeks, 1, "2024/12/28 18:15", "2025/01/04 18:15"},
        {CalendarUnit::Months, 1, "2024/01/31 10:00", "2024/02/29 10:00"},
        {CalendarUnit::Months, 1, "2023/01/31 10:00", "2023/02/28 10:00"},
        {CalendarUnit::Months, 13, "2024/12/15 08:00", "2026/01/15 08:00"},
        {CalendarUnit::Months, -2, "2024/01/10 08:00", "2023/11/10 08:00"},
        {CalendarUnit::Years, 1, "2024/02/29 12:00", "2025/02/28 12:00"},
        {CalendarUnit::Years, 4, "2024/02/29 12:00", "2028/02/29 12:00"},
    };
    for (const Case& c : cases) {
        int y = 0, mo = 0, d = 0, h = 0, mi = 0;
        ASSERT_EQ(std::sscanf(c.from, "%d/%d/%d %d:%d", &y, &mo, &d, &h, &mi), 5);
        const CTime moved = AddCalendarUnits(MakeLocalTime(y, mo, d, h, mi), c.unit, c.amount);
        EXPECT_EQ(FormatTime(moved, "%Y/%m/%d %H:%M"), c.expected)
            << c.from << " by " << c.amount << " of unit " << static_cast<int>(c.unit);
    }
    EXPECT_EQ(AddCalendarUnits(-1, CalendarUnit::Days, 1), -1) << "a time with no local fields";
}

TEST(TimeUtilTest, DayStepsKeepTheLocalClockAcrossDaylightSavingTime) {
    // (a POSIX rule, so that no time zone database is needed)
    CScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // 2024-03-31 is the day the clocks go forward: 23 hours long.
    const CTime before = MakeLocalTime(2024, 3, 30, 12, 0);
    EXPECT_EQ(FormatTime(AddCalendarUnits(before, CalendarUnit::Days, 1), "%d %H:%M"), "31 12:00");
    // Hours are elapsed time, unlike days: 24 hours on, the clock shows 13:00, while one day on it
    // shows 12:00 after only 23 hours.
    EXPECT_EQ(AddCalendarUnits(before, CalendarUnit::Hours, 24) - before, 24 * 3600);
}
