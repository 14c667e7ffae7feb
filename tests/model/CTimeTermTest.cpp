/*
 * Checks time spans, which include their start but not their end. A CTimeTerm is complete from the
 * beginning, while a CTimeTermBase has no length until both of its ends are set.
 */
#include "CTimeTerm.h"

#include <gtest/gtest.h>

TEST(CTimeTermTest, NewSpanStartsNowAndLastsHalfAnHour) {
    const CTime ten = MakeLocalTime(2024, 5, 1, 10, 0, 0);
    CScopedClock clock(ten);
    CTimeTerm span;
    EXPECT_EQ(span.GetStart(), ten);
    EXPECT_EQ(span.GetEnd(), ten + 1800);
    EXPECT_EQ(span.DurationMinutes(), 30);
    EXPECT_EQ(span.Contains(ten + 1800), 0) << "the end itself is outside";
    EXPECT_EQ(span.Contains(ten + 1799), 1);
    EXPECT_EQ(span.Contains(ten), 1);
    EXPECT_EQ(span.Contains(ten - 1), 0);
}

TEST(CTimeTermTest, BaseSpanIsIncompleteAndItsLengthFails) {
    CTimeTermBase span;
    EXPECT_EQ(span.IsValid(), 0);
    EXPECT_EQ(span.Contains(0), 0);
    EXPECT_EQ(span.Contains(12345), 0);
    // The 77 shows that a failing GetDuration leaves its argument untouched. It reports the
    // failure by returning 0, whereas Duration and DurationMinutes throw.
    CTime seconds = 77;
    EXPECT_EQ(span.GetDuration(seconds), 0);
    EXPECT_EQ(seconds, 77);

    span.SetStart(1000);
    try {
        (void)span.Duration();
        FAIL() << "a span without an end has no length";
    } catch (const CSpanError& error) {
        EXPECT_STREQ(error.what(), "ng");
    }
    EXPECT_THROW((void)span.DurationMinutes(), CSpanError);
    EXPECT_EQ(span.GetStart(), 1000) << "the span is unchanged";
}

TEST(CTimeTermTest, LengthsMayBeNegativeAndTruncateTowardZero) {
    const CTime ten = MakeLocalTime(2024, 5, 1, 10, 0, 0);
    CTimeTermBase span;
    // The end lies 90 seconds before the start: -90 / 60 is -1.5 and becomes -1, not -2. No time
    // can be inside such a span.
    span.SetSpan(ten, ten - 90);
    EXPECT_EQ(span.Duration(), -90);
    EXPECT_EQ(span.DurationMinutes(), -1);
    CTime seconds = 0;
    EXPECT_EQ(span.GetDuration(seconds), 1);
    EXPECT_EQ(seconds, -90);
    EXPECT_EQ(span.Contains(ten - 10), 0);
}
