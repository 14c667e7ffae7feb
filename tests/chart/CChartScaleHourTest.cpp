/*
 * Checks the headings, colours and time spans of chart columns that are one or more hours wide. A
 * row fixes the zone and the present, and the scale created from them counts its columns from
 * local midnight. Columns advance by elapsed time, while headings and working hours follow the
 * local clock, so the two drift apart on days when the clocks change. GetHeading supplies the term
 * on which the later checks depend.
 */
#include "CChartScaleHour.h"

#include "ChartScaleTestSupport.h"
#include "CTimeTerm.h"
#include "CommandIds.h"

namespace {

using ChartScaleHourTest = ChartScaleTest;

constexpr const char* kBerlin = "Europe/Berlin";

TEST_F(ChartScaleHourTest, HeadingsColoursAndLengthsOfHourColumns) {
    struct Row {
        const char* name;
        const char* zone; // nullptr: the test's zone
        Moment now;
        int stepsUp;
        int column;
        const char* heading;
        COLORREF colour;
    };
    const Moment wednesday{2024, 5, 15, 10, 30};
    // Hours from 08:00 to 22:00 get a base colour and the rest kOffTime. Which base colour it is
    // depends on the column, not the hour: on 31 March column 8 starts at 09:00 and is still
    // kBase1, as 8 is even. That day has 23 hours, so column 23 is already the next midnight, and
    // 27 October has 25, which moves it to column 25.
    const Row rows[] = {
        {"the first column names the date", nullptr, wednesday, 0, 0, "05/15 00:00", kOffTime},
        {"later hours only the time", nullptr, wednesday, 0, 1, "01:00", kOffTime},
        {"7 o'clock is off time", nullptr, wednesday, 0, 7, "07:00", kOffTime},
        {"8 o'clock is working time", nullptr, wednesday, 0, 8, "08:00", kBase1},
        {"odd working hour", nullptr, wednesday, 0, 9, "09:00", kBase2},
        {"22 o'clock is working time", nullptr, wednesday, 0, 22, "22:00", kBase1},
        {"23 o'clock is off time", nullptr, wednesday, 0, 23, "23:00", kOffTime},
        {"the next midnight names the date", nullptr, wednesday, 0, 24, "05/16 00:00", kOffTime},
        {"the hour before the origin", nullptr, wednesday, 0, -1, "23:00", kOffTime},
        {"the day before the origin", nullptr, wednesday, 0, -24, "05/14 00:00", kOffTime},
        {"three-hour columns", nullptr, wednesday, 2, 3, "09:00", kBase2},
        {"three-hour columns reach the next day", nullptr, wednesday, 2, 8, "05/16 00:00",
         kOffTime},
        // Clocks go from 02:00 to 03:00 on 2024-03-31.
        {"the skipped hour is not shown", kBerlin, {2024, 3, 31, 12}, 0, 2, "03:00", kOffTime},
        {"after the skipped hour", kBerlin, {2024, 3, 31, 12}, 0, 3, "04:00", kOffTime},
        {"working time by the local clock", kBerlin, {2024, 3, 31, 12}, 0, 8, "09:00", kBase1},
        {"the next day begins one column early",
         kBerlin,
         {2024, 3, 31, 12},
         0,
         23,
         "04/01 00:00",
         kOffTime},
        // Clocks go from 03:00 back to 02:00 on 2024-10-27.
        {"the repeated hour, first time", kBerlin, {2024, 10, 27, 12}, 0, 2, "02:00", kOffTime},
        {"the repeated hour, second time", kBerlin, {2024, 10, 27, 12}, 0, 3, "02:00", kOffTime},
        {"the next day begins one column late",
         kBerlin,
         {2024, 10, 27, 12},
         0,
         25,
         "10/28 00:00",
         kOffTime},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CRowTimeZone zone(row.zone);
        auto scale = CreateScaleAt(ID_CHART_MODE_HOUR, row.now);
        // Two steps take the unit from 1 to 3 hours, so column 3 starts at 09:00 and column 8 at
        // the next midnight.
        for (int step = 0; step < row.stepsUp; ++step)
            scale->StepUp();

        CTimeTerm term;
        std::string heading;
        // This call must come before the colour check, because GetColumnColor judges working time
        // by the term filled in here.
        scale->GetHeading(row.column, term, heading);
        EXPECT_EQ(heading, row.heading);
        EXPECT_EQ(scale->GetColumnColor(row.column, term), row.colour);
        EXPECT_EQ(term.GetEnd() - term.GetStart(), 3600 * scale->GetUnit())
            << "hour columns are whole hours of elapsed time";
    }
}

} // namespace
