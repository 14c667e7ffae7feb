#pragma once

// The running program in a benchmark: started on a document, and let finish
// what a command left for later.

#include "CMainFrame.h"
#include "CMirelApp.h"
#include "CMirelDoc.h"

#include "TextUtil.h"

#include <QCoreApplication>
#include <QString>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

// Starts the program on the document at `path` and waits for its window
// and for the whole document (a large one is read while the window shows);
// null when it did not start or show.
inline CMainFrame* StartBenchProgram(CMirelApp& app, const std::string& path) {
    if (!app.InitInstance({QString::fromStdString(path)}))
        return nullptr;
    CMainFrame* frame = app.GetMainFrame();
    if (!QTest::qWaitForWindowExposed(frame))
        return nullptr;
    while (app.GetDocument()->IsLoading())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    // What the start-up left for the whole document (the reminder, feeds).
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return frame;
}

// Lets the program finish what the last command left for later, its undo
// step included: the step is recorded once the command's event is over, by
// way of a worker, and a command is not done before it. A run of memo
// typing waits for its end, not for the event's, so it is not waited for.
inline void SettleProgram(const CMirelDoc& document) {
    for (int i = 0; i < 3 || (document.IsUndoStepPending() && !document.IsTyping() && i < 100000);
         ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

inline double Milliseconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// "median / worst" of the times in milliseconds, each `width` wide; "-" for none.
inline std::string MedianAndWorst(std::vector<double> times, int width = 6) {
    if (times.empty())
        return "-";
    std::sort(times.begin(), times.end());
    return Format("%*.1f /%*.1f", width, times[times.size() / 2], width, times.back());
}
