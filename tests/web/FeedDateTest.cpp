/*
 * Runs tables of date texts through ParseFeedDate and compares each result with a CTime built by
 * MakeUtcTime or MakeLocalTime. One table holds W3C forms and the other RFC 822 forms. Many rows
 * spell the same instant in different zones, so a wrong offset shows up as a different number. The
 * last test also calls the two underlying readers directly, to check that neither accepts the
 * other's form.
 */
#include "FeedDate.h"

#include "TimeUtil.h"

#include <gtest/gtest.h>

namespace {
// An expected value of 0 means that the text gives no usable date.
struct DateRow {
    const char* name;
    const char* text;
    CTime expected;
};

// The range is half-open, as std::begin and std::end give it. EXPECT_EQ does not stop the loop, so
// the rows after a failing one are still checked.
void CheckRows(const DateRow* begin, const DateRow* end) {
    for (const DateRow* row = begin; row != end; ++row) {
        SCOPED_TRACE(row->name);
        EXPECT_EQ(ParseFeedDate(row->text), row->expected) << row->text;
    }
}
} // namespace

// ctest runs in JST (TZ=JST-9): local times and zone offsets differ there.
TEST(FeedDateTest, ReadsW3cDatesWithAndWithoutZones) {
    // 00:05 UTC is 09:05 in JST, and earlier than 00:00 in zones west of Greenwich, where the same
    // instant falls on 6 March.
    const CTime instant = MakeUtcTime(2006, 3, 7, 0, 5, 0);
    // Missing parts take their lowest value: "2006-03" is 1 March and "2006" is 1 January. Month
    // 13 of 2006 rolls over into January 2007 instead of being refused. A time before 1970 would
    // be negative, and 2040 lies beyond 2^31 - 1 seconds, which is reached in January 2038; both
    // give 0.
    const DateRow rows[] = {
        {"offset +hh:mm", "2006-03-07T09:05:00+09:00", instant},
        {"Z", "2006-03-07T00:05:00Z", instant},
        {"fraction and Z", "2006-03-07T00:05:00.123456Z", instant},
        {"negative offset", "2006-03-06T19:05:00-05:00", instant},
        {"offset without colon", "2006-03-07T09:05:00+0900", instant},
        {"no seconds", "2006-03-07T09:05+09:00", instant},
        {"space before the time, white space around", "  2006-03-07 00:05:00Z\n", instant},
        {"no zone is local time", "2006-03-07T09:05:00", MakeLocalTime(2006, 3, 7, 9, 5, 0)},
        {"date only is local midnight", "2006-03-07", MakeLocalTime(2006, 3, 7)},
        {"year and month", "2006-03", MakeLocalTime(2006, 3, 1)},
        {"year only", "2006", MakeLocalTime(2006, 1, 1)},
        {"fields out of range carry over", "2006-13-01", MakeLocalTime(2007, 1, 1)},
        {"before 1970", "1969-12-31T00:00:00Z", 0},
        {"after what 32 bits hold", "2040-01-01T00:00:00Z", 0},
        {"empty", "", 0},
        {"words", "yesterday", 0},
    };
    CheckRows(std::begin(rows), std::end(rows));
}

TEST(FeedDateTest, ReadsRfc822DatesInEveryZoneForm) {
    const CTime instant = MakeUtcTime(2006, 3, 7, 0, 5, 0);
    // The offset is subtracted to reach UTC: 14:05 at -1000 becomes 14:05 + 10:00, which is 00:05
    // on the next day. Weekday, seconds, zone and time may each be absent, but an unknown month
    // name or a missing day gives 0.
    const DateRow rows[] = {
        {"numeric offset", "Tue, 07 Mar 2006 09:05:00 +0900", instant},
        {"negative numeric offset", "Mon, 06 Mar 2006 14:05:00 -1000", instant},
        {"GMT", "Tue, 07 Mar 2006 00:05:00 GMT", instant},
        {"UT, no weekday, no seconds", "7 Mar 2006 00:05 UT", instant},
        {"UTC", "Tue, 07 Mar 2006 00:05:00 UTC", instant},
        {"JST", "Tue, 07 Mar 2006 09:05:00 JST", instant},
        {"EST", "Mon, 06 Mar 2006 19:05:00 EST", instant},
        {"EDT", "Mon, 06 Mar 2006 20:05:00 EDT", instant},
        {"CST", "Mon, 06 Mar 2006 18:05:00 CST", instant},
        {"CDT", "Mon, 06 Mar 2006 19:05:00 CDT", instant},
        {"MST", "Mon, 06 Mar 2006 17:05:00 MST", instant},
        {"MDT", "Mon, 06 Mar 2006 18:05:00 MDT", instant},
        {"PST", "Mon, 06 Mar 2006 16:05:00 PST", instant},
        {"PDT", "Mon, 06 Mar 2006 17:05:00 PDT", instant},
        {"military Z", "Tue, 07 Mar 2006 00:05:00 Z", instant},
        {"military I is +9", "Tue, 07 Mar 2006 09:05:00 I", instant},
        {"military M is +12", "Tue, 07 Mar 2006 12:05:00 M", instant},
        {"military N is -1", "Mon, 06 Mar 2006 23:05:00 N", instant},
        {"military Y is -12", "Mon, 06 Mar 2006 12:05:00 Y", instant},
        {"two-digit year, lower case", "tue, 07 mar 06 09:05:00 +0900", instant},
        {"full month name", "07 March 2006 00:05:00 GMT", instant},
        {"no zone is local time", "Tue, 07 Mar 2006 09:05:00", MakeLocalTime(2006, 3, 7, 9, 5, 0)},
        {"no time", "07 Mar 2006", MakeLocalTime(2006, 3, 7)},
        {"unknown month", "Tue, 07 Foo 2006 09:05:00 GMT", 0},
        {"no day", "Tue, Mar 2006", 0},
    };
    CheckRows(std::begin(rows), std::end(rows));
    // ParseFeedDate takes both forms, so only direct calls can show that each reader refuses the
    // other's.
    EXPECT_EQ(ParseRfc822Date("2006-03-07T00:05:00Z"), 0) << "each reader keeps to its form";
    EXPECT_EQ(ParseW3cDate("Tue, 07 Mar 2006 00:05:00 GMT"), 0);
}
