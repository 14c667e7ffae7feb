/*
 * Checks frame logic that takes plain numbers and settings: mouse gestures, download progress and
 * the main window's place on the desktop. The gesture and progress tests run tables or single
 * calls and compare the results. The window tests first point the settings at a file in a fresh
 * temporary folder, because both reading and saving a placement go through the settings in force.
 */
#include "CMouseGesture.h"
#include "CScopedIniPath.h"
#include "CTempDir.h"
#include "CommandIds.h"
#include "DownloadProgress.h"
#include "TextUtil.h"
#include "WindowPlacement.h"

#include <gtest/gtest.h>

TEST(MouseGestureTest, DirectionsAreEighthsOfATurnClockwiseFromUp) {
    struct Row {
        int dx, dy, direction;
    };
    // Screen y grows downwards, so (0, -10) is up. Directions in between go to the nearest eighth:
    // (10, -3) lies about 17 degrees above right and stays 2. No movement at all counts as 4.
    const Row rows[] = {
        {0, -10, 0}, {10, -10, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4},
        {-10, 10, 5}, {-10, 0, 6}, {-10, -10, 7}, {0, 0, 4}, {10, -3, 2}, {-1, -10, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.dx) + "," + std::to_string(row.dy));
        EXPECT_EQ(CMouseGesture::Direction(row.dx, row.dy), row.direction);
    }
}

TEST(MouseGestureTest, GesturesRecordDirectionChangesAndChooseBackOrForward) {
    struct Row {
        const char* name;
        std::vector<std::pair<int, int>> moves; // absolute points, start at (100, 100)
        const char* status;
        unsigned command;
    };
    // The status lists the directions, starting from 0, then the number of moves. Going up repeats
    // the starting 0, so nothing is added and the command stays 0. A move to the press point has
    // direction 4, which is recorded and turns a later move right into back.
    const Row rows[] = {
        {"straight up records nothing", {{100, 90}, {100, 80}}, "0  : 2", 0},
        {"to the right goes forward", {{110, 100}, {130, 100}}, "0 2  : 2", ID_WEB_FORWARD},
        {"a move at the press point first goes back", {{100, 100}, {130, 100}}, "0 4 2  : 2", ID_WEB_BACK},
        {"left then up", {{80, 100}, {60, 60}}, "0 6 7  : 2", ID_WEB_BACK},
        {"no move at all", {}, "0  : 0", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CMouseGesture gesture(100, 100);
        for (auto [x, y] : row.moves)
            gesture.OnMove(x, y);
        EXPECT_EQ(gesture.OnRelease(), row.status);
        EXPECT_EQ(gesture.Command(), row.command);
    }
}

TEST(DownloadProgressTest, TextsRangeAndPosition) {
    CDownloadProgressView running = DescribeDownloadProgress(254, 1000);
    EXPECT_EQ(running.text, std::string("ダウンロード中(254/1000)"));
    EXPECT_EQ(running.rangeMax, 1000);
    EXPECT_EQ(running.position, 254);

    CDownloadProgressView finished = DescribeDownloadProgress(1000, 1000);
    EXPECT_EQ(finished.text, std::string("ダウンロード終了(1000/1000)"));
    EXPECT_EQ(finished.position, 0) << "the bar empties when everything arrived";

    CDownloadProgressView unknown = DescribeDownloadProgress(300, -1);
    EXPECT_EQ(unknown.text, std::string("ダウンロード中(300/-1)"));
}

TEST(WindowPlacementTest, FirstStartUsesTheDesktopThenTheStoredPlacement) {
    CTempDir dir;
    CScopedIniPath settings(dir.File("tolvar2.ini"));
    // Without a stored placement the window takes the middle half of the desktop: 1600 / 4 = 400
    // and 1000 / 4 = 250 are left free on each side.
    CRect first = InitialWindowRect(CRect{}, 1600, 1000);
    EXPECT_EQ(first, (CRect{400, 250, 1200, 750}));

    SaveWindowPlacement(CRect{10, 20, 610, 420});
    CRect again = InitialWindowRect(CRect{}, 1600, 1000);
    EXPECT_EQ(again, (CRect{10, 20, 610, 420}));
    const std::string written = ReadWholeFile(dir.File("tolvar2.ini"));
    EXPECT_NE(written.find("[Window]"), std::string::npos);
    EXPECT_NE(written.find("MainWindowRect"), std::string::npos);
}

TEST(WindowPlacementTest, ASwitchedOffSectionLeavesTheDefaults) {
    CTempDir dir;
    const std::string path = dir.WriteFile("tolvar2.ini", "[Window]\r\nEnable=No\r\nMainWindowPos-x=5\r\n");
    CScopedIniPath settings(path);
    // Enable=No shuts the section both ways: the stored 5 is not used, and saving leaves the file
    // byte for byte as it was.
    EXPECT_EQ(InitialWindowRect(CRect{}, 800, 600), (CRect{200, 150, 600, 450}));
    SaveWindowPlacement(CRect{1, 2, 3, 4});
    EXPECT_EQ(ReadWholeFile(path), "[Window]\r\nEnable=No\r\nMainWindowPos-x=5\r\n");
}
