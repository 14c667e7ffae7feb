// The autostart entry: where it goes, that the desktop would start this
// executable in the tray from it, and that a folder it cannot be written to
// says so and leaves everything as it was.
#include "AutostartEntry.h"

#include "CScopedFileStepFailure.h"
#include "CScriptedUIServices.h"
#include "CTempDir.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace {
TEST(AutostartEntryTest, LivesInTheConfigFolderOfTheEnvironment) {
    CTempDir dir;
    {
        const CScopedEnv config("XDG_CONFIG_HOME", dir.File("config").c_str());
        EXPECT_EQ(CAutostartEntry().Path(), dir.File("config") + "/autostart/org.tolvar.Tolvar2.desktop");
    }
    // A relative XDG_CONFIG_HOME is not used; the path falls back to .config under HOME.
    const CScopedEnv relative("XDG_CONFIG_HOME", "relative/config");
    const CScopedEnv home("HOME", dir.Path().c_str());
    EXPECT_EQ(CAutostartEntry().Path(), dir.File(".config/autostart/org.tolvar.Tolvar2.desktop"));
}

TEST(AutostartEntryTest, WritingMakesTheFolderAndStartsThisExecutableInTheTray) {
    CTempDir dir;
    CScriptedUIServices ui;
    const CAutostartEntry entry(dir.File("config/autostart/org.tolvar.Tolvar2.desktop"));
    EXPECT_FALSE(entry.Exists());
    // The path holds characters that are special in Exec. In the file a quote or dollar sign gets
    // two backslashes, one for the quoted argument and one because the string value escapes
    // backslashes itself; a percent sign is doubled, as a single one starts a field code.
    ASSERT_TRUE(entry.Write("/opt/My \"Apps\"/$HOME/100%/tolvar2"));
    EXPECT_TRUE(entry.Exists());
    const std::string text = ReadWholeFile(entry.Path());
    // Quoted as the desktop entry format reads it back to the one path.
    EXPECT_NE(text.find("\nExec=\"/opt/My \\\\\"Apps\\\\\"/\\\\$HOME/100%%/tolvar2\" --tray\n"),
              std::string::npos)
        << text;
    // rfind from position 0 can match only at the start, so this tests the file's first two lines.
    EXPECT_EQ(text.rfind("[Desktop Entry]\nType=Application\n", 0), 0u);
    EXPECT_TRUE(ui.Messages().empty());

    ASSERT_TRUE(entry.Remove());
    EXPECT_FALSE(entry.Exists());
    EXPECT_TRUE(entry.Remove()) << "a missing entry counts as removed";
}

// Runs once with the folder missing and once with it there, since a failed write must neither
// leave a new folder behind nor take away an existing one.
TEST(AutostartEntryTest, AFolderThatCannotBeWrittenSaysSoAndChangesNothing) {
    const struct {
        const char* name;
        bool folderThere;
    } cases[] = {{"the folder is missing", false}, {"the folder is there", true}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        CTempDir dir;
        CScriptedUIServices ui;
        if (row.folderThere)
            std::filesystem::create_directories(dir.File("autostart"));
        const CAutostartEntry entry(dir.File("autostart/org.tolvar.Tolvar2.desktop"));
        {
            // The braces end the failure before the checks, so they see the real state of the
            // disk.
            const CScopedFileStepFailure denied(FileStep::create, EACCES);
            EXPECT_FALSE(entry.Write("/usr/bin/tolvar2"));
        }
        EXPECT_FALSE(entry.Exists());
        EXPECT_EQ(std::filesystem::exists(dir.File("autostart")), row.folderThere);
        ASSERT_EQ(ui.Messages().size(), 1u);
        EXPECT_NE(ui.Messages()[0].find("autostart"), std::string::npos) << ui.Messages()[0];
    }
}

TEST(AutostartEntryTest, AnEntryThatCannotBeRemovedSaysSoAndStays) {
    CTempDir dir;
    CScriptedUIServices ui;
    const CAutostartEntry entry(dir.File("org.tolvar.Tolvar2.desktop"));
    ASSERT_TRUE(entry.Write("/usr/bin/tolvar2"));
    // Set up after the write, which has to succeed, and aimed at this entry's path; it stays in
    // force to the end of the test.
    const CScopedFileStepFailure denied(FileStep::remove, EACCES, entry.Path());
    EXPECT_FALSE(entry.Remove());
    EXPECT_TRUE(entry.Exists());
    EXPECT_EQ(ui.Messages().size(), 1u);
}
} // namespace
