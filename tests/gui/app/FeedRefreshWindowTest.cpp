// Feeds refreshing in the running program: the transfers run off the
// window's thread, the status bar shows them with a cancel beside the
// progress bar, Esc and that button cancel, and what the user does
// meanwhile stays.
#include "CHttpTestServer.h"
#include "CDataArray.h"
#include "CFeedRefresher.h"
#include "CItemFactory.h"
#include "CItemTodo.h"
#include "FeedAutoRefresh.h"
#include "CMainFrame.h"
#include "CMirelApp.h"
#include "ProgramTestSupport.h"
#include "CMirelDoc.h"
#include "CMirelView.h"
#include "CMirelViewWidget.h"
#include "CProgressStatusBar.h"
#include "CScopedIniPath.h"
#include "CTempDir.h"
#include "CommandIds.h"
#include "TextUtil.h"

#include <QDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {
std::string Rss(const std::string& title, int items) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>"
                       "<title>" + title + "</title>";
    for (int i = 0; i < items; ++i) {
        text += "<item><title>" + title + " " + std::to_string(i) +
                "</title><link>http://example.com/" + title + "/" + std::to_string(i) +
                "</link><description>" + std::string(60, 'x') + "</description></item>";
    }
    return text + "</channel></rss>";
}

// A feed whose body arrives in pieces of 100 bytes every `pause`.
CHttpTestServer::CResponse SlowFeed(const std::string& title, int items,
                                    std::chrono::milliseconds pause) {
    CHttpTestServer::CResponse response;
    response.body = Rss(title, items);
    response.pieceBytes = 100;
    response.piecePause = pause;
    return response;
}

CHttpTestServer::CResponse Feed(const std::string& title, int items) {
    CHttpTestServer::CResponse response;
    response.body = Rss(title, items);
    return response;
}

class FeedRefreshWindowTest : public ::testing::Test {
protected:
    // Book[Task, slow (server A), fast (server A), other (server B by the
    // name "localhost", another host)].
    void Open() {
        const std::string other = "http://localhost:" + std::to_string(serverB.Port()) + "/other";
        const std::string path = WriteSampleDocument(
            dir.File("feeds.tdt"), {{CItemBase::kBook, "Book"},
                                    {CItemBase::kTodo, "Task", 0},
                                    {CItemBase::kRss, "slow", 0, "", serverA.Url("/slow")},
                                    {CItemBase::kRss, "fast", 0, "", serverA.Url("/fast")},
                                    {CItemBase::kRss, "other", 0, "", other}});
        frame = StartProgram(app, path, 900, 500);
        ASSERT_NE(frame, nullptr);
        View().SelectRow(Item("Task")->GetTreeItem());
    }
    void TearDown() override {
        if (app.GetDocument())
            app.GetDocument()->SetModifiedFlag(false);
    }

    CMirelView& View() { return qobject_cast<CMirelViewWidget*>(frame->GetMainView())->View(); }
    CItemBase* Item(const std::string& name) {
        CDataArray& items = *app.GetDocument()->GetItems();
        for (int i = 0; i < items.GetCount(); ++i) {
            if (items.GetItem(i)->GetName() == name)
                return items.GetItem(i);
        }
        return nullptr;
    }
    int ChildCount(const std::string& name) {
        CItemBase* item = Item(name);
        return item ? View().GetTreeCtrl().GetChildCount(item->GetTreeItem()) : -1;
    }
    QToolButton& CancelButton() { return frame->StatusBar().CancelButton(); }
    QString Message() { return frame->StatusBar().PaneText(0); }
    // Ctrl+R as the user types it.
    void PressRefreshAll() { QTest::keyClick(frame, Qt::Key_R, Qt::ControlModifier); }

    CTempDir dir;
    CScopedIniPath ini{dir.File("tolvar2.ini")};
    // The polite-refresh cache of this test only.
    CScopedEnv cacheHome{"XDG_CACHE_HOME", dir.Path().c_str()};
    CHttpTestServer serverA;
    CHttpTestServer serverB;
    CMirelApp app;
    CMainFrame* frame = nullptr;
};
} // namespace

TEST_F(FeedRefreshWindowTest, ASlowServerNeverHoldsTheWindowAndEscOrTheButtonCancels) {
    // About forty seconds of feed.
    auto slow = serverA.Serve("/slow", SlowFeed("Slow", 60, std::chrono::milliseconds(500)));
    auto fast = serverA.Serve("/fast", Feed("Fast", 2));
    auto other = serverB.Serve("/other", Feed("Other", 2));
    Open();
    EXPECT_FALSE(CancelButton().isVisible());

    for (const bool byButton : {false, true}) {
        SCOPED_TRACE(byButton ? "button" : "Esc");
        PressRefreshAll();
        // The key press came back with the slow feed still trickling in, so
        // the transfer runs off the window's thread.
        EXPECT_TRUE(app.GetDocument()->GetFeedRefresher().IsDownloading(Item("slow")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return CancelButton().isVisible(); }));

        // The window's own timers keep firing while the slow feed trickles in.
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(10);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 10; }));
        EXPECT_TRUE(app.GetDocument()->GetFeedRefresher().IsDownloading(Item("slow")));
        // Feeds counted: the other host's is back, the slow one still running.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return Message() == QString::fromUtf8("ダウンロード中(1/3)");
        })) << Message().toStdString();
        EXPECT_TRUE(app.GetDocument()->GetFeedRefresher().IsDownloading(Item("slow")));

        if (byButton)
            QTest::mouseClick(&CancelButton(), Qt::LeftButton);
        else
            QTest::keyClick(frame, Qt::Key_Escape);
        EXPECT_FALSE(CancelButton().isVisible());
        EXPECT_FALSE(app.GetDocument()->GetFeedRefresher().IsDownloading(Item("slow")));
        // The cancelled transfer's thread lets go before the message shows.
        app.Services().WaitForBackgroundWork();
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return Message() == QString::fromUtf8("ダウンロードを中止しました");
        })) << Message().toStdString();
        EXPECT_EQ(ChildCount("slow"), 0) << "a cancelled feed gets nothing";
    }
}

TEST_F(FeedRefreshWindowTest, HostsRefreshSideBySideAndEditsMadeMeanwhileStay) {
    auto slow = serverA.Serve("/slow", SlowFeed("Slow", 10, std::chrono::milliseconds(100)));
    auto fast = serverA.Serve("/fast", Feed("Fast", 3));
    auto other = serverB.Serve("/other", Feed("Other", 4));
    Open();

    PressRefreshAll();
    // The other host's feed arrives while the slow one is still running, and
    // the slow one's host is asked for nothing else meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ChildCount("Other") == 4; }, 5000));
    EXPECT_TRUE(app.GetDocument()->GetFeedRefresher().IsDownloading(Item("slow")));
    EXPECT_EQ(ChildCount("fast"), 0);
    EXPECT_EQ(View().GetSelectedItem(), Item("Task")) << "the selection stays";

    QDir().mkpath(QStringLiteral(TOLVAR_SCREENSHOT_DIR));
    EXPECT_TRUE(frame->grab().save(QStringLiteral(TOLVAR_SCREENSHOT_DIR "/feed_refresh.png")));

    // The user works on while the rest downloads.
    ASSERT_TRUE(frame->Router().Execute(ID_STATE_DONE));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !CancelButton().isVisible(); }, 10000));
    EXPECT_EQ(ChildCount("Slow"), 10);
    EXPECT_EQ(ChildCount("Fast"), 3);
    EXPECT_EQ(static_cast<CItemTodo*>(Item("Task"))->GetTodoState(), 2);
    EXPECT_EQ(Message(), QString::fromUtf8("フィード更新終了(新着17件)"));

    // All of it is in the saved file.
    const std::string saved = dir.File("saved.tdt");
    ASSERT_TRUE(app.GetDocument()->OnSaveDocument(saved));
    CMirelDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(saved));
    EXPECT_EQ(reopened.GetItems()->GetCount(), 5 + 17 + 1) << "items, entries and the trash";
}

TEST_F(FeedRefreshWindowTest, TheMinuteClockStrikesHoweverOftenTheViewsAreRemade) {
    auto slow = serverA.Serve("/slow", Feed("Slow", 1));
    auto fast = serverA.Serve("/fast", Feed("Fast", 2));
    auto other = serverB.Serve("/other", Feed("Other", 2));
    Open();
    SetAutoRefresh(*Item("fast"), CAutoRefresh{true, 5});
    app.SetMinuteInterval(std::chrono::milliseconds(200));
    const auto asked = [this] {
        const std::vector<CHttpTestServer::CRequest> requests = serverA.Requests();
        return std::any_of(requests.begin(), requests.end(),
                           [](const auto& request) { return request.target == "/fast"; });
    };
    // The user switches the view far more often than the clock strikes: a
    // clock remade with each view would never come round.
    bool chart = false;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            chart = !chart;
            QTest::keyClick(frame, chart ? Qt::Key_F8 : Qt::Key_F7);
            return asked();
        },
        5000))
        << "the due feed was refreshed";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.GetDocument()->GetFeedRefresher().IsBusy(); }));
}
