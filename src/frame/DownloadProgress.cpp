/*
 * Turns a pair of counts into status bar contents: 3 of 10 gives position 3, while 10 of 10 gives
 * 0.
 */
#include "DownloadProgress.h"

#include "TextUtil.h"

CDownloadProgressView DescribeDownloadProgress(int done, int total) {
    CDownloadProgressView view;
    view.rangeMax = total;
    view.position = done;
    view.text = Format(Sjis("ダウンロード中(%d/%d)").c_str(), done, total);
    if (done == total) {
        view.text = Format(Sjis("ダウンロード終了(%d/%d)").c_str(), done, total);
        view.position = 0;
    }
    return view;
}
