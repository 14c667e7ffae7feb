/*
 * Checks that week columns begin on a Sunday and are 7 or 14 days long. Most of the work is in the
 * origin, which goes back from the present to the latest Sunday, and the other columns are counted
 * from there in whole units. The table goes through the scale factory's modes, while the last test
 * constructs the class directly.
 */
#include "CChartScaleWeek.h"

#include "ChartScaleTestSupport.h"
#include "CTimeTerm.h"
#include "CommandIds.h"

namespace {

using ChartScaleWeekTest = ChartScaleTest;

TEST_F(ChartScaleWeekTest, WeeksStartOnTheSundayOnOrBeforeToday) {
    struct Row {
        const char* name;
        Moment now;
        int stepsUp;
        int column;
        Moment start;
        const char* heading;
        COLORREF colour;
    };
    const Moment wednesday{2024, 5, 15, 10, 30};
    // Wednesday 15 May goes back three days to the 12th, Saturday 1 June six days to 26 May, and a
    // Sunday stays where it is even at 23:59. Going back may cross a year: 2 January 2024 is a
    // Tuesday and leads to 31 December 2023.
    const Row rows[] = {
        {"created on a Wednesday", wednesday, 0, 0, {2024, 5, 12}, "24/05/12(Sun)", kBase1},
        {"every heading names the date", wednesday, 0, 1, {2024, 5, 19}, "24/05/19(Sun)", kBase2},
        {"into the next month", wednesday, 0, 3, {2024, 6, 2}, "24/06/02(Sun)", kBase2},
        {"before the origin", wednesday, 0, -2, {2024, 4, 28}, "24/04/28(Sun)", kBase1},
        {"two-week columns", wednesday, 1, 1, {2024, 5, 26}, "24/05/26(Sun)", kBase2},
        {"created on a Sunday night",
         {2024, 5, 19, 23, 59},
         0,
         0,
         {2024, 5, 19},
         "24/05/19(Sun)",
         kBase1},
        {"created on a Saturday", {2024, 6, 1}, 0, 0, {2024, 5, 26}, "24/05/26(Sun)", kBase1},
        {"created early in January",
         {2024, 1, 2, 8},
         0,
         0,
         {2023, 12, 31},
         "23/12/31(Sun)",
         kBase1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto scale = CreateScaleAt(ID_CHART_MODE_WEEK, row.now);
        for (int step = 0; step < row.stepsUp; ++step)
            scale->StepUp();

        CTimeTerm term;
        std::string heading;
        scale->GetHeading(row.column, term, heading);
        EXPECT_EQ(term.GetStart(), At(row.start));
        EXPECT_EQ(heading, row.heading);
        // Colours alternate by column number alone; a weekday rule like that of the day scale
        // would paint each week as a Sunday.
        EXPECT_EQ(scale->GetColumnColor(row.column, term), row.colour)
            << "a week column starts on a Sunday but is not a Sunday";
        EXPECT_EQ(term.GetEnd() - term.GetStart(), 86400 * scale->GetUnit());
    }
}

TEST_F(ChartScaleWeekTest, ANewWeekScaleAlreadyStartsOnSunday) {
    // The clock must be set before the scale is constructed, since the constructor already takes
    // its origin from the present.
    CScopedClock clock(At({2024, 5, 15, 10, 30}));
    CChartScaleWeek week;
    EXPECT_EQ(week.GetOrigin(), At({2024, 5, 12}));
}

} // namespace
