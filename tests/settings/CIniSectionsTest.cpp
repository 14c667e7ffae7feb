// The section classes: their names, keys, built-in defaults and the file
// they leave behind.

#include "CIniChartMode.h"
#include "CIniDocument.h"
#include "CIniHtmlAction.h"
#include "CIniList.h"
#include "CIniMemoView.h"
#include "CIniReminder.h"
#include "CIniSubWindow.h"
#include "CIniTreeViewDate.h"
#include "CIniWindow.h"
#include "CTempIniFile.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// Each test gets its own m_ini and so starts without a file; tests that loop over rows must reset
// the file themselves.
class IniSectionsTest : public ::testing::Test {
protected:
    CTempIniFile m_ini;
};

TEST_F(IniSectionsTest, EachClassStandsForItsSection) {
    struct Row {
        // Held by pointer to the base class so that one table can mix the section types; the calls
        // below therefore go through CIniSection.
        std::unique_ptr<CIniSection> section;
        const char* name;
    };
    // The base class on its own has an empty section name. No row stores an Enable key, so every
    // flag is expected to be 1.
    Row rows[] = {
        {std::make_unique<CIniSection>(), ""},
        {std::make_unique<CIniChartMode>(), "ChartMode"},
        {std::make_unique<CIniDocument>(), "Document"},
        {std::make_unique<CIniMemoView>(), "MemoView"},
        {std::make_unique<CIniReminder>(), "Reminder"},
        {std::make_unique<CIniHtmlAction>(), "HTMLAction"},
        {std::make_unique<CIniList>(), "List"},
        {std::make_unique<CIniSubWindow>(), "SubWindow"},
        {std::make_unique<CIniTreeViewDate>(), "TreeViewDate"},
        {std::make_unique<CIniWindow>(), "Window"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.section->GetSectionName(), row.name);
        EXPECT_EQ(row.section->GetFilePath(), m_ini.Path());
        EXPECT_EQ(row.section->GetEnableFlag(), 1);
    }
}

// A first start: every user reads its keys from a missing file.
TEST_F(IniSectionsTest, FirstStartWritesIntegerDefaultsAndEmptyColours) {
    CIniChartMode chart;
    int columns = CIniChartMode::kDefaultColumnNum;
    int mode = CIniChartMode::kDefaultChartMode;
    chart.GetInt("ColumnNum", columns);
    chart.GetInt("ChartMode", mode);
    EXPECT_EQ(columns, 7);
    EXPECT_EQ(mode, 32816);
    // The caller gets the built-in colour although the key is written back empty, as the file text
    // at the end shows.
    EXPECT_EQ(chart.GetColor("schedule_color_edge"), 0x00ff0000u);

    CIniList list;
    // Working copies, because LoadList overwrites the array in place and the constants must stay
    // as they are.
    std::array<int, 5> listWidths = CIniList::kDefaultListColumnWidths;
    std::array<int, 2> chartWidths = CIniList::kDefaultChartColumnWidths;
    list.LoadList("ListColumnWidth", listWidths.data(), 5);
    list.LoadList("ChartColumnWidth", chartWidths.data(), 2);
    EXPECT_EQ(listWidths, (std::array<int, 5>{480, 40, 120, 60, 200}));
    EXPECT_EQ(chartWidths, (std::array<int, 2>{480, 100}));

    EXPECT_EQ(CIniTreeViewDate().GetDateModeType(), 32803);

    int height = CIniSubWindow::kDefaultHeight;
    CIniSubWindow().ReadInt("height", height);
    EXPECT_EQ(height, 10);

    std::string fontName;
    // GetFont replaces an empty name and a size of 0 by its own defaults, so the caller need not
    // know them.
    int fontSize = 0;
    CIniMemoView().GetFont(fontName, fontSize);
    EXPECT_EQ(fontName, "ＭＳ　ゴシック");
    EXPECT_EQ(fontSize, 10);

    std::string lastPath;
    CIniDocument().GetString("Last Used Path", lastPath);
    EXPECT_EQ(lastPath, "");

    // Sections and keys appear in the order in which they were first read, so moving a read above
    // changes this text. FontName is absent because a missing string with a non-empty default is
    // not created, while Last Used Path has an empty default and is created empty.
    EXPECT_EQ(m_ini.Contents(), "[ChartMode]\n"
                                "ColumnNum=7\n"
                                "ChartMode=32816\n"
                                "schedule_color_edge=\n"
                                "[List]\n"
                                "ListColumnWidth-00=480\n"
                                "ListColumnWidth-01=40\n"
                                "ListColumnWidth-02=120\n"
                                "ListColumnWidth-03=60\n"
                                "ListColumnWidth-04=200\n"
                                "ChartColumnWidth-00=480\n"
                                "ChartColumnWidth-01=100\n"
                                "[TreeViewDate]\n"
                                "DateModeType=32803\n"
                                "[SubWindow]\n"
                                "height=10\n"
                                "[MemoView]\n"
                                "FontSize=10\n"
                                "[Document]\n"
                                "Last Used Path=\n");
}

// Each row first reads its key while it is missing, then stores the same colour and reads it
// again, so the default and the stored form are checked against one value.
TEST_F(IniSectionsTest, ChartColoursHaveTheirBuiltInDefaults) {
    struct Row {
        const char* key;
        COLORREF color;
        const char* stored;
    };
    const Row rows[] = {
        {"base_color1", 0x00ffffff, "00ffffff"},
        {"base_color2", 0x00efefef, "00efefef"},
        {"color_offtime", 0x00c0c0c0, "00c0c0c0"},
        {"color_satday", 0x00ffe6e6, "00ffe6e6"},
        {"color_sunday", 0x00c0c0ff, "00c0c0ff"},
        {"schedule_color_edge", 0x00ff0000, "00ff0000"},
        {"schedule_color_progress", 0x00ffc0c0, "00ffc0c0"},
        {"schedule_color_current", 0x0000ffff, "0000ffff"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        CIniChartMode chart;
        EXPECT_EQ(CIniChartMode::DefaultColor(row.key), row.color);
        EXPECT_EQ(chart.GetColor(row.key), row.color) << "a missing key gives the default";
        chart.SetColor(row.key, row.color);
        // Searched for rather than compared whole, since the file keeps the keys of the earlier
        // rows.
        EXPECT_NE(m_ini.Contents().find(std::string(row.key) + "=" + row.stored + "\n"),
                  std::string::npos);
        EXPECT_EQ(chart.GetColor(row.key), row.color);
    }
    // A key without a built-in colour gives 0, which is black, and not an error.
    EXPECT_EQ(CIniChartMode::DefaultColor("unknown"), 0u);
}

TEST_F(IniSectionsTest, ChartGetColorPrefersTheStoredColour) {
    m_ini.SetContents("[ChartMode]\nbase_color1=00123456\n");
    EXPECT_EQ(CIniChartMode().GetColor("base_color1"), 0x00123456u);
    // With the section off, the stored colour is passed over and the built-in white is returned.
    m_ini.SetContents("[ChartMode]\nEnable=No\nbase_color1=00123456\n");
    EXPECT_EQ(CIniChartMode().GetColor("base_color1"), 0x00ffffffu);
}

// The colour in the file wins if it can be read: 00abcdef survives a write-back of 00112233. A key
// that is missing, empty or not hexadecimal holds no choice to protect, so the earlier colour is
// written. A section that is off stays untouched.
TEST_F(IniSectionsTest, ChartWriteBackKeepsAColourStoredSinceTheRead) {
    struct Row {
        const char* name;
        const char* before;
        const char* after; // the key's line afterwards; null: the key stays absent
    };
    // The colour read earlier is 00112233 in every row.
    const Row rows[] = {
        {"unchanged", "[ChartMode]\nbase_color1=00112233\n", "base_color1=00112233\n"},
        {"picked since", "[ChartMode]\nbase_color1=00abcdef\n", "base_color1=00abcdef\n"},
        {"missing key", "[ChartMode]\nColumnNum=7\n", "base_color1=00112233\n"},
        {"no file", nullptr, "base_color1=00112233\n"},
        {"empty value", "[ChartMode]\nbase_color1=\n", "base_color1=00112233\n"},
        {"no colour", "[ChartMode]\nbase_color1=grey\n", "base_color1=00112233\n"},
        {"section switched off", "[ChartMode]\nEnable=No\n", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears what the previous row left, which the row without a file depends on; removing a
        // file that does not exist is no error.
        std::filesystem::remove(m_ini.Path());
        if (row.before)
            m_ini.SetContents(row.before);
        CIniChartMode().SetColorIfUnchanged("base_color1", 0x00112233);
        // For the row that expects no key, the search text ends in "=0" because the colour offered
        // would be stored starting with that digit.
        const std::string contents = m_ini.Contents();
        if (row.after)
            EXPECT_NE(contents.find(row.after), std::string::npos) << contents;
        else
            EXPECT_EQ(contents.find("base_color1=0"), std::string::npos) << contents;
    }
}

TEST_F(IniSectionsTest, ListKeysAreZeroPaddedAndRoundTrip) {
    // The element number is counted from 0 and padded to two digits, so element 1 is "-01" and
    // element 12 is "-12".
    EXPECT_EQ(CIniList::ElementKey("ChartColumnWidth", 1), "ChartColumnWidth-01");
    EXPECT_EQ(CIniList::ElementKey("ListColumnWidth", 12), "ListColumnWidth-12");

    // Negative and zero widths must survive as they are. The array loaded below starts with
    // different numbers, so an element that was not read would be noticed.
    const int saved[3] = {300, -1, 0};
    CIniList().SaveList("Widths", saved, 3);
    EXPECT_EQ(m_ini.Contents(), "[List]\nWidths-00=300\nWidths-01=-1\nWidths-02=0\n");
    int loaded[3] = {1, 2, 3};
    CIniList().LoadList("Widths", loaded, 3);
    EXPECT_EQ(std::vector<int>(loaded, loaded + 3), (std::vector<int>{300, -1, 0}));
}

// A count of 0 or less ends the call before any key is formed: no file is created and the last key
// stays empty.
TEST_F(IniSectionsTest, ListWithoutElementsDoesNothing) {
    int widths[1] = {5};
    CIniList list;
    list.LoadList("Widths", widths, 0);
    list.SaveList("Widths", widths, -1);
    EXPECT_FALSE(m_ini.Exists());
    EXPECT_EQ(list.GetLastKey(), "");
}

// The stored name is present but empty, so the default name is both returned and written into the
// file. The size of 12 differs from the default and stays as it was.
TEST_F(IniSectionsTest, MemoFontReplacesAnEmptyStoredNameAndRoundTrips) {
    m_ini.SetContents("[MemoView]\nFontName=\nFontSize=12\n");
    std::string name;
    int size = 0;
    CIniMemoView().GetFont(name, size);
    EXPECT_EQ(name, CIniMemoView::DefaultFontName());
    EXPECT_EQ(size, 12);
    // Written in CP932, as the file has always been.
    EXPECT_EQ(m_ini.Contents(), "[MemoView]\nFontName=\x82\x6c\x82\x72\x81\x40\x83\x53\x83\x56\x83\x62\x83\x4e"
                                "\nFontSize=12\n");

    CIniMemoView().SetFont(std::string("メイリオ"), 9);
    // Both variables are given values that differ from the stored ones, so the checks below fail
    // if GetFont keeps what the caller passed in.
    name = "kept only when nothing is stored";
    size = 14;
    CIniMemoView().GetFont(name, size);
    EXPECT_EQ(name, std::string("メイリオ"));
    EXPECT_EQ(size, 9);
}

// Constructing the object is what writes, so merely creating one discards a user's choice: mode=2
// goes back to 0 and path_0 becomes empty. Code that needs stored values must read them before it
// creates this object.
TEST_F(IniSectionsTest, HtmlActionConstructorWritesItsValuesEveryTime) {
    const std::string expected =
        "[HTMLAction]\n"
        "mode=0\n"
        "path_0=\n"
        "path_1=C:\\Program Files\\Fenrir & Co\\Sleipnir\\bin\\Sleipnir.exe\n"
        "path_2=C:\\Program Files\\Hidemaru\\Hidemaru.exe\n";
    { CIniHtmlAction action; }
    EXPECT_EQ(m_ini.Contents(), expected);

    m_ini.SetContents("[HTMLAction]\nmode=2\npath_0=/usr/bin/firefox\n");
    { CIniHtmlAction action; }
    EXPECT_EQ(m_ini.Contents(), expected) << "stored values are replaced";
}

TEST_F(IniSectionsTest, HtmlActionReadsAsAWebPageItemDoes) {
    CIniHtmlAction action;
    int mode = 0;
    action.GetInt("mode", mode);
    std::string program;
    // The mode number selects the path key, so mode must be read first; here mode 0 leads to
    // "path_0", whose value the constructor has just left empty.
    action.GetString(Format("%s_%d", "path", mode), program);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(program, "");
    EXPECT_EQ(action.GetLastKey(), "path_0");
    EXPECT_EQ(CIniHtmlAction::PathKey(2), "path_2");
}

TEST_F(IniSectionsTest, HtmlActionSwitchedOffWritesNothing) {
    m_ini.SetContents("[HTMLAction]\nEnable=No\nmode=2\n");
    // The switch also holds back the constructor's writes, so the file keeps mode=2; the read
    // below leaves the caller's 0 instead of taking that 2.
    CIniHtmlAction action;
    int mode = 0;
    action.GetInt("mode", mode);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(m_ini.Contents(), "[HTMLAction]\nEnable=No\nmode=2\n");
}

TEST_F(IniSectionsTest, TreeViewDateModeAndApplyToAll) {
    CIniTreeViewDate date;
    date.SetDateModeType(32805);
    // Read through a second object, so the value must have come from the file and not from the one
    // that set it.
    EXPECT_EQ(CIniTreeViewDate().GetDateModeType(), 32805);
    date.SetDateAllSame(1);
    EXPECT_EQ(m_ini.Contents(), "[TreeViewDate]\nDateModeType=32805\nDateALLSame=1\n");
}

// Only a stored text other than "Yes" turns notification off. An empty value counts as on, in
// contrast to the Enable key, where empty means off. With the section off, the stored No is not
// looked at and the default applies.
TEST_F(IniSectionsTest, ReminderNotificationIsOnUnlessStoredOtherwise) {
    struct Row {
        const char* name;
        const char* file;
        bool on;
    };
    const Row rows[] = {
        {"no file", nullptr, true},
        {"no key", "[Reminder]\n", true},
        {"stored on", "[Reminder]\nDesktopNotification=Yes\n", true},
        {"stored off", "[Reminder]\nDesktopNotification=No\n", false},
        // A switch is on only when it reads exactly "Yes".
        {"lower case", "[Reminder]\nDesktopNotification=yes\n", false},
        {"stored empty", "[Reminder]\nDesktopNotification=\n", true},
        {"section switched off", "[Reminder]\nEnable=No\nDesktopNotification=No\n", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs a clean start, above all the first, which expects no file.
        std::filesystem::remove(m_ini.Path());
        if (row.file)
            m_ini.SetContents(row.file);
        EXPECT_EQ(CIniReminder().IsDesktopNotificationOn(), row.on);
    }

    // Removed again because the last row left a file behind, and the checks below need to see
    // whether the read creates one.
    std::filesystem::remove(m_ini.Path());
    EXPECT_TRUE(CIniReminder().IsDesktopNotificationOn());
    EXPECT_FALSE(std::filesystem::exists(m_ini.Path())) << "the default is not written by a read";
    // Writing, in contrast to reading, does create the file and the section.
    CIniReminder().SetDesktopNotification(false);
    EXPECT_EQ(m_ini.Contents(), "[Reminder]\nDesktopNotification=No\n");
    EXPECT_FALSE(CIniReminder().IsDesktopNotificationOn());
    CIniReminder().SetDesktopNotification(true);
    EXPECT_EQ(m_ini.Contents(), "[Reminder]\nDesktopNotification=Yes\n");
}

// The keys are written top, bottom, left, right, while the structure holds left, top, right,
// bottom. So {0, 0, 640, 480} gives b=480 and r=640, and the order of the lines must not be taken
// for the order of the fields.
TEST_F(IniSectionsTest, WindowPlacementKeysInTheirOrder) {
    CIniRect rect{0, 0, 640, 480}; // left, top, right, bottom
    CIniPoint point{160, 120};
    CIniWindow window;
    window.LoadRect("MainWindowRect", rect);
    window.LoadPoint("MainWindowPos", point);
    EXPECT_EQ(rect, (CIniRect{0, 0, 640, 480}));
    EXPECT_EQ(point, (CIniPoint{160, 120}));
    EXPECT_EQ(m_ini.Contents(), "[Window]\n"
                                "MainWindowRect-t=0\n"
                                "MainWindowRect-b=480\n"
                                "MainWindowRect-l=0\n"
                                "MainWindowRect-r=640\n"
                                "MainWindowPos-x=160\n"
                                "MainWindowPos-y=120\n");

    // The left edge of -8 checks that negative coordinates are stored and read back with their
    // sign.
    window.SaveRect("MainWindowRect", CIniRect{-8, 20, 1000, 700});
    window.SavePoint("MainWindowPos", CIniPoint{-8, 20});
    // The defaults differ from the saved placement in every field, so a key that was not found
    // would show in the comparison.
    CIniRect loadedRect{0, 0, 640, 480};
    CIniPoint loadedPoint{160, 120};
    CIniWindow().LoadRect("MainWindowRect", loadedRect);
    CIniWindow().LoadPoint("MainWindowPos", loadedPoint);
    EXPECT_EQ(loadedRect, (CIniRect{-8, 20, 1000, 700}));
    EXPECT_EQ(loadedPoint, (CIniPoint{-8, 20}));
}

} // namespace
