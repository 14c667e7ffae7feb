/*
 * Checks the headings, colours and time spans of chart columns that are one or two days wide. Each
 * row sets a time zone and a present, creates the scale, widens it with StepUp and then asks for
 * one column. GetHeading fills in both the text and the column's term, and the colour and length
 * checks work on that term. Columns are counted from the midnight that begins the present day, so
 * negative columns lie before it.
 */
#include "CChartScaleDay.h"

#include "ChartScaleTestSupport.h"
#include "CTimeTerm.h"
#include "CommandIds.h"

#include <ctime>

namespace {

using ChartScaleDayTest = ChartScaleTest;

constexpr const char* kBerlin = "Europe/Berlin";

TEST_F(ChartScaleDayTest, HeadingsColoursAndLengthsOfDayColumns) {
    struct Row {
        const char* name;
        const char* zone; // nullptr: the test's zone
        Moment now;
        int stepsUp;
        int column;
        const char* heading;
        COLORREF colour;
        int startHour; // local hour the column starts at
    };
    const Moment wednesday{2024, 5, 15, 10, 30};
    // The weekday decides the colour before the column's parity does: from Wednesday the 15th,
    // column 3 is Saturday the 18th and gets kSaturday, while the weekday in column 1 gets kBase2
    // for being odd. A column is a fixed number of seconds, so three columns after midnight on 29
    // March in Berlin is 01:00 on 1 April, because the night of the 31st skipped an hour.
    const Row rows[] = {
        {"the first column names the month", nullptr, wednesday, 0, 0, "05/15(Wed)", kBase1, 0},
        {"later days only the day", nullptr, wednesday, 0, 1, "16(Thu)", kBase2, 0},
        {"Saturday in an odd column", nullptr, wednesday, 0, 3, "18(Sat)", kSaturday, 0},
        {"Sunday in an even column", nullptr, wednesday, 0, 4, "19(Sun)", kSunday, 0},
        {"Saturday in an even column", nullptr, wednesday, 0, 10, "25(Sat)", kSaturday, 0},
        {"Sunday in an odd column", nullptr, wednesday, 0, 11, "26(Sun)", kSunday, 0},
        {"the 1st names the month", nullptr, wednesday, 0, 17, "06/01(Sat)", kSaturday, 0},
        {"the 1st before the origin", nullptr, wednesday, 0, -14, "05/01(Wed)", kBase1, 0},
        {"odd column before the origin", nullptr, wednesday, 0, -15, "30(Tue)", kBase2, 0},
        {"two-day columns", nullptr, wednesday, 1, 1, "17(Fri)", kBase2, 0},
        {"two-day column on a Sunday", nullptr, wednesday, 1, 2, "19(Sun)", kSunday, 0},
        // Clocks go from 02:00 to 03:00 on 2024-03-31.
        {"the day of the change", kBerlin, {2024, 3, 29, 12}, 0, 2, "31(Sun)", kSunday, 0},
        {"after the change an hour late",
         kBerlin,
         {2024, 3, 29, 12},
         0,
         3,
         "04/01(Mon)",
         kBase2,
         1},
        // Clocks go from 03:00 back to 02:00 on 2024-10-27.
        {"the day of the change, at midnight",
         kBerlin,
         {2024, 10, 26, 12},
         0,
         1,
         "27(Sun)",
         kSunday,
         0},
        {"after the change an hour early",
         kBerlin,
         {2024, 10, 26, 12},
         0,
         2,
         "27(Sun)",
         kSunday,
         23},
        {"and so it stays", kBerlin, {2024, 10, 26, 12}, 0, 3, "28(Mon)", kBase2, 23},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The zone has to be set before the scale is created, as the origin is a local midnight,
        // and it must still hold when LocalTime reads the start hour below.
        CRowTimeZone zone(row.zone);
        auto scale = CreateScaleAt(ID_CHART_MODE_DAY, row.now);
        for (int step = 0; step < row.stepsUp; ++step)
            scale->StepUp();

        CTimeTerm term;
        std::string heading;
        scale->GetHeading(row.column, term, heading);
        EXPECT_EQ(heading, row.heading);
        EXPECT_EQ(scale->GetColumnColor(row.column, term), row.colour);
        std::tm start{};
        ASSERT_TRUE(LocalTime(term.GetStart(), start));
        EXPECT_EQ(start.tm_hour, row.startHour);
        EXPECT_EQ(term.GetEnd() - term.GetStart(), 86400 * scale->GetUnit())
            << "day columns are equally long, also across a daylight-saving change";
    }
}

} // namespace
