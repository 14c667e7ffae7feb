#include "VersionText.h"

#include <gtest/gtest.h>

TEST(VersionTextTest, VersionComesFromTheSourceFolderName) {
    struct Row {
        const char* path;
        const char* version;
    };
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
