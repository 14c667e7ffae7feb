/*
 * Builds the in-progress view first, then overrides its text and position when the two counts
 * match.
 */
#include "DownloadProgress.h"

#include "TextUtil.h"

// Equal counts mean finished, so 0 of 0 does too; 3 of 3 gives position 0, range 3.
CDownloadProgressView DescribeDownloadProgress(int done, int total) {
    CDownloadProgressView view;
    view.rangeMax = total;
    view.position = done;
    view.text = Format("ダウンロード中(%d/%d)", done, total);
    if (done == total) {
        view.text = Format("ダウンロード終了(%d/%d)", done, total);
        view.position = 0;
    }
    return view;
}
