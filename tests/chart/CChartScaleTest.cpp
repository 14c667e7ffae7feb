/*
 * Checks what the chart scales have in common: which scale a display mode creates, how its unit
 * grows and shrinks, and where its colours come from. A scale reads its colours from the settings
 * file when it is created, draws with that copy until ReloadColors, and on destruction writes the
 * colours the file still lacks. The colour tests therefore depend on the order in which files are
 * written and scales are created and destroyed. An unknown mode gives the base scale, whose
 * columns follow the clock.
 */
#include "CChartScale.h"

#include "CChartScaleDay.h"
#include "CChartScaleHour.h"
#include "CChartScaleMonth.h"
#include "CChartScaleWeek.h"
#include "CChartScaleYear.h"
#include "CIniChartMode.h"
#include "ChartScaleTestSupport.h"
#include "CTimeTerm.h"
#include "CommandIds.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace {

// With this day as the origin of a day scale, column 3 is Saturday the 18th and column 4 Sunday
// the 19th, which the colour tests rely on.
const Moment kWednesday{2024, 5, 15, 10, 30};

// The modes are written as numbers, so the test fails if the range 32815 to 32823 or the order
// within it shifts. Values on either side, and 0, must give a plain CChartScale.
TEST_F(ChartScaleTest, EachDisplayModeMakesItsScaleStartingAtThePresent) {
    struct Row {
        const char* name;
        int mode;
        std::type_index type;
        int unit;
        const char* heading;
        const char* shortHeading;
        Moment origin;
    };
    const std::type_index base = typeid(CChartScale);
    const std::type_index month = typeid(CChartScaleMonth);
    const std::type_index year = typeid(CChartScaleYear);
    // The origin is the present cut down to the scale's own kind of period: the day, the week's
    // Sunday, the month or the year. Decades and centuries start at the present year, 2024, and
    // not at a round one. The base scale cuts to the full hour, 10:00.
    const Row rows[] = {
        {"hours", 32815, typeid(CChartScaleHour), 1, "%m/%d %H:%M", "%H:%M", {2024, 5, 15}},
        {"days", 32816, typeid(CChartScaleDay), 1, "%m/%d(%a)", "%d(%a)", {2024, 5, 15}},
        {"weeks", 32817, typeid(CChartScaleWeek), 7, "%y/%m/%d(%a)", "%y/%m/%d(%a)", {2024, 5, 12}},
        {"months", 32818, month, 1, "%Y/%m", "%m", {2024, 5, 1}},
        {"quarters", 32819, month, 3, "%Y/%m", "%m", {2024, 5, 1}},
        {"half years", 32820, month, 6, "%Y/%m", "%m", {2024, 5, 1}},
        {"years", 32821, year, 1, "%Y", "%Y", {2024, 1, 1}},
        {"decades", 32822, year, 10, "%Y", "%Y", {2024, 1, 1}},
        {"centuries", 32823, year, 100, "%Y", "%Y", {2024, 1, 1}},
        {"just below the modes",
         32814,
         base,
         1,
         "%Y/%m/%d %H:%M",
         "%Y/%m/%d %H:%M",
         {2024, 5, 15, 10}},
        {"just above the modes",
         32824,
         base,
         1,
         "%Y/%m/%d %H:%M",
         "%Y/%m/%d %H:%M",
         {2024, 5, 15, 10}},
        {"nothing stored", 0, base, 1, "%Y/%m/%d %H:%M", "%Y/%m/%d %H:%M", {2024, 5, 15, 10}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto scale = CreateScaleAt(row.mode, kWednesday);
        // typeid gives the class of the created object only when it is handed the object itself;
        // given the pointer, it would name the pointer's type for each row.
        const CChartScale& made = *scale;
        EXPECT_EQ(std::type_index(typeid(made)), row.type);
        EXPECT_EQ(scale->GetUnit(), row.unit);
        EXPECT_EQ(scale->GetHeadingFormat(), row.heading);
        EXPECT_EQ(scale->GetShortHeadingFormat(), row.shortHeading);
        EXPECT_EQ(scale->GetOrigin(), At(row.origin));
    }
}

TEST_F(ChartScaleTest, UnitStepsStayWithinTheUnitTable) {
    struct Row {
        const char* name;
        int mode;
        std::string_view steps; // '+' StepUp, '-' StepDown
        std::vector<int> unitAfterEachStep;
    };
    // Each mode starts at its own place in a table of units, and a step past either end changes
    // nothing. Quarters start at 3, so "+++-" goes to 4, then 6, stays at 6 and returns to 4.
    const Row rows[] = {
        {"centuries cannot grow", ID_CHART_MODE_CENTURY, "+", {100}},
        {"hours cannot shrink", ID_CHART_MODE_HOUR, "-", {1}},
        {"days grow once", ID_CHART_MODE_DAY, "++", {2, 2}},
        {"hours through the table", ID_CHART_MODE_HOUR, "+++++++", {2, 3, 4, 6, 8, 12, 12}},
        {"and back", ID_CHART_MODE_HOUR, "++++++-------", {2, 3, 4, 6, 8, 12, 8, 6, 4, 3, 2, 1, 1}},
        {"weeks are 7 or 14 days", ID_CHART_MODE_WEEK, "-++-", {7, 14, 14, 7}},
        {"quarters between 2 and 6", ID_CHART_MODE_QUARTER, "+++-", {4, 6, 6, 4}},
        {"decades between 5 and 25", ID_CHART_MODE_DECADE, "-++", {5, 10, 25}},
        {"the base scale has one unit", 0, "+-", {1, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto scale = CreateScaleAt(row.mode, kWednesday);
        std::vector<int> units;
        for (char step : row.steps) {
            if (step == '+')
                scale->StepUp();
            else
                scale->StepDown();
            // The unit is recorded after each single step, so a wrong value in the middle shows
            // even if the last one is right.
            units.push_back(scale->GetUnit());
        }
        EXPECT_EQ(units, row.unitAfterEachStep);
    }
}

TEST_F(ChartScaleTest, ColumnsOfAnUnknownModeAllStartAtThePresent) {
    CTime now = At(kWednesday);
    // The clock holds a reference to now, so adding to the variable later moves the scale's
    // present. now is declared first and thus outlives both the clock and the scale.
    CScopedClock clock([&now] { return now; });
    auto scale = CreateChartScale(0);

    for (int column : {-3, 0, 1, 7})
        EXPECT_EQ(scale->GetColumnStart(column), now) << "column " << column;
    CTimeTerm term;
    std::string heading;
    scale->GetHeading(2, term, heading);
    EXPECT_EQ(heading, "2024/05/15 10:30");
    // The base scale has no column width, so its term is empty.
    EXPECT_EQ(term.GetEnd(), term.GetStart());

    now += 5 * 3600;
    scale->GetHeading(2, term, heading);
    EXPECT_EQ(heading, "2024/05/15 15:30") << "the present moves on, and the columns with it";
}

// The five colours as the scales draw them: base colours on a base scale,
// off time at 03:00 on an hour scale, weekends on a day scale.
struct DrawnColours {
    COLORREF base1;
    COLORREF base2;
    COLORREF offTime;
    COLORREF saturday;
    COLORREF sunday;
    // Lets EXPECT_EQ compare the five colours in one go.
    bool operator==(const DrawnColours&) const = default;
};

// GoogleTest prints both sides through this operator when a comparison fails, in hexadecimal like
// the settings file.
std::ostream& operator<<(std::ostream& out, const DrawnColours& colours) {
    return out << std::hex << colours.base1 << ' ' << colours.base2 << ' ' << colours.offTime << ' '
               << colours.saturday << ' ' << colours.sunday;
}

// Creates new scales on each call, so they read the settings file as it is now. All three live
// until the function returns, so what they write on destruction comes after the last colour was
// taken.
DrawnColours DrawColours() {
    CTimeTerm term;
    DrawnColours colours{};
    auto base = CreateScaleAt(0, kWednesday);
    // The term is still unfilled here, which is enough for the base scale: column 2 is even and
    // gives the first base colour, column 3 the second.
    colours.base1 = base->GetColumnColor(2, term);
    colours.base2 = base->GetColumnColor(3, term);
    auto hours = CreateScaleAt(ID_CHART_MODE_HOUR, kWednesday);
    // The term has to be filled before the colour is asked for, because off time and weekends are
    // recognised by the term's start.
    hours->GetColumnTerm(3, term);
    colours.offTime = hours->GetColumnColor(3, term);
    auto days = CreateScaleAt(ID_CHART_MODE_DAY, kWednesday);
    days->GetColumnTerm(3, term);
    colours.saturday = days->GetColumnColor(3, term);
    days->GetColumnTerm(4, term);
    colours.sunday = days->GetColumnColor(4, term);
    return colours;
}

TEST_F(ChartScaleTest, ColoursComeFromTheSettingsWhereStored) {
    struct Row {
        const char* name;
        const char* settings;
        DrawnColours expected;
    };
    const Row rows[] = {
        {"no settings file", nullptr, {kBase1, kBase2, kOffTime, kSaturday, kSunday}},
        {"some keys stored",
         "[ChartMode]\nbase_color1=00112233\ncolor_sunday=00abcdef\n",
         {0x112233, kBase2, kOffTime, kSaturday, 0xabcdef}},
        {"every key stored",
         "[ChartMode]\nbase_color1=00000001\nbase_color2=00000002\ncolor_offtime=00000003\n"
         "color_satday=00000004\ncolor_sunday=00000005\n",
         {1, 2, 3, 4, 5}},
        {"a value that is no colour keeps the default",
         "[ChartMode]\ncolor_offtime=grey\n",
         {kBase1, kBase2, kOffTime, kSaturday, kSunday}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The scales of the row before have stored their colours on destruction. Without removing
        // the file, the defaults of one row could be read as settings in a later row that writes
        // none. Removing a file that does not exist is no error.
        std::filesystem::remove(m_iniPath);
        if (row.settings)
            m_folder.WriteFile("tolvar2.ini", row.settings);
        EXPECT_EQ(DrawColours(), row.expected);
    }
}

// What the settings file holds under each colour key, or nothing.
std::optional<COLORREF> StoredColor(std::string_view key) {
    // Marks a missing key: GetColor leaves the variable as it was when the key holds no colour.
    // Stored colours in these tests stay below 0x01000000, so they cannot be mistaken for it.
    constexpr COLORREF kNone = 0xffffffff;
    COLORREF stored = kNone;
    // The qualified name calls the section's own GetColor directly, so the answer is what the file
    // holds.
    CIniChartMode().CIniSection::GetColor(key, stored);
    return stored == kNone ? std::nullopt : std::optional<COLORREF>(stored);
}

TEST_F(ChartScaleTest, AGoingScaleFillsInMissingColoursButKeepsOnesPickedSinceItRead) {
    m_folder.WriteFile("tolvar2.ini", "[ChartMode]\nbase_color1=00112233\ncolor_satday=00445566\n");
    auto scale = CreateScaleAt(ID_CHART_MODE_DAY, kWednesday);
    // The user picks two colours in the settings dialog while the chart is open.
    CIniChartMode().SetColor("base_color1", 0x00aaaaaa);
    CIniChartMode().SetColor("color_sunday", 0x00bbbbbb);
    // Destroying the scale triggers the writing, so the user's picks above must already be in the
    // file.
    scale.reset();

    struct Row {
        const char* key;
        COLORREF stored;
    };
    // base_color1 was read as 0x112233 and changed since, so the newer value stays. color_sunday
    // was missing when the scale read it but has been picked in the meantime, so the default must
    // not replace it. Only base_color2 and color_offtime are still missing and get their defaults.
    const Row rows[] = {
        {"base_color1", 0xaaaaaa},  {"base_color2", kBase2},    {"color_offtime", kOffTime},
        {"color_satday", 0x445566}, {"color_sunday", 0xbbbbbb},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(StoredColor(row.key), row.stored);
    }
    EXPECT_NE(ReadWholeFile(m_iniPath).find("base_color2=00efefef\n"), std::string::npos)
        << "colours are written as eight hexadecimal digits";
}

TEST_F(ChartScaleTest, ReloadedColoursAreDrawnAndNoLongerCountAsPickedSince) {
    auto scale = CreateScaleAt(ID_CHART_MODE_DAY, kWednesday);
    CTimeTerm sunday;
    scale->GetColumnTerm(4, sunday);
    CIniChartMode().SetColor("color_sunday", 0x00123456);
    EXPECT_EQ(scale->GetColumnColor(4, sunday), kSunday) << "nothing is read before the reload";

    // The reload replaces the scale's copy for drawing as well as for the later write: the emptied
    // key is filled with 0x123456, not with the default that was read at creation.
    scale->ReloadColors();
    EXPECT_EQ(scale->GetColumnColor(4, sunday), 0x123456u);
    // A key emptied by hand after the reload is filled in with what was read.
    m_folder.WriteFile("tolvar2.ini", "[ChartMode]\ncolor_sunday=\n");
    scale.reset();
    EXPECT_EQ(StoredColor("color_sunday"), 0x123456u);
}

} // namespace
