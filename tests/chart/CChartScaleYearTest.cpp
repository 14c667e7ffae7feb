/*
 * Checks that year, decade and century columns start at midnight on 1 January, including years
 * beyond the 32-bit time range. A row creates a scale at a given present and compares the start of
 * one column and its heading. Where no date can be formed, the start is -1 and the heading stays
 * empty.
 */
#include "CChartScaleYear.h"

#include "ChartScaleTestSupport.h"
#include "CTimeTerm.h"
#include "CommandIds.h"

#include <climits>
#include <optional>

namespace {

using ChartScaleYearTest = ChartScaleTest;

TEST_F(ChartScaleYearTest, ColumnsStartOnJanuaryFirstAlsoPast2038) {
    struct Row {
        const char* name;
        int mode;
        Moment now;
        int column;
        std::optional<Moment> start; // nothing: the error value -1
        const char* heading;
    };
    const Moment now{2024, 5, 15, 10, 30};
    const int years = ID_CHART_MODE_YEAR;
    const int decades = ID_CHART_MODE_DECADE;
    const int centuries = ID_CHART_MODE_CENTURY;
    // A column's year is the origin's year plus column times unit, so decade column 1 from 2030 is
    // 2040. INT_MAX times 100 does not fit an int, and the result must be the error value, not a
    // wrapped year.
    const Row rows[] = {
        {"the year of the present", years, now, 0, Moment{2024, 1, 1}, "2024"},
        {"the year before", years, now, -1, Moment{2023, 1, 1}, "2023"},
        {"the last year 32 bits reach", years, now, 14, Moment{2038, 1, 1}, "2038"},
        {"the first year past them", years, now, 15, Moment{2039, 1, 1}, "2039"},
        {"decades count from the present year",
         decades,
         {2030, 6, 15},
         0,
         Moment{2030, 1, 1},
         "2030"},
        {"the next decade", decades, {2030, 6, 15}, 1, Moment{2040, 1, 1}, "2040"},
        {"the next century", centuries, now, 1, Moment{2124, 1, 1}, "2124"},
        {"a century back has a date but no heading", centuries, now, -1, Moment{1924, 1, 1}, ""},
        {"a year the calendar cannot hold", centuries, now, INT_MAX, std::nullopt, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto scale = CreateScaleAt(row.mode, row.now);

        // 1924 lies before 1970, so its start is a valid negative time that must not be taken for
        // the error value.
        EXPECT_EQ(scale->GetColumnStart(row.column), row.start ? At(*row.start) : -1);
        CTimeTerm term;
        std::string heading;
        scale->GetHeading(row.column, term, heading);
        EXPECT_EQ(heading, row.heading);
    }
}

} // namespace
