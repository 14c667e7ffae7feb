#pragma once

#include <string>

// What the status bar shows for one download progress message: the text of
// the message pane and the progress control's range and position.
struct CDownloadProgressView {
    std::string text;
    int rangeMax = 0;
    int position = 0;
};

// "ダウンロード中(done/total)", or "ダウンロード終了(done/total)" with the bar
// emptied once everything announced has arrived.
[[nodiscard]] CDownloadProgressView DescribeDownloadProgress(int done, int total);
