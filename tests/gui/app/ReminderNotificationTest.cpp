// Reminders that come due while the window is out of sight also reach the
// desktop's notification service: the program on a session bus of the
// test's own with python-dbusmock's notification server, whose call log
// tells what the program sent and whose signals stand for the user's clicks.
#include "CIniReminder.h"
#include "CItemTodo.h"
#include "CNotificationBus.h"
#include "CReminderDlg.h"
#include "CScopedTimeZone.h"
#include "CTodoStatus.h"
#include "CommandIds.h"
#include "Messages.h"
#include "ProgramTestSupport.h"
#include "TimeUtil.h"

#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
using Kind = CNotificationBus::Kind;

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// 2030/01/01 09:00 in Tokyo; the tasks were due ten and five minutes ago.
constexpr CTime kNow = 1893456000;
constexpr CTime kStartDue = kNow - 600;
constexpr CTime kEndDue = kNow - 300;
constexpr CTime kSpan = 3600;
// How long the program and the server may take to answer: generous, for a
// loaded machine running the sanitizer build.
constexpr int kPatience = 30000;

class ReminderNotificationTest : public CProgramTest {
protected:
    // The program on a document of a book with these tasks (none due yet),
    // with the bus of `kind`.
    void StartOn(Kind kind, const std::vector<std::string>& tasks) {
        bus = std::make_unique<CNotificationBus>(kind);
        ASSERT_TRUE(bus->IsReady());
        std::vector<CSampleItem> items{{CItemBase::kBook, "Book", -1, {}, {}}};
        for (const std::string& name : tasks)
            items.push_back({CItemBase::kTodo, name, 0, {}, {}});
        Start("reminders.tdt", items);
    }
    CMirelView& View() { return MainView()->View(); }
    CItemTodo* Task(const std::string& name) {
        CItemBase* item = Item(name);
        EXPECT_NE(item, nullptr) << name;
        return item && item->GetType() == CItemBase::kTodo ? static_cast<CItemTodo*>(item) : nullptr;
    }
    // Not started yet, and its start has passed.
    static void MakeDue(CItemTodo& task) { ASSERT_TRUE(task.SetSchedule(kStartDue, kStartDue + kSpan)); }
    // A task of the document made by the program as the user adds one,
    // already due; it has no row.
    CItemTodo& NewDueTask(const std::string& name) {
        auto* task = static_cast<CItemTodo*>(View().NewItem(CItemBase::kTodo));
        EXPECT_NE(task, nullptr);
        task->SetName(name);
        MakeDue(*task);
        return *task;
    }
    // The check of the view's minute timer; it opens the popup.
    void Remind() {
        View().SendMessage(WM_TIMER, CMirelView::kReminderTimer);
        ASSERT_NE(View().GetReminderDialog(), nullptr) << "the popup opens";
        EXPECT_TRUE(View().GetReminderDialog()->WasShown());
    }
    void ClosePopup() {
        if (CReminderDlg* popup = View().GetReminderDialog())
            popup->DestroyWindow();
    }
    // The id the server gave the notification of the task named so: the
    // server numbers its notifications from 1.
    uint IdOf(const std::string& name) {
        const std::vector<CNotificationBus::CNotifyCall> calls = bus->NotifyCalls();
        for (size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].summary == QString::fromStdString(name))
                return static_cast<uint>(i + 1);
        }
        ADD_FAILURE() << "no notification of " << name;
        return 0;
    }
    // A reminder of a new task out of sight, and a click on its "完了にする":
    // once that task is done, whatever the server said before it has
    // reached the program.
    void RemindAndCompleteAnother(const std::string& name) {
        ClosePopup();
        frame->hide();
        CItemTodo& task = NewDueTask(name);
        Remind();
        const QString summary = QString::fromStdString(name);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const std::vector<CNotificationBus::CNotifyCall> calls = bus->NotifyCalls();
            return std::any_of(calls.begin(), calls.end(), [&](const auto& call) { return call.summary == summary; });
        }, kPatience));
        bus->EmitActionInvoked(IdOf(name), QStringLiteral("complete"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return task.GetTodoState() == CTodoStatus::kDone; }, kPatience));
    }

    CScopedTimeZone zone{"JST-9"};
    CScopedClock clock{kNow};
    std::unique_ptr<CNotificationBus> bus;
};

// ------------------------------------------------------------ what is sent

struct OutOfSightRow {
    const char* name;
    Kind kind;
    std::function<void(CMainFrame&)> putAway;
    bool buttons;
};

class NotificationOutOfSightTest : public ReminderNotificationTest,
                                   public ::testing::WithParamInterface<OutOfSightRow> {};

TEST_P(NotificationOutOfSightTest, SendsEachDueTaskWithItsNameAndDueTime) {
    const OutOfSightRow& row = GetParam();
    // Names that markup or a lossy conversion would change.
    const std::string started = "見積書 <草案> & \"確認\"";
    const std::string working = "Rapport für Ωmega — 報告";
    StartOn(row.kind, {started, working, "まだ先のタスク"});
    MakeDue(*Task(started));
    Task(working)->SetState(CTodoStatus::kWorking);
    ASSERT_TRUE(Task(working)->SetSchedule(kEndDue - kSpan, kEndDue));
    row.putAway(*frame);

    Remind();
    EXPECT_EQ(View().GetReminderDialog()->GetItemCount(), 2) << "the popup as ever";
    ASSERT_TRUE(bus->WaitForNotifyCalls(2));
    const std::vector<CNotificationBus::CNotifyCall> calls = bus->NotifyCalls();
    ASSERT_EQ(calls.size(), 2u);
    struct Expected {
        std::string summary;
        const char* body;
    };
    const Expected expected[] = {{started, "開始期限: 2030/01/01 08:50"},
                                 {working, "完了期限: 2030/01/01 08:55"}};
    const QStringList buttons =
        row.buttons ? QStringList{QStringLiteral("complete"), Text("完了にする"),
                                  QStringLiteral("postpone"), Text("1日延期する"),
                                  QStringLiteral("open"),     Text("開く"),
                                  QStringLiteral("default"),  Text("開く")}
                    : QStringList{};
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(expected[i].summary);
        EXPECT_EQ(calls[i].appName, QStringLiteral("Tolvar2"));
        EXPECT_EQ(calls[i].replacesId, 0u);
        EXPECT_EQ(calls[i].summary, QString::fromStdString(expected[i].summary));
        EXPECT_EQ(calls[i].body, Text(expected[i].body));
        EXPECT_EQ(calls[i].actions, buttons);
        EXPECT_EQ(calls[i].hints.value(QStringLiteral("desktop-entry")).toString(),
                  QStringLiteral("org.tolvar.Tolvar2"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    WindowStates, NotificationOutOfSightTest,
    ::testing::Values(
        OutOfSightRow{"Hidden", Kind::kServerWithActions, [](CMainFrame& frame) { frame.hide(); },
                      true},
        OutOfSightRow{"Minimised", Kind::kServerWithActions,
                      [](CMainFrame& frame) { frame.showMinimized(); }, true},
        // A service that shows no buttons gets none.
        OutOfSightRow{"HiddenWithoutButtons", Kind::kServer,
                      [](CMainFrame& frame) { frame.hide(); }, false}),
    [](const ::testing::TestParamInfo<OutOfSightRow>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ what is not sent

struct NotSentRow {
    const char* name;
    // Before the first reminder, and what makes the second one go out.
    std::function<void(CMainFrame&)> before;
    std::function<void(CMainFrame&)> after;
};

class NotificationNotSentTest : public ReminderNotificationTest,
                                public ::testing::WithParamInterface<NotSentRow> {};

TEST_P(NotificationNotSentTest, OnlyThePopupReminds) {
    const NotSentRow& row = GetParam();
    StartOn(Kind::kServerWithActions, {"一つ目", "二つ目"});
    row.before(*frame);
    MakeDue(*Task("一つ目"));
    Remind();
    ClosePopup();

    row.after(*frame);
    MakeDue(*Task("二つ目"));
    Remind();
    ASSERT_TRUE(bus->WaitForNotifyCalls(1));
    const std::vector<CNotificationBus::CNotifyCall> calls = bus->NotifyCalls();
    ASSERT_EQ(calls.size(), 1u) << "the first reminder sent nothing";
    EXPECT_EQ(calls[0].summary, Text("二つ目"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotificationNotSentTest,
    ::testing::Values(NotSentRow{"WindowInSight", [](CMainFrame&) {},
                                 [](CMainFrame& frame) { frame.hide(); }},
                      NotSentRow{"SettingOff",
                                 [](CMainFrame& frame) {
                                     CIniReminder().SetDesktopNotification(false);
                                     frame.hide();
                                 },
                                 [](CMainFrame&) { CIniReminder().SetDesktopNotification(true); }}),
    [](const ::testing::TestParamInfo<NotSentRow>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ the buttons

TEST_F(ReminderNotificationTest, EachButtonActsOnItsOwnTaskAsThePopupDoes) {
    const std::vector<std::string> names{"完了させる", "延期する", "開く", "本文をクリック"};
    std::vector<std::string> tasks = names;
    tasks.push_back("ほかのタスク");
    StartOn(Kind::kServerWithActions, tasks);
    for (const std::string& name : names)
        MakeDue(*Task(name));
    Select("ほかのタスク");
    frame->hide();
    Remind();
    ASSERT_TRUE(bus->WaitForNotifyCalls(names.size()));
    ClosePopup();

    const auto shownWithSelected = [this](const std::string& name) {
        return frame->isVisible() && !frame->isMinimized() &&
               MainView()->View().GetSelectedItem() == Item(name);
    };
    struct Row {
        const std::string& task;
        const char* action;
        std::function<void()> putAway;
        std::function<bool()> done;
    };
    const Row rows[] = {
        {names[0], "complete", [] {},
         [&] { return Task(names[0])->GetTodoState() == CTodoStatus::kDone; }},
        // Its start had passed: one day from now, the span's length kept.
        {names[1], "postpone", [] {},
         [&] {
             CTime start = 0;
             CTime end = 0;
             Task(names[1])->GetSchedule(start, end);
             return start == AddCalendarUnits(kNow, CalendarUnit::Days, 1) &&
                    end - start == kSpan && !Task(names[1])->IsOverdue();
         }},
        {names[2], "open", [this] { frame->hide(); }, [&] { return shownWithSelected(names[2]); }},
        {names[3], "default", [this] { frame->showMinimized(); },
         [&] { return shownWithSelected(names[3]); }},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.action);
        row.putAway();
        bus->EmitActionInvoked(IdOf(row.task), QString::fromLatin1(row.action));
        EXPECT_TRUE(QTest::qWaitFor(row.done, kPatience));
        for (size_t later = i + 1; later < std::size(rows); ++later) {
            CTime start = 0;
            CTime end = 0;
            Task(rows[later].task)->GetSchedule(start, end);
            EXPECT_EQ(Task(rows[later].task)->GetTodoState(), CTodoStatus::kUndefined) << rows[later].task;
            EXPECT_EQ(start, kStartDue) << rows[later].task;
        }
    }
    EXPECT_TRUE(Document().IsModified());
}

struct GoneRow;

class NotificationOfGoneTaskTest : public ReminderNotificationTest,
                                   public ::testing::WithParamInterface<GoneRow> {
public:
    using ReminderNotificationTest::Item;
    using ReminderNotificationTest::MakeDue;
    using ReminderNotificationTest::NewDueTask;
    using ReminderNotificationTest::Select;
    using ReminderNotificationTest::Task;
    CMainFrame& Frame() { return *frame; }
    CMirelApp& App() { return app; }
    CTempDir& Dir() { return dir; }
};

struct GoneRow {
    const char* name;
    // Takes the task away; gives back a task named like it that the
    // notification must leave alone.
    std::function<CItemTodo*(NotificationOfGoneTaskTest&)> takeAway;
};

TEST_P(NotificationOfGoneTaskTest, ItsButtonsDoNothingAndItLeavesTheDesktop) {
    StartOn(Kind::kServerWithActions, {"消えるタスク"});
    MakeDue(*Task("消えるタスク"));
    frame->hide();
    Remind();
    ASSERT_TRUE(bus->WaitForNotifyCalls(1));
    const uint id = IdOf("消えるタスク");

    CItemTodo* lookalike = GetParam().takeAway(*this);
    ASSERT_NE(lookalike, nullptr);
    for (const char* action : {"complete", "postpone", "open"})
        bus->EmitActionInvoked(id, QString::fromLatin1(action));
    RemindAndCompleteAnother("後のタスク");

    EXPECT_EQ(lookalike->GetTodoState(), CTodoStatus::kUndefined);
    CTime start = 0;
    CTime end = 0;
    lookalike->GetSchedule(start, end);
    EXPECT_EQ(start, kStartDue) << "not postponed";
    EXPECT_FALSE(frame->isVisible()) << "not opened";
    const std::vector<uint> closed = bus->CloseCalls();
    EXPECT_NE(std::find(closed.begin(), closed.end(), id), closed.end())
        << "the notification is taken off the desktop";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, NotificationOfGoneTaskTest,
    ::testing::Values(
        // The small-block pool hands the gone task's memory to the next item.
        GoneRow{"EmptiedFromTheTrash",
                [](NotificationOfGoneTaskTest& test) -> CItemTodo* {
                    test.Select("消えるタスク");
                    test.Frame().Router().ExecuteIfEnabled(ID_ITEM_DELETE);
                    test.Frame().Router().ExecuteIfEnabled(ID_TRASH_EMPTY);
                    if (test.Item("消えるタスク"))
                        return nullptr;
                    return &test.NewDueTask("消えるタスク");
                }},
        GoneRow{"NewDocument",
                [](NotificationOfGoneTaskTest& test) -> CItemTodo* {
                    test.App().GetDocument()->SetModifiedFlag(false);
                    test.App().OnFileNew();
                    return &test.NewDueTask("消えるタスク");
                }},
        // The same name, kind and registration time: only its identity is new.
        GoneRow{"OtherFileOpened",
                [](NotificationOfGoneTaskTest& test) -> CItemTodo* {
                    const std::string other = WriteSampleDocument(
                        test.Dir().File("other.tdt"),
                        {{CItemBase::kBook, "Book", -1, {}, {}},
                         {CItemBase::kTodo, "消えるタスク", 0, {}, {}}});
                    CMirelDoc& document = *test.App().GetDocument();
                    document.SetModifiedFlag(false);
                    if (!document.OnOpenDocument(other))
                        return nullptr;
                    document.UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
                    CItemTodo* task = test.Task("消えるタスク");
                    if (task)
                        NotificationOfGoneTaskTest::MakeDue(*task);
                    return task;
                }}),
    [](const ::testing::TestParamInfo<GoneRow>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ no service

class NotificationWithoutServiceTest : public ReminderNotificationTest,
                                       public ::testing::WithParamInterface<Kind> {};

TEST_P(NotificationWithoutServiceTest, NothingFailsAndThePopupStillReminds) {
    StartOn(GetParam(), {"一つ目", "二つ目"});
    frame->hide();
    MakeDue(*Task("一つ目"));
    Remind();
    EXPECT_EQ(View().GetReminderDialog()->GetItems(), std::vector<CItemBase*>{Item("一つ目")});
    // The popup's own action still reaches the task.
    View().GetReminderDialog()->SendMessage(WM_COMMAND, CReminderDlg::kChangeState);
    View().GetReminderDialog()->SendMessage(WM_COMMAND, IDOK);
    EXPECT_EQ(Task("一つ目")->GetTodoState(), CTodoStatus::kDone);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return !View().GetReminderDialog() || !View().GetReminderDialog()->IsWindowOpen();
    }, kPatience));

    // And the next reminder comes as ever.
    MakeDue(*Task("二つ目"));
    Remind();
    EXPECT_EQ(View().GetReminderDialog()->GetItems(), std::vector<CItemBase*>{Item("二つ目")});
}

INSTANTIATE_TEST_SUITE_P(Buses, NotificationWithoutServiceTest,
                         ::testing::Values(Kind::kBusOnly, Kind::kNoBus),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return std::string(info.param == Kind::kNoBus ? "NoBus" : "BusWithoutServer");
                         });
} // namespace
