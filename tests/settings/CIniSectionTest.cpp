/*
 * Checks the behaviour that the INI section classes have in common: the Enable switch, the typed
 * reads and writes, the last-key record and deleting the file. Most tests put exact text into a
 * temporary file, run one section object on it, then compare both the returned value and the whole
 * file, because a read may itself write. The concrete sections serve as samples of the shared
 * code, so the choice of class rarely matters. Values go in and out through one variable: it holds
 * the default before a read and the result after it.
 */
#include "CIniSection.h"

#include "CIniChartMode.h"
#include "CIniDocument.h"
#include "CIniList.h"
#include "CIniSubWindow.h"
#include "CIniWindow.h"
#include "CScriptedUIServices.h"
#include "CTempIniFile.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

// The section objects take no path; they find the file that m_ini sets up, so the fixture member
// has to exist before a test creates any of them.
class IniSectionTest : public ::testing::Test {
protected:
    CTempIniFile m_ini;
};

TEST_F(IniSectionTest, EnableKeyMustReadExactlyYes) {
    struct Row {
        const char* name;
        std::optional<std::string> stored; // nothing: no Enable key
        int expected;
    };
    // A missing key means on, but a key that is present and empty means off. The comparison is
    // case-sensitive and takes no other spelling of yes.
    const Row rows[] = {
        {"missing key", std::nullopt, 1},
        {"Yes", "Yes", 1},
        {"lower-case yes", "yes", 0},
        {"upper-case YES", "YES", 0},
        {"No", "No", 0},
        {"empty", "", 0},
        {"1", "1", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_ini.SetContents(row.stored ? "[Window]\nEnable=" + *row.stored + "\n" : "[Window]\n");
        EXPECT_EQ(CIniWindow().IsEnable(), row.expected);
    }
}

TEST_F(IniSectionTest, SwitchedOffSectionNeitherReadsNorWrites) {
    // The stored top is 50 and the rectangle below starts with top 2, so a read that ignored the
    // switch would show up as a changed rectangle.
    const std::string before = "[Window]\nEnable=No\nMainWindowRect-t=50\n";
    m_ini.SetContents(before);
    CIniWindow window;

    CIniRect rect{1, 2, 3, 4};
    window.LoadRect("MainWindowRect", rect);
    EXPECT_EQ(rect, (CIniRect{1, 2, 3, 4})) << "the stored top must not be used";
    int missing = 9;
    window.GetInt("missing", missing);
    EXPECT_EQ(missing, 9);
    window.SaveRect("MainWindowRect", CIniRect{10, 20, 30, 40});
    window.SetString("text", "value");
    window.SetColor("color", 0x123456);
    // The whole text is compared, so neither the three writes nor the default write-back of the
    // integer read may have left a key behind.
    EXPECT_EQ(m_ini.Contents(), before);
}

TEST_F(IniSectionTest, SwitchingOffOneSectionLeavesOthersAlone) {
    m_ini.SetContents("[Window]\nEnable=No\n");
    CIniDocument document;
    document.SetString("Last Used Path", "/a.tdt");
    EXPECT_EQ(m_ini.Contents(), "[Window]\nEnable=No\n[Document]\nLast Used Path=/a.tdt\n");
}

// SetEnable has to get past the switch that blocks other writes, otherwise a section that is off
// could not be turned on again. Only 1 is stored as Yes; the object still reports the number it
// was given, so 2 reads back as 2 from GetEnableFlag while the file says No.
TEST_F(IniSectionTest, SetEnableWritesYesOrNoEvenWhenSwitchedOff) {
    struct Row {
        int flag;
        const char* stored;
    };
    const Row rows[] = {{1, "Yes"}, {0, "No"}, {2, "No"}, {-1, "No"}};
    // Set once, before the loop: the first row must turn a section on that is off, and each later
    // row starts from what the row before it stored.
    m_ini.SetContents("[Window]\nEnable=No\n");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flag);
        CIniWindow window;
        window.SetEnable(row.flag);
        EXPECT_EQ(window.GetEnableFlag(), row.flag);
        EXPECT_EQ(m_ini.Contents(), std::string("[Window]\nEnable=") + row.stored + "\n");
    }
}

// The file is written whenever the result equals the default, whatever the reason. With default 7,
// "007" parses to 7 and is rewritten as "7", while " 0012 " parses to 12 and keeps its blanks and
// zeros.
TEST_F(IniSectionTest, ReadIntKeepsOtherNumbersAndWritesTheDefaultBack) {
    struct Row {
        const char* name;
        std::optional<std::string> stored; // nothing: no key
        int expected;
        std::string fileAfter; // the key's line
    };
    // Parsing stops at the first character that is no digit, so "12px" gives 12. A number that
    // does not fit an int is treated like text and gives the default. The smallest int is spelled
    // as a subtraction because 2147483648 itself does not fit an int.
    const Row rows[] = {
        {"missing key is created", std::nullopt, 7, "n=7"},
        {"other number is kept untouched", " 0012 ", 12, "n= 0012 "},
        {"negative number", "-3", -3, "n=-3"},
        {"default is rewritten", "007", 7, "n=7"},
        {"empty value becomes the default", "", 7, "n=7"},
        {"text that is no number becomes the default", "wide", 7, "n=7"},
        {"number followed by text", "12px", 12, "n=12px"},
        {"number too large becomes the default", "99999999999", 7, "n=7"},
        {"smallest int", "-2147483648", -2147483647 - 1, "n=-2147483648"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_ini.SetContents(row.stored ? "[ChartMode]\nn=" + *row.stored + "\n" : "[ChartMode]\n");
        CIniChartMode chart;
        int value = 7;
        chart.GetInt("n", value);
        EXPECT_EQ(value, row.expected);
        EXPECT_EQ(m_ini.Contents(), "[ChartMode]\n" + row.fileAfter + "\n");
    }
}

// A missing key yields the default as its text, and a write follows only if the resulting text is
// empty. So a missing key with default "def" stays missing, while a stored empty value is replaced
// by "def" in the file.
TEST_F(IniSectionTest, ReadStringWritesOnlyWhenTheTextIsEmpty) {
    struct Row {
        const char* name;
        std::optional<std::string> stored;
        std::string defaultValue;
        std::string expected;
        std::string fileAfter;
    };
    const Row rows[] = {
        {"missing key, empty default: created empty", std::nullopt, "", "", "[Document]\nk=\n"},
        {"missing key, non-empty default: not created", std::nullopt, "def", "def", "[Document]\n"},
        {"stored empty, non-empty default: default written", "", "def", "def",
         "[Document]\nk=def\n"},
        {"stored text wins", "text", "def", "text", "[Document]\nk=text\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_ini.SetContents(row.stored ? "[Document]\nk=" + *row.stored + "\n" : "[Document]\n");
        CIniDocument document;
        std::string value = row.defaultValue;
        document.GetString("k", value);
        EXPECT_EQ(value, row.expected);
        EXPECT_EQ(m_ini.Contents(), row.fileAfter);
    }
}

TEST_F(IniSectionTest, ReadCreatesTheMissingFileAndSection) {
    ASSERT_FALSE(m_ini.Exists());
    int size = 10;
    CIniSubWindow().ReadInt("height", size);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(m_ini.Contents(), "[SubWindow]\nheight=10\n");
}

TEST_F(IniSectionTest, LongStringsAreReadBackCutTo259Bytes) {
    CIniDocument document;
    // The path is 301 bytes long. Writing stores all of it; the limit applies to reading, which
    // returns the slash and the first 258 letters.
    const std::string path = "/" + std::string(300, 'p');
    document.SetString("Last Used Path", path);
    EXPECT_EQ(m_ini.Contents(), "[Document]\nLast Used Path=" + path + "\n");
    std::string value;
    document.GetString("Last Used Path", value);
    EXPECT_EQ(value, path.substr(0, 259));
}

// For 0x00ffe6e6 the low byte e6 is red, the next e6 is green and ff is blue. Small values are
// padded, so 0xab is stored as 000000ab.
TEST_F(IniSectionTest, ColoursAreEightLowerCaseHexDigitsWithRedInTheLowByte) {
    CIniChartMode chart;
    chart.SetColor("color_satday", 0x00ffe6e6);
    chart.SetColor("small", 0xab);
    EXPECT_EQ(m_ini.Contents(), "[ChartMode]\ncolor_satday=00ffe6e6\nsmall=000000ab\n");
    COLORREF color = 0;
    chart.GetColor("color_satday", color);
    EXPECT_EQ(color & 0xff, 0xe6u) << "red";
    EXPECT_EQ((color >> 8) & 0xff, 0xe6u) << "green";
    EXPECT_EQ((color >> 16) & 0xff, 0xffu) << "blue";
}

// Unlike an integer, a missing colour is written back as an empty value and not as its default, so
// the file never pins a default colour by being read. Digits past the eighth are ignored:
// 123456789 gives 0x12345678.
TEST_F(IniSectionTest, ColourReadsParseUpToEightHexDigits) {
    struct Row {
        const char* name;
        std::optional<std::string> stored;
        COLORREF expected;
        std::string fileAfter;
    };
    const COLORREF kDefault = 0x00c0c0c0;
    const Row rows[] = {
        {"missing key is written back empty", std::nullopt, kDefault, "[ChartMode]\nc=\n"},
        {"empty value stays empty", "", kDefault, "[ChartMode]\nc=\n"},
        {"eight digits", "00ffe6e6", 0x00ffe6e6, "[ChartMode]\nc=00ffe6e6\n"},
        {"upper-case digits", "00FFE6E6", 0x00ffe6e6, "[ChartMode]\nc=00FFE6E6\n"},
        {"fewer digits", "ff", 0xff, "[ChartMode]\nc=ff\n"},
        {"more than eight digits", "123456789", 0x12345678, "[ChartMode]\nc=123456789\n"},
        {"not hexadecimal", "grey", kDefault, "[ChartMode]\nc=grey\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_ini.SetContents(row.stored ? "[ChartMode]\nc=" + *row.stored + "\n" : "[ChartMode]\n");
        CIniChartMode chart;
        COLORREF color = kDefault;
        chart.GetColor("c", color);
        EXPECT_EQ(color, row.expected);
        EXPECT_EQ(m_ini.Contents(), row.fileAfter);
    }
}

TEST_F(IniSectionTest, RemembersTheLastKeyOfTheKeyedOperationsOnly) {
    CIniList list;
    EXPECT_EQ(list.GetLastKey(), "");
    int number = 1;
    std::string text;
    COLORREF color = 0;
    int widths[2] = {480, 100};

    list.GetInt("a", number);
    EXPECT_EQ(list.GetLastKey(), "a");
    list.SetInt("b", number);
    EXPECT_EQ(list.GetLastKey(), "b");
    list.GetString("c", text);
    EXPECT_EQ(list.GetLastKey(), "c");
    list.SetString("d", text);
    EXPECT_EQ(list.GetLastKey(), "d");
    list.GetColor("e", color);
    EXPECT_EQ(list.GetLastKey(), "e");
    list.SetColor("f", color);
    EXPECT_EQ(list.GetLastKey(), "f");
    list.LoadList("ChartColumnWidth", widths, 2);
    EXPECT_EQ(list.GetLastKey(), "ChartColumnWidth");
    list.SaveList("ListColumnWidth", widths, 2);
    EXPECT_EQ(list.GetLastKey(), "ListColumnWidth");
    // The forms that name the section themselves do not touch the last key, so it is still the one
    // from SaveList.
    list.ReadInt("List", "g", number);
    list.WriteString("List", "h", "x");
    EXPECT_EQ(list.GetLastKey(), "ListColumnWidth");

    CIniSubWindow subWindow;
    subWindow.GetInt("i", number);
    subWindow.ReadInt("height", number);
    subWindow.WriteInt("height", number);
    // ReadInt and WriteInt without a section name leave the record alone as well; only GetInt
    // moved it here.
    EXPECT_EQ(subWindow.GetLastKey(), "i");
}

TEST_F(IniSectionTest, SectionObjectsShareNothingButTheFile) {
    CIniDocument writer;
    // Both objects exist before the write, so the reader can only learn the new path by going back
    // to the file.
    CIniDocument reader;
    writer.SetString("Last Used Path", "/one.tdt");
    std::string value;
    reader.GetString("Last Used Path", value);
    EXPECT_EQ(value, "/one.tdt");

    m_ini.SetContents("[Document]\nLast Used Path=/two.tdt\n");
    reader.GetString("Last Used Path", value);
    EXPECT_EQ(value, "/two.tdt") << "nothing is cached";
}

TEST_F(IniSectionTest, DeleteIniFileRemovesTheFileSilently) {
    // Created before the deletion so that a message box raised by it is recorded here; an empty
    // list afterwards proves success is silent.
    CScriptedUIServices ui;
    CIniWindow().SaveRect("MainWindowRect", CIniRect{1, 2, 3, 4});
    ASSERT_TRUE(m_ini.Exists());
    CIniSection().DeleteIniFile();
    EXPECT_FALSE(m_ini.Exists());
    EXPECT_TRUE(ui.Messages().empty());

    int height = 10;
    CIniSubWindow().ReadInt("height", height);
    EXPECT_EQ(m_ini.Contents(), "[SubWindow]\nheight=10\n") << "the next read starts a new file";
}

TEST_F(IniSectionTest, DeleteIniFileReportsAFailure) {
    struct Row {
        const char* name;
        bool makeFolder; // a folder where the file should be cannot be unlinked
    };
    // A file that is already gone counts as a failure too. The folder row comes last because the
    // folder stays in place for any row after it.
    const Row rows[] = {{"no file", false}, {"cannot be removed", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.makeFolder)
            std::filesystem::create_directory(m_ini.Path());
        CScriptedUIServices ui;
        CIniSection().DeleteIniFile();
        // An ASSERT, because the next line indexes the first call and must not run when nothing
        // was shown.
        ASSERT_EQ(ui.Messages(), std::vector<std::string>{std::string("INIファイルの削除に失敗しした")});
        EXPECT_EQ(ui.Calls()[0].buttons, MessageBoxButtons::Ok);
    }
}

TEST(IniSectionWithoutFileTest, EmptyPathReadsDefaultsAndDeletesNothing) {
    // With an empty path there is no file at all: the section counts as on, reads keep the
    // caller's default, and deleting stays silent, whereas a named file that does not exist is
    // reported.
    CScopedIniPath noFile("");
    CScriptedUIServices ui;
    CIniChartMode chart;
    EXPECT_EQ(chart.IsEnable(), 1);
    int columns = 7;
    chart.GetInt("ColumnNum", columns);
    EXPECT_EQ(columns, 7);
    chart.DeleteIniFile();
    EXPECT_TRUE(ui.Messages().empty());
}

} // namespace
