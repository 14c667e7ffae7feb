#include "TimeUtil.h"

#include <gtest/gtest.h>

TEST(TimeUtilTest, FormatsLocalTime) {
    // The tests run with TZ=JST-9.
    CTime t = MakeLocalTime(2006, 3, 7, 9, 5, 0);
    EXPECT_EQ(FormatTime(t, "%Y/%m/%d %H:%M"), "2006/03/07 09:05");
    EXPECT_EQ(FormatTime(0, "%Y/%m/%d %H:%M"), "1970/01/01 09:00");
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
        EXPECT_EQ(TimeNow(), 1234);
    }
    EXPECT_GT(TimeNow(), 1600000000);
}
