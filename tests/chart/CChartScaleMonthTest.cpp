/*
 * Checks that month, quarter and half-year columns begin at midnight on the first of a month,
 * whichever day the scale was created. One scale class serves the three modes with units of 1, 3
 * and 6 months. Each row creates a scale, scrolls it and compares one column's start and heading
 * with the calendar.
 */
#include "CChartScaleMonth.h"

#include "ChartScaleTestSupport.h"
#include "CTimeTerm.h"
#include "CommandIds.h"

namespace {

using ChartScaleMonthTest = ChartScaleTest;

TEST_F(ChartScaleMonthTest, ColumnsStartOnTheFirstOfTheMonth) {
    struct Row {
        const char* name;
        int mode;
        Moment now;
        int scroll;
        int column;
        Moment start;
        const char* heading;
    };
    const Moment may{2024, 5, 15, 10, 30};
    const Moment january{2024, 1, 20};
    const int quarters = ID_CHART_MODE_QUARTER;
    const int months = ID_CHART_MODE_MONTH;
    const int halfYears = ID_CHART_MODE_HALF_YEAR;
    // A column starts column times unit months from the origin's month, carrying over years both
    // ways: from May 2024, quarter column 3 is nine months on, in February 2025, and from January
    // 2024, month column -13 is December 2022. The year appears in column 0 and in January
    // columns.
    const Row rows[] = {
        {"quarters created in May", quarters, may, 0, 0, {2024, 5, 1}, "2024/05"},
        {"second quarter column", quarters, may, 0, 1, {2024, 8, 1}, "08"},
        {"third quarter column", quarters, may, 0, 2, {2024, 11, 1}, "11"},
        {"into the next year", quarters, may, 0, 3, {2025, 2, 1}, "02"},
        {"quarters before the origin", quarters, may, 0, -2, {2023, 11, 1}, "11"},
        {"January names the year", months, {2024, 11, 20}, 0, 2, {2025, 1, 1}, "2025/01"},
        {"the month after January", months, {2024, 11, 20}, 0, 3, {2025, 2, 1}, "02"},
        {"back from January to December", months, january, 0, -1, {2023, 12, 1}, "12"},
        {"back a whole year", months, january, 0, -12, {2023, 1, 1}, "2023/01"},
        {"back into December two years ago", months, january, 0, -13, {2022, 12, 1}, "12"},
        {"the day and hour of creation do not count",
         months,
         {2024, 5, 31, 23},
         0,
         1,
         {2024, 6, 1},
         "06"},
        {"half years scrolled back from March",
         halfYears,
         {2024, 3, 10},
         -1,
         0,
         {2023, 9, 1},
         "2023/09"},
        {"and the column after", halfYears, {2024, 3, 10}, -1, 1, {2024, 3, 1}, "03"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto scale = CreateScaleAt(row.mode, row.now);
        // Scrolling moves the origin by whole columns, so -1 takes a half-year scale from March
        // 2024 back to September 2023. A scroll of 0 leaves it in place.
        scale->Scroll(row.scroll);

        CTimeTerm term;
        std::string heading;
        scale->GetHeading(row.column, term, heading);
        EXPECT_EQ(term.GetStart(), At(row.start));
        EXPECT_EQ(heading, row.heading);
        // Column 0 starts at the origin itself, so the origin must have moved with the scroll too.
        if (row.column == 0) {
            EXPECT_EQ(scale->GetOrigin(), At(row.start));
        }
    }
}

} // namespace
