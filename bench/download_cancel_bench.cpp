// Feeds refreshing in the running program while their servers trickle:
// how long the refresh-all command holds the window, the longest gap
// between the window's timer ticks while the transfers run, and how long
// the cancel key takes until nothing runs any more. The transfers must run
// off the window's thread and end soon after the user cancels.
//
//   download_cancel_bench [FEEDS]

#include "BenchDir.h"
#include "BenchProgram.h"
#include "CFeedRefresher.h"
#include "CItemBase.h"
#include "CItemFactory.h"
#include "CMainFrame.h"
#include "CMirelApp.h"
#include "CMirelDoc.h"
#include "CScopedIniPath.h"
#include "CommandIds.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const int feeds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
    CBenchDir dir;
    CScopedIniPath ini(dir.File("tolvar2.ini"));

    // Every feed's answer comes a few bytes at a time, and never ends.
    httplib::Server server;
    server.Get(R"(/feed/(\d+))", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("application/rss+xml", [](std::size_t offset,
                                                                        httplib::DataSink& sink) {
            if (offset == 0) {
                const std::string head = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel>";
                sink.write(head.data(), head.size());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return sink.write("<!-- -->", 8);
        });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&server] { server.listen_after_bind(); });

    const std::string path = dir.File("feeds.tdt");
    {
        RegisterStoredClasses();
        CMirelDoc document;
        document.OnNewDocument();
        document.CreateItem(CItemBase::kBook)->SetName("Book");
        for (int i = 0; i < feeds; ++i) {
            CItemBase* feed = document.CreateItem(CItemBase::kRss);
            feed->SetName("feed " + std::to_string(i));
            // Two host names, so that two transfers run side by side.
            feed->SetReference("http://" + std::string(i % 2 ? "localhost" : "127.0.0.1") + ":" +
                               std::to_string(port) + "/feed/" + std::to_string(i));
            feed->SetParentIndex(0);
        }
        if (!document.OnSaveDocument(path))
            return 1;
    }

    CMirelApp app;
    CMainFrame* started = StartBenchProgram(app, path);
    if (!started)
        return 1;
    CMainFrame& frame = *started;
    CFeedRefresher& refresher = app.GetDocument()->GetFeedRefresher();

    QElapsedTimer held;
    held.start();
    frame.Router().ExecuteIfEnabled(ID_FEED_REFRESH_ALL);
    const qint64 command = held.elapsed();

    // The window's clock while the transfers run.
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longestGap = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.elapsed());
        sinceTick.restart();
    });
    ticks.start(10);
    QTest::qWait(1000);
    ticks.stop();
    const bool running = refresher.IsBusy();

    QElapsedTimer ending;
    ending.start();
    QTest::keyClick(&frame, Qt::Key_Escape);
    while (refresher.IsBusy() && ending.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 cancel = ending.elapsed();

    std::printf(
        "%d trickling feeds: refresh-all held the window %lld ms; longest gap between "
        "10 ms ticks while they ran %lld ms (running: %s); Esc to nothing running %lld ms\n",
        feeds, static_cast<long long>(command), static_cast<long long>(longestGap),
        running ? "yes" : "no", static_cast<long long>(cancel));
    app.GetDocument()->SetModifiedFlag(false);
    server.stop();
    serving.join();
    return refresher.IsBusy() ? 1 : 0;
}
