// The calendar sync's section: what it keeps, what a hand-edited file gives,
// and that reading leaves the file alone.
#include "CIniCalendarSync.h"

#include "CTempIniFile.h"

#include <gtest/gtest.h>

namespace {
using Values = CIniCalendarSync::CValues;

// Google Test builds a new fixture for each test, so no settings carry over from one test to the
// next.
class IniCalendarSyncTest : public ::testing::Test {
protected:
    CTempIniFile m_ini;
};

TEST_F(IniCalendarSyncTest, WrittenValuesReadBackAndReadingNothingWritesNothing) {
    EXPECT_EQ(CIniCalendarSync().Read(), Values{});
    // The read above must return defaults without creating the file, unlike integer reads in other
    // sections, which write their default back.
    EXPECT_FALSE(m_ini.Exists()) << "a user who never syncs finds no section";

    const Values values{"https://dav.example.org/cal/", "花子", "仕事 / 案件A", true, 15};
    ASSERT_TRUE(CIniCalendarSync().Write(values));
    EXPECT_EQ(CIniCalendarSync().Read(), values);
    // Only the ASCII lines are looked up as text; the Japanese user and folder values are covered
    // by the round trip above.
    for (const char* line : {"[CalendarSync]", "Url=https://dav.example.org/cal/", "AutoSync=Yes",
                             "Interval=15"})
        EXPECT_NE(m_ini.Contents().find(line), std::string::npos) << line;

    const std::string before = m_ini.Contents();
    (void)CIniCalendarSync().Read();
    EXPECT_EQ(m_ini.Contents(), before);
}

TEST_F(IniCalendarSyncTest, HandEditedSwitchAndIntervalComeBackUsable) {
    const struct {
        const char* file;
        bool autoSync;
        // Numbers outside the range are clamped, so 0 gives kMinInterval and 100000 gives
        // kMaxInterval, while text that is no number and an empty value give kDefaultInterval.
        int interval;
    } rows[] = {
        {"[CalendarSync]\nAutoSync=Yes\nInterval=5\n", true, 5},
        {"[CalendarSync]\nAutoSync=yes please\nInterval=0\n", false, CIniCalendarSync::kMinInterval},
        {"[CalendarSync]\nInterval=100000\n", false, CIniCalendarSync::kMaxInterval},
        {"[CalendarSync]\nInterval=soon\n", false, CIniCalendarSync::kDefaultInterval},
        {"[CalendarSync]\nInterval=\n", false, CIniCalendarSync::kDefaultInterval},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        m_ini.SetContents(row.file);
        const Values values = CIniCalendarSync().Read();
        EXPECT_EQ(values.autoSync, row.autoSync);
        EXPECT_EQ(values.interval, row.interval);
    }
}

TEST_F(IniCalendarSyncTest, FolderTextSplitsIntoTheNamesFromTheTop) {
    const struct {
        const char* text;
        // Blank pieces are dropped, so " / 仕事 / " gives one name rather than three, and blank text
        // gives an empty list.
        std::vector<std::string> names;
    } rows[] = {
        {"", {}},
        {"   ", {}},
        {"仕事", {"仕事"}},
        {"仕事 / 案件A / 見積", {"仕事", "案件A", "見積"}},
        {"  仕事  /  案件A ", {"仕事", "案件A"}},
        // Only the separator with its blanks splits: names may hold a slash.
        {"A/B / C", {"A/B", "C"}},
        {" / 仕事 / ", {"仕事"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(CIniCalendarSync::SplitFolder(row.text), row.names);
    }
}
} // namespace
