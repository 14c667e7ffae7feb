/*
 * Checks where the settings file is placed: beside the executable, or in a per-user folder below
 * XDG_CONFIG_HOME or HOME. The rules are tried on literal paths and on temporary folders, with
 * scoped objects that set the environment variables or make a file step fail. Further tests follow
 * the path into CIniDocument and exchange the override that Get() answers with.
 */
#include "CIniFilePath.h"

#include "CIniDocument.h"
#include "CScopedFileStepFailure.h"
#include "CScopedIniPath.h"
#include "CTempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(IniFilePathTest, NamesTheFileBesideTheExecutable) {
    struct Row {
        const char* name;
        const char* executable;
        const char* expected;
    };
    const Row rows[] = {
        {"no extension", "/opt/tolvar/tolvar2", "/opt/tolvar/tolvar2.ini"},
        {"lower-case .exe", "/opt/tolvar/tolvar2.exe", "/opt/tolvar/tolvar2.ini"},
        {"upper-case .EXE", "/opt/tolvar/TOLVAR2.EXE", "/opt/tolvar/TOLVAR2.ini"},
        {"mixed-case .Exe", "/opt/tolvar/Tolvar2.Exe", "/opt/tolvar/Tolvar2.ini"},
        {".exe inside a folder name", "/opt/old.exe.d/tolvar2", "/opt/old.exe.d/tolvar2.ini"},
        {".exe not at the end", "/opt/tolvar/tolvar2.exe.bak", "/opt/tolvar/tolvar2.exe.bak.ini"},
        {"empty", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CIniFilePath::BesideExecutable(row.executable), row.expected);
    }
}

TEST(IniFilePathTest, PerUserFileFollowsXdgConfigHome) {
    CTempDir home;
    CScopedEnv homeVariable("HOME", home.Path().c_str());
    // HOME points into the temporary folder, so the fallback can be written out in full. Only an
    // absolute XDG_CONFIG_HOME replaces it.
    const std::string underHome = (home.Path() / ".config/Tolvar2/tolvar2.ini").string();
    struct Row {
        const char* name;
        const char* configHome; // null: unset
        std::string expected;
    };
    const Row rows[] = {
        {"absolute XDG_CONFIG_HOME", "/srv/config", "/srv/config/Tolvar2/tolvar2.ini"},
        {"unset", nullptr, underHome},
        {"empty", "", underHome},
        {"relative paths are ignored", "relative/config", underHome},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CScopedEnv configHome("XDG_CONFIG_HOME", row.configHome);
        EXPECT_EQ(CIniFilePath::PerUser(), row.expected);
    }
}

TEST(IniFilePathTest, UsesThePerUserFileWhenTheExecutablesFolderCannotBeWritten) {
    CTempDir folder;
    CScopedEnv configHome("XDG_CONFIG_HOME", folder.File("config").c_str());
    const std::string executable = folder.File("bin/tolvar2");
    fs::create_directories(folder.Path() / "bin");
    EXPECT_EQ(CIniFilePath::ForExecutable(executable), folder.File("bin/tolvar2.ini"));

    // A folder that does not exist counts as one that cannot be written.
    EXPECT_EQ(CIniFilePath::ForExecutable(folder.File("missing/tolvar2")),
              folder.File("config/Tolvar2/tolvar2.ini"));
    {
        // A folder only the administrator may write to; permissions do not stop root.
        CScopedFileStepFailure readOnly(FileStep::create, EACCES, folder.File("bin"));
        EXPECT_EQ(CIniFilePath::ForExecutable(executable),
                  folder.File("config/Tolvar2/tolvar2.ini"));
    }
    // The same call gives the first answer again once the failure is lifted, so the choice is made
    // at each call and not remembered.
    EXPECT_EQ(CIniFilePath::ForExecutable(executable), folder.File("bin/tolvar2.ini"));
}

TEST(IniFilePathTest, AnInstalledProgramUsesThePerUserFileEvenWhenItsFolderIsWritable) {
    CTempDir folder;
    CScopedEnv configHome("XDG_CONFIG_HOME", folder.File("config").c_str());
    fs::create_directories(folder.Path() / "bin");
    fs::create_directory_symlink(folder.Path() / "bin", folder.Path() / "link");
    const std::string executable = folder.File("bin/tolvar2");
    const std::string perUser = folder.File("config/Tolvar2/tolvar2.ini");
    const std::string beside = folder.File("bin/tolvar2.ini");

    // Five ways to name one folder: plain, with a trailing slash, through "..", and through a
    // symbolic link on either side. Comparing the path texts alone would miss four of them.
    EXPECT_EQ(CIniFilePath::ForExecutable(executable, folder.File("bin")), perUser);
    EXPECT_EQ(CIniFilePath::ForExecutable(executable, folder.File("bin") + "/"), perUser);
    EXPECT_EQ(CIniFilePath::ForExecutable(executable, folder.File("bin/../bin")), perUser);
    EXPECT_EQ(CIniFilePath::ForExecutable(executable, folder.File("link")), perUser);
    EXPECT_EQ(CIniFilePath::ForExecutable(folder.File("link/tolvar2"), folder.File("bin")), perUser);

    // No match: another folder, the parent of the program's folder, and an empty install folder. A
    // program in a subfolder of the install folder thus keeps its file beside itself.
    EXPECT_EQ(CIniFilePath::ForExecutable(executable, folder.File("other")), beside);
    EXPECT_EQ(CIniFilePath::ForExecutable(executable, folder.Path().string()), beside);
    EXPECT_EQ(CIniFilePath::ForExecutable(executable, ""), beside);
}

TEST(IniFilePathTest, TheInstalledFolderIsTheInstallPrefixProgramFolder) {
    // Root may write to the install folder (/usr/local/bin in a default
    // build), so only the rule keeps the settings out of it.
    const std::string installed = CIniFilePath::InstalledProgramFolder();
    ASSERT_TRUE(fs::path(installed).is_absolute()) << installed;
    EXPECT_EQ(fs::path(installed).filename(), "bin");
    CTempDir folder;
    CScopedEnv configHome("XDG_CONFIG_HOME", folder.File("config").c_str());
    // The call with one argument has to apply the built-in install folder by itself.
    EXPECT_EQ(CIniFilePath::ForExecutable(installed + "/tolvar2"),
              folder.File("config/Tolvar2/tolvar2.ini"));
}

TEST(IniFilePathTest, PerUserFolderIsCreatedByTheFirstWrite) {
    CTempDir folder;
    CScopedEnv configHome("XDG_CONFIG_HOME", folder.File("config").c_str());
    // Nothing in this test creates config or Tolvar2 below it; SetString has to make both folders
    // along with the file.
    CScopedIniPath path(CIniFilePath::PerUser());
    CIniDocument document;
    EXPECT_EQ(document.GetFilePath(), folder.File("config/Tolvar2/tolvar2.ini"));
    document.SetString("Last Used Path", "/home/user/todo.tdt");
    EXPECT_EQ(ReadWholeFile(folder.File("config/Tolvar2/tolvar2.ini")),
              "[Document]\nLast Used Path=/home/user/todo.tdt\n");
}

TEST(IniFilePathTest, WithoutOverrideTheFileSitsBesideThisProgram) {
    // The override is lifted for a single Get() and put back before any check can fail, so later
    // tests still find it.
    std::optional<std::string> previous = CIniFilePath::SetIniPathForTesting(std::nullopt);
    std::string path = CIniFilePath::Get();
    CIniFilePath::SetIniPathForTesting(previous);
    // Only the name is computed; nothing is read or written here.
    fs::path executable = fs::read_symlink("/proc/self/exe");
    // The right answer depends on where the test program lies, so the test asks whether that
    // folder can be written.
    if (access(executable.parent_path().c_str(), W_OK) == 0)
        EXPECT_EQ(path, executable.string() + ".ini");
    else
        EXPECT_EQ(path, CIniFilePath::PerUser());
}

TEST(IniFilePathTest, ScopedOverridesNestAndRestore) {
    const std::string outer = CIniFilePath::Get();
    {
        CScopedIniPath first("/tmp/first.ini");
        EXPECT_EQ(CIniFilePath::Get(), "/tmp/first.ini");
        {
            // An empty override is a value like any other: Get() returns it and does not fall back
            // to the computed path.
            CScopedIniPath second("");
            EXPECT_EQ(CIniFilePath::Get(), "");
            EXPECT_EQ(CIniDocument().GetFilePath(), "");
        }
        // The inner object restores the override it replaced, not the outermost path.
        EXPECT_EQ(CIniFilePath::Get(), "/tmp/first.ini");
    }
    EXPECT_EQ(CIniFilePath::Get(), outer);
}

} // namespace
