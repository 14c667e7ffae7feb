/*
 * Checks how a version such as 1.2(build 034) is read out of the folder names in a source path.
 * The first table varies the version folder itself, the second the folders around it. One path
 * also goes through VersionLine, which puts the words "Tolvar2 version" in front of the same text.
 */
#include "VersionText.h"

#include <gtest/gtest.h>

TEST(VersionTextTest, VersionComesFromTheSourceFolderName) {
    struct Row {
        const char* path;
        const char* version;
    };
    // The first two numbers lose their leading zeros while the build is shown with three digits,
    // so r1_0_5x gives 1.0(build 005). A part without digits becomes a dash.
    const Row rows[] = {
        {"/src/Tolvar2_r000_001_002src/Mirel.cpp", "0.1(build 002)"},
        {"/src/Tolvar2_r001_002_034/Mirel.cpp", "1.2(build 034)"},
        {"/src/Tolvar2_r1_0_5x/Mirel.cpp", "1.0(build 005)"},
        {"/src/tolvar2/Mirel.cpp", "-.-(build -)"},
        {"/src/Tolvar2_r3/Mirel.cpp", "3.-(build -)"},
        {"/src/Tolvar2_rx/Mirel.cpp", "-.-(build -)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(VersionFromSourcePath(row.path), row.version);
    }
    EXPECT_EQ(VersionLine("/a/Tolvar2_r000_001_002src/Mirel.cpp"), "Tolvar2 version 0.1(build 002)");
}

TEST(VersionTextTest, FoldersAboveTheVersionFolderDoNotCount) {
    struct Row {
        const char* name;
        const char* path;
        const char* version;
    };
    // The version folder nearest the file wins, and within one folder name the first match does:
    // r003_004_005-Tolvar2_r9 is 3.4, not 9.
    const Row rows[] = {
        {"checkout in a folder named like a version",
         "/home/u/Tolvar2_rework/Tolvar2_r002_000_001/Mirel", "2.0(build 001)"},
        {"checkout below an older version's folder",
         "/src/Tolvar2_r001_002_034/new/Tolvar2_r002_000_001/Mirel", "2.0(build 001)"},
        {"the key twice in one folder name", "/x/Tolvar2_rc/Tolvar2_r003_004_005-Tolvar2_r9/Mirel",
         "3.4(build 005)"},
        {"a version folder further up", "/home/u/Tolvar2_r1_2_3x/tolvar2/Mirel", "1.2(build 003)"},
        {"recorded without the checkout folder", "Tolvar2_r002_000_001/Mirel", "2.0(build 001)"},
        {"look-alike only", "/home/u/Tolvar2_rework/src/Mirel", "-.-(build -)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VersionFromSourcePath(row.path), row.version);
    }
}
