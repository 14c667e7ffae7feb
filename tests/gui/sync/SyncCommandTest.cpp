// The command 同期(&Y) and the automatic sync in the running program, with
// the password in a real secret service and a real CalDAV server (Radicale):
// when they start, what they ask for, what the status bar and its cancel
// show, and that a feed refresh beside a sync leaves each its cancel.
#include "CCalendarSyncRunner.h"
#include "CHttpTestServer.h"
#include "CIniCalendarSync.h"
#include "CProgressStatusBar.h"
#include "CRadicaleServer.h"
#include "CSecretServiceDaemon.h"
#include "CSecretStore.h"
#include "CSettingsDlg.h"
#include "CSettingsSyncPage.h"
#include "CSyncSettingsDraft.h"
#include "CalDavClient.h"
#include "CommandIds.h"
#include "DialogTestSupport.h"
#include "FrameTestSupport.h"
#include "ProgramTestSupport.h"

#include <QComboBox>
#include <QDialog>
#include <QTimer>
#include <QLineEdit>
#include <algorithm>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

namespace {
using namespace std::chrono_literals;
using Missing = CCalendarSyncRunner::Missing;

const char* const kSent = "同期終了(送信1件、受信0件、競合0件)";

// The program on a saved document with one task, its settings and sync
// state in the test's folder, the calendar on a Radicale of its own.
class SyncProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(radicale.Running());
        calendar = radicale.MakeCalendar("tasks");
        RegisterStoredClasses();
        path = WriteSampleDocument(dir.File("sync.tdt"),
                                   {{CItemBase::kBook, "Book"}, {CItemBase::kTodo, "買い物", 0}});
    }
    void TearDown() override {
        if (app.GetDocument())
            app.GetDocument()->SetModifiedFlag(false);
        (void)CSecretStore().Remove(calendar, CRadicaleServer::kUser);
    }
    void Start(const std::vector<CSampleItem>& extra = {}) {
        if (!extra.empty()) {
            std::vector<CSampleItem> items{{CItemBase::kBook, "Book"}, {CItemBase::kTodo, "買い物", 0}};
            items.insert(items.end(), extra.begin(), extra.end());
            path = WriteSampleDocument(dir.File("sync.tdt"), items);
        }
        frame = StartProgram(app, path, 900, 500);
        ASSERT_NE(frame, nullptr);
    }
    // The account as the settings page would leave it.
    void Configure(const std::string& url, bool password, bool automatic = false, int interval = 30) {
        ASSERT_TRUE(CIniCalendarSync().Write({url, CRadicaleServer::kUser, "", automatic, interval}));
        if (password)
            ASSERT_TRUE(CSecretStore().Write(url, CRadicaleServer::kUser, CRadicaleServer::kPassword).Ok());
        else
            (void)CSecretStore().Remove(url, CRadicaleServer::kUser);
    }
    CCalendarSyncRunner& Runner() { return frame->CalendarSync(); }
    [[nodiscard]] bool CommandEnabled() { return frame->Router().QueryState(ID_CALENDAR_SYNC).enabled; }
    void PressSync() { QTest::keyClick(frame, Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier); }
    CMirelDoc& Document() { return *app.GetDocument(); }
    // The tasks on the server.
    std::size_t ServerTasks() {
        CCalDavClient client(CRadicaleServer::kUser, CRadicaleServer::kPassword);
        const auto found = client.Discover(calendar);
        if (!found || found->empty())
            return 0;
        const auto objects = client.List(found->front());
        return objects ? objects->size() : 0;
    }

    CTempDir dir;
    CScopedIniPath ini{dir.File("tolvar2.ini")};
    CScopedEnv state{"XDG_STATE_HOME", dir.File("state").c_str()};
    CScopedEnv cacheHome{"XDG_CACHE_HOME", dir.Path().c_str()};
    CRadicaleServer radicale;
    std::string calendar;
    std::string path;
    CMirelApp app;
    CMainFrame* frame = nullptr;
};

// Dialogs answered and background work held by the test, so that a sync
// stays under way until the test lets it run.
class SyncCommandTest : public SyncProgramTest {
protected:
    void SetUp() override {
        SyncProgramTest::SetUp();
        ui.SetBackgroundDeferred(true);
    }
    // How many syncs started so far.
    [[nodiscard]] long Starts() const {
        const std::vector<std::string> texts = ui.StatusTexts();
        return std::count(texts.begin(), texts.end(), std::string("同期しています..."));
    }
    [[nodiscard]] std::string LastStatus() const {
        const std::vector<std::string> texts = ui.StatusTexts();
        return texts.empty() ? std::string() : texts.back();
    }

    CScriptedUIServices ui;
};

TEST_F(SyncCommandTest, TheCommandIsOffWhileASyncRunsAndTheStatusSaysHowItEnded) {
    Configure(calendar, true);
    Start();
    QAction* action = FindMenuCommand(*frame->menuBar(), ID_CALENDAR_SYNC);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QString::fromUtf8("同期(&Y)\tCtrl+Shift+Y"));
    EXPECT_TRUE(action->isEnabled());

    PressSync();
    ASSERT_TRUE(Document().IsCalendarSyncRunning());
    EXPECT_EQ(LastStatus(), "同期しています...");
    EXPECT_FALSE(CommandEnabled());
    action = FindMenuCommand(*frame->menuBar(), ID_CALENDAR_SYNC);
    EXPECT_FALSE(action->isEnabled());
    PressSync();
    EXPECT_EQ(Starts(), 1) << "no second sync beside the first";

    ui.RunPendingWork();
    EXPECT_FALSE(Document().IsCalendarSyncRunning());
    EXPECT_TRUE(CommandEnabled());
    EXPECT_EQ(LastStatus(), kSent);
    EXPECT_EQ(ServerTasks(), 1u);
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(SyncCommandTest, WhatTheCommandLacksItAsksForOnceAndThenSyncs) {
    const struct {
        const char* name;
        bool address;
        bool password;
        Missing asked;
        bool given; // the user stores the account when asked
    } rows[] = {
        {"no address", false, false, Missing::settings, true},
        {"no password", true, false, Missing::password, true},
        {"no address, and the user gives up", false, false, Missing::settings, false},
        {"no password, and the user gives up", true, false, Missing::password, false},
    };
    Start();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(dir.File("tolvar2.ini"));
        (void)CSecretStore().Remove(calendar, CRadicaleServer::kUser);
        if (row.address)
            Configure(calendar, row.password);
        std::vector<Missing> asked;
        Runner().SetSettingsOpener([&](Missing missing) {
            asked.push_back(missing);
            if (!row.given)
                return false;
            CSyncSettingsDraft draft;
            draft.values.url = calendar;
            draft.values.user = CRadicaleServer::kUser;
            draft.password = CRadicaleServer::kPassword;
            return !draft.Store();
        });
        ASSERT_TRUE(frame->Router().ExecuteIfEnabled(ID_CALENDAR_SYNC));
        EXPECT_EQ(asked, std::vector<Missing>{row.asked});
        EXPECT_EQ(Document().IsCalendarSyncRunning(), row.given);
        EXPECT_TRUE(ui.Messages().empty());
        ui.RunPendingWork();
        if (row.given)
            EXPECT_EQ(LastStatus().rfind("同期終了", 0), 0u) << LastStatus();
        EXPECT_TRUE(CommandEnabled());
    }
}

TEST_F(SyncCommandTest, WithoutAPasswordTheCommandOpensTheSyncPageAtItAndSyncsOnOk) {
    Configure(calendar, false);
    Start();
    bool asked = false;
    WhenModalShows<CSettingsDlg>([&](CSettingsDlg& dialog) {
        asked = true;
        EXPECT_EQ(dialog.CurrentPageIndex(), CSettingsDlg::kSyncPage);
        auto* page = qobject_cast<CSettingsSyncPage*>(dialog.CurrentPage());
        ASSERT_NE(page, nullptr);
        // The field the keyboard is in once the dialog is active.
        EXPECT_EQ(dialog.focusWidget(), page->PasswordEdit());
        EXPECT_EQ(page->UrlEdit()->text(), QString::fromStdString(calendar));
        TypeText(page->PasswordEdit(), QString::fromUtf8(CRadicaleServer::kPassword));
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    PressSync();
    EXPECT_TRUE(asked);
    ASSERT_TRUE(Document().IsCalendarSyncRunning());
    EXPECT_EQ(CSecretStore().Read(calendar, CRadicaleServer::kUser).password, CRadicaleServer::kPassword);
    ui.RunPendingWork();
    EXPECT_EQ(LastStatus(), kSent);
}

TEST_F(SyncCommandTest, TheSettingsOfferTheDocumentsFoldersToPickFrom) {
    Start({{CItemBase::kFolder, "仕事", -1}, {CItemBase::kFolder, "案件A", 2}, {CItemBase::kTodo, "見積", 3}});
    QStringList offered;
    WhenModalShows<CSettingsDlg>([&](CSettingsDlg& dialog) {
        dialog.OpenPage(CSettingsDlg::kSyncPage);
        auto* page = qobject_cast<CSettingsSyncPage*>(dialog.CurrentPage());
        ASSERT_NE(page, nullptr);
        for (int index = 0; index < page->FolderBox()->count(); ++index)
            offered << page->FolderBox()->itemText(index);
        EXPECT_TRUE(page->FolderEdit()->text().isEmpty()) << "nothing picked until the user does";
        page->FolderBox()->setCurrentIndex(1);
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(frame->Router().ExecuteIfEnabled(ID_SETTINGS));
    EXPECT_EQ(offered, (QStringList{QString::fromUtf8("仕事"), QString::fromUtf8("仕事 / 案件A")}));
    EXPECT_EQ(CIniCalendarSync().Read().folder, "仕事 / 案件A");
}

TEST_F(SyncCommandTest, AStoreThatDoesNotAnswerIsToldAndNothingStarts) {
    Configure(calendar, true);
    Start();
    Runner().SetSecretPatience(300ms);
    CSecretServiceDaemon::Shared().Pause(true);
    PressSync();
    CSecretServiceDaemon::Shared().Pause(false);
    EXPECT_FALSE(Document().IsCalendarSyncRunning());
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_NE(ui.Messages()[0].find("応答がありません"), std::string::npos) << ui.Messages()[0];
    EXPECT_TRUE(CommandEnabled()) << "the user may try again";
}

TEST_F(SyncCommandTest, TheAutomaticSyncRunsOnlyWhenSwitchedOnAndSetUpAndNeverAsks) {
    const struct {
        const char* name;
        bool address;
        bool automatic;
        bool password;
        int interval;
        bool timer;
        bool starts;
        const char* says; // the status line when it cannot start; empty: none
    } rows[] = {
        {"nothing set up", false, true, false, 30, false, false, ""},
        {"switched off", true, false, true, 30, false, false, ""},
        {"switched on", true, true, true, 7, true, true, ""},
        {"switched on, every day", true, true, true, 24 * 60, true, true, ""},
        {"switched on without a password", true, true, false, 30, true, false,
         "自動同期できません: パスワードが保存されていません"},
    };
    Start();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(dir.File("tolvar2.ini"));
        ui.ClearCalls();
        if (row.address)
            Configure(calendar, row.password, row.automatic, row.interval);
        else
            ASSERT_TRUE(CIniCalendarSync().Write({"", "", "", row.automatic, row.interval}));
        Runner().Reschedule();
        EXPECT_EQ(Runner().IntervalTimer().isActive(), row.timer);
        if (row.timer)
            EXPECT_EQ(Runner().IntervalTimer().intervalAsDuration(), std::chrono::minutes(row.interval));
        Runner().RunAutomatically();
        EXPECT_EQ(Document().IsCalendarSyncRunning(), row.starts);
        EXPECT_TRUE(ui.Messages().empty()) << "no dialog of its own";
        if (*row.says)
            EXPECT_EQ(LastStatus().rfind(row.says, 0), 0u) << LastStatus();
        else if (!row.starts)
            EXPECT_TRUE(ui.StatusTexts().empty());
        ui.RunPendingWork();
    }
}

TEST_F(SyncCommandTest, TheTimerStartsNoSyncBesideARunningOneAndStrikesOnItsOwn) {
    Configure(calendar, true, true, 5);
    Start();
    Runner().Reschedule();
    PressSync();
    ASSERT_TRUE(Document().IsCalendarSyncRunning());
    const std::size_t statuses = ui.StatusTexts().size();
    Runner().RunAutomatically();
    EXPECT_EQ(Starts(), 1);
    EXPECT_EQ(ui.StatusTexts().size(), statuses) << "nothing said either";
    ui.RunPendingWork();

    // Sooner than the settings say, to see it strike.
    Runner().IntervalTimer().start(20ms);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Document().IsCalendarSyncRunning(); }));
    ui.RunPendingWork();
    EXPECT_EQ(LastStatus().rfind("同期終了", 0), 0u) << LastStatus();
}

TEST_F(SyncCommandTest, AnAutomaticSyncDueUnderADialogWaitsForIt) {
    Configure(calendar, true, true, 30);
    Start();
    Runner().Reschedule();
    QDialog dialog(frame);
    bool due = false;
    QTimer::singleShot(0, &dialog, [&] {
        Runner().RunAutomatically();
        due = true;
        dialog.reject();
    });
    dialog.exec();
    ASSERT_TRUE(due);
    EXPECT_FALSE(Document().IsCalendarSyncRunning()) << "nothing started under the dialog";
    EXPECT_TRUE(Runner().StartTimer().isActive());
    EXPECT_EQ(Runner().StartTimer().intervalAsDuration(), CCalendarSyncRunner::kDialogDelay);
    Runner().RunAutomatically();
    EXPECT_TRUE(Document().IsCalendarSyncRunning()) << "without the dialog it goes";
    ui.RunPendingWork();
}

TEST_F(SyncCommandTest, TheFirstAutomaticSyncComesShortlyAfterTheStartWhenSwitchedOn) {
    for (const bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "on" : "off");
        Configure(calendar, true, automatic, 30);
        CMirelApp program;
        CScriptedUIServices services;
        services.SetBackgroundDeferred(true);
        CMainFrame* shown = StartProgram(program, path, 800, 400);
        ASSERT_NE(shown, nullptr);
        // The start-up's last steps wait for the window's first events.
        QCoreApplication::processEvents();
        EXPECT_EQ(shown->CalendarSync().StartTimer().isActive(), automatic);
        EXPECT_EQ(shown->CalendarSync().IntervalTimer().isActive(), automatic);
        if (automatic) {
            EXPECT_LE(shown->CalendarSync().StartTimer().intervalAsDuration(), std::chrono::minutes(1));
            shown->CalendarSync().StartTimer().start(0ms);
            EXPECT_TRUE(QTest::qWaitFor([&] { return program.GetDocument()->IsCalendarSyncRunning(); }));
            services.RunPendingWork();
        }
        EXPECT_TRUE(services.Messages().empty());
        program.GetDocument()->SetModifiedFlag(false);
    }
}

// The real services: the status bar, its progress and its cancel.
class SyncWindowTest : public SyncProgramTest {
protected:
    QToolButton& CancelButton() { return frame->StatusBar().CancelButton(); }
    QString Message() { return frame->StatusBar().PaneText(0); }
    [[nodiscard]] bool Busy() { return frame->StatusBar().Progress().maximum() == 0; }

    CHttpTestServer feeds;
    CHttpTestServer silent;
};

std::string Rss(int items) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel><title>News</title>";
    for (int i = 0; i < items; ++i)
        text += "<item><title>News " + std::to_string(i) + "</title><link>http://example.com/" +
                std::to_string(i) + "</link></item>";
    return text + "</channel></rss>";
}

TEST_F(SyncWindowTest, TheStatusBarShowsTheSyncAndItsEnd) {
    Configure(calendar, true);
    Start();
    EXPECT_FALSE(CancelButton().isVisible());
    PressSync();
    EXPECT_TRUE(CancelButton().isVisible());
    EXPECT_TRUE(Busy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Document().IsCalendarSyncRunning(); }, 30000));
    EXPECT_EQ(Message(), QString::fromUtf8(kSent));
    EXPECT_FALSE(CancelButton().isVisible());
    EXPECT_FALSE(Busy());
    EXPECT_EQ(ServerTasks(), 1u);
}

TEST_F(SyncWindowTest, AFeedRefreshEndingDuringASyncLeavesTheSyncsCancelAndTheCancelEndsTheSync) {
    CHttpTestServer::CResponse never;
    never.silent = true;
    auto dav = silent.Serve("/dav/", never);
    CHttpTestServer::CResponse feed;
    feed.body = Rss(2);
    auto news = feeds.Serve("/news", feed);
    Configure(silent.Url("/dav/"), true);
    Start({{CItemBase::kRss, "news", 0, "", feeds.Url("/news")}});

    PressSync();
    ASSERT_TRUE(Document().IsCalendarSyncRunning());
    QTest::keyClick(frame, Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Message() == QString::fromUtf8("フィード更新終了(新着2件)"); }))
        << Message().toStdString();
    EXPECT_TRUE(Document().IsCalendarSyncRunning());
    EXPECT_TRUE(CancelButton().isVisible()) << "the sync is still to be cancelled";
    EXPECT_TRUE(Busy());
    EXPECT_FALSE(CommandEnabled());

    QTest::mouseClick(&CancelButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Document().IsCalendarSyncRunning(); }, 30000));
    EXPECT_FALSE(CancelButton().isVisible());
    EXPECT_FALSE(Busy());
    EXPECT_FALSE(Message().isEmpty());
    EXPECT_NE(Message(), QString::fromUtf8("同期しています..."));
    EXPECT_TRUE(CommandEnabled());
}

TEST_F(SyncWindowTest, ASyncEndingDuringAFeedRefreshLeavesTheRefreshsCancel) {
    CHttpTestServer::CResponse slow;
    slow.body = Rss(40);
    slow.pieceBytes = 50;
    slow.piecePause = 200ms;
    auto news = feeds.Serve("/news", slow);
    Configure(calendar, true);
    Start({{CItemBase::kRss, "news", 0, "", feeds.Url("/news")}});

    QTest::keyClick(frame, Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return CancelButton().isVisible(); }));
    PressSync();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Document().IsCalendarSyncRunning(); }, 30000));
    EXPECT_EQ(Message(), QString::fromUtf8(kSent));
    ASSERT_TRUE(Document().GetFeedRefresher().IsBusy()) << "the feed outlasts the sync";
    EXPECT_TRUE(CancelButton().isVisible()) << "the refresh is still to be cancelled";
    EXPECT_FALSE(Busy());
    QTest::keyClick(frame, Qt::Key_Escape);
    EXPECT_FALSE(CancelButton().isVisible());
    app.Services().WaitForBackgroundWork();
}
} // namespace
