#include "CReminderDlg.h"
#include "CTodoStatus.h"
#include "CommandIds.h"
#include "MirelViewTestFixture.h"
#include "TextUtil.h"

namespace {

// The item view with due TODOs: a reminder popup on a fake window whose
// timers the test ticks, with the clock fixed.
class ReminderTest : public MirelViewTest {
protected:
    void SetUp() override {
        MirelViewTest::SetUp();
        book = Add(CItemBase::kBook, "Book", -1);
    }

    // A TODO of the book whose start passed a minute ago (undefined state:
    // overdue).
    CItemTodo* AddDue(const std::string& name) {
        CItemTodo* todo = AddTodo(name, book->GetIndex());
        todo->SetSchedule(kNow - 60, kNow + 3600);
        return todo;
    }
    void Show() {
        Rebuild();
        doc.SetModifiedFlag(false);
    }

    CReminderDlg* Popup() const { return view->GetReminderDialog(); }
    CReminderWindowRecord& Window(size_t index = 0) { return *dialogs.reminderWindows.at(index); }
    void Press(UINT id) { Popup()->SendMessage(WM_COMMAND, id); }
    void Tick(UINT timer = CReminderDlg::kCountdownTimer) { Popup()->SendMessage(WM_TIMER, timer); }
    // Runs the close the popup posted, as the event loop would.
    void RunPostedClose() {
        ASSERT_GT(Window(dialogs.reminderWindows.size() - 1).closesPosted, 0);
        Popup()->SendMessage(WM_CLOSE);
    }
    void MinuteTick() { view->SendMessage(WM_TIMER, CMirelView::kReminderTimer); }
    static std::string Caption(int seconds) { return Format(Sjis("%d 秒後に自動消去").c_str(), seconds); }

    CItemBase* book = nullptr;
};

TEST_F(ReminderTest, ThreeDueItemsCountFourteenSecondsAndStepToTheLastWithNext) {
    AddDue("a");
    AddTodo("not due", book->GetIndex());
    AddDue("b");
    AddDue("c");
    Show();

    ASSERT_TRUE(Run(ID_REMINDER));
    ASSERT_NE(Popup(), nullptr);
    CReminderWindowRecord& window = Window();
    EXPECT_TRUE(window.shown);
    EXPECT_EQ(window.timers.at(CReminderDlg::kCountdownTimer), 0u) << "the first tick comes at once";
    Tick();
    EXPECT_EQ(window.caption, Caption(14));
    EXPECT_EQ(window.timers.at(CReminderDlg::kCountdownTimer), 1000u);
    EXPECT_EQ(window.texts[CReminderDlg::kCounter], "1 / 3");
    EXPECT_EQ(window.texts[CReminderDlg::kItemText], "a");
    EXPECT_EQ(window.texts[CReminderDlg::kNextButton], Sjis("次へ(&N)"));

    Press(CReminderDlg::kNextButton);
    EXPECT_EQ(window.texts[CReminderDlg::kCounter], "2 / 3");
    EXPECT_EQ(window.texts[CReminderDlg::kItemText], "b");
    Press(CReminderDlg::kNextButton);
    EXPECT_EQ(window.texts[CReminderDlg::kCounter], "3 / 3");
    EXPECT_EQ(window.texts[CReminderDlg::kItemText], "c");
    EXPECT_EQ(window.texts[CReminderDlg::kNextButton], Sjis("終了(&X)"));
    EXPECT_EQ(window.closesPosted, 0);

    Press(CReminderDlg::kNextButton);
    RunPostedClose();
    EXPECT_FALSE(window.open);
    EXPECT_EQ(Popup(), nullptr) << "the view forgets a closed popup";
    EXPECT_FALSE(doc.IsModified()) << "nothing was chosen, nothing changed";
}

TEST_F(ReminderTest, TheCountdownClosesTheSingleItemPopupAfterFiveSecondsUnlessClicked) {
    AddDue("a");
    Show();
    Run(ID_REMINDER);
    CReminderWindowRecord& window = Window();
    EXPECT_EQ(window.texts[CReminderDlg::kNextButton], Sjis("終了(&X)"))
        << "a single item's button finishes";
    for (int i = 0; i < 5; ++i)
        Tick();
    EXPECT_EQ(window.captions, (std::vector<std::string>{Caption(4), Caption(3), Caption(2),
                                                          Caption(1), Caption(0)}));
    EXPECT_FALSE(window.timers.contains(CReminderDlg::kCountdownTimer));
    RunPostedClose();
    EXPECT_EQ(Popup(), nullptr);

    // A second popup, clicked while it counts 2 seconds, stays open.
    AddDue("b");
    Run(ID_REMINDER);
    CReminderWindowRecord& second = Window(1);
    Tick();
    Tick();
    Tick();
    ASSERT_EQ(second.caption, Caption(2));
    Popup()->SendMessage(WM_LBUTTONDOWN);
    EXPECT_FALSE(second.timers.contains(CReminderDlg::kCountdownTimer)) << "the countdown froze";
    EXPECT_EQ(second.caption, Caption(2));
    EXPECT_EQ(second.closesPosted, 0);
    EXPECT_TRUE(second.open);
}

TEST_F(ReminderTest, NothingDueOpensNothing) {
    AddTodo("later", book->GetIndex());
    CItemTodo* done = AddDue("done");
    done->SetState(CTodoStatus::kDone);
    Show();
    EXPECT_TRUE(Run(ID_REMINDER));
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_TRUE(dialogs.reminderWindows.empty());
}

TEST_F(ReminderTest, ATodoThatBecomesOverdueIsRemindedOnTheNextMinuteTickOnce) {
    CItemTodo* todo = AddTodo("soon", book->GetIndex());
    todo->SetSchedule(kNow + 30, kNow + 3600);
    Show();
    MinuteTick();
    EXPECT_TRUE(dialogs.reminderWindows.empty()) << "not due yet";

    CScopedClock later(kNow + 60);
    MinuteTick();
    ASSERT_EQ(dialogs.reminderWindows.size(), 1u);
    EXPECT_EQ(Popup()->GetItems(), std::vector<CItemBase*>{todo});
    Popup()->SendMessage(WM_CLOSE);
    MinuteTick();
    MinuteTick();
    EXPECT_EQ(dialogs.reminderWindows.size(), 1u) << "reminded once per due time";

    // A new due time, already past, is reminded again.
    todo->SetSchedule(kNow + 40, kNow + 3600);
    MinuteTick();
    EXPECT_EQ(dialogs.reminderWindows.size(), 2u);
    EXPECT_EQ(std::count(view->commands.begin(), view->commands.end(), ID_REMINDER), 5)
        << "each tick runs the reminder command";
}

TEST_F(ReminderTest, ACheckWaitsWhileAPopupIsOpenAndThenShowsOnlyTheNewItems) {
    AddDue("a");
    Show();
    Run(ID_REMINDER);
    CItemTodo* b = AddDue("b");
    MinuteTick();
    EXPECT_EQ(dialogs.reminderWindows.size(), 1u) << "no second popup over the first";
    Popup()->SendMessage(WM_CLOSE);
    MinuteTick();
    ASSERT_EQ(dialogs.reminderWindows.size(), 2u);
    EXPECT_EQ(Popup()->GetItems(), std::vector<CItemBase*>{b});
}

TEST_F(ReminderTest, AWindowThatCannotBeMadeRemindsOfNothingYet) {
    AddDue("a");
    Show();
    dialogs.refuseReminderWindows = true;
    Run(ID_REMINDER);
    EXPECT_EQ(Popup(), nullptr);
    dialogs.refuseReminderWindows = false;
    MinuteTick();
    ASSERT_NE(Popup(), nullptr) << "the item was never shown, so it still is due for a reminder";
}

TEST_F(ReminderTest, PostponingByTwoDaysMovesStartAndDueWhenTheUserGoesOn) {
    CItemTodo* a = AddDue("a");
    CItemTodo* b = AddDue("b");
    Show();
    Run(ID_REMINDER);
    CReminderWindowRecord& window = Window();
    EXPECT_EQ(window.checkedRadio, CReminderDlg::kDoNothing);
    EXPECT_FALSE(window.enabled[CReminderDlg::kAmountCombo]);
    EXPECT_EQ(window.comboItems[CReminderDlg::kUnitCombo],
              (std::vector<std::string>{Sjis("時間"), Sjis("日"), Sjis("週"), Sjis("月"), Sjis("年")}));
    EXPECT_EQ(window.comboItems[CReminderDlg::kAmountCombo].size(), 99u);

    Press(CReminderDlg::kPostpone);
    EXPECT_EQ(window.checkedRadio, CReminderDlg::kPostpone);
    EXPECT_TRUE(window.enabled[CReminderDlg::kAmountCombo]);
    EXPECT_TRUE(window.enabled[CReminderDlg::kUnitCombo]);
    EXPECT_FALSE(window.enabled[CReminderDlg::kStateCombo]);
    EXPECT_FALSE(window.timers.contains(CReminderDlg::kCountdownTimer)) << "choosing stops the countdown";
    window.comboSelection[CReminderDlg::kAmountCombo] = 1; // "2"
    window.comboSelection[CReminderDlg::kUnitCombo] = 1;   // "日"
    EXPECT_FALSE(doc.IsModified()) << "nothing applies before the user goes on";

    Press(CReminderDlg::kNextButton);
    CTime start = 0;
    CTime end = 0;
    a->GetSchedule(start, end);
    EXPECT_EQ(start, kNow + 2 * 86400) << "counted from now: the start had passed";
    EXPECT_EQ(end, kNow + 3660 + 2 * 86400) << "the span keeps its length";
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(window.checkedRadio, CReminderDlg::kDoNothing) << "the next item starts with nothing chosen";
    EXPECT_FALSE(window.enabled[CReminderDlg::kAmountCombo]);

    // Closed without going on: the choice for b is dropped.
    Press(CReminderDlg::kPostpone);
    Popup()->SendMessage(WM_CLOSE);
    b->GetSchedule(start, end);
    EXPECT_EQ(start, kNow - 60);
}

TEST_F(ReminderTest, AStateChangeAppliesOnEnterAndShowsInTheRow) {
    CItemTodo* a = AddDue("a");
    Show();
    Run(ID_REMINDER);
    CReminderWindowRecord& window = Window();
    std::vector<std::string> states;
    CTodoStatus().GetStateTexts(states);
    EXPECT_EQ(window.comboItems[CReminderDlg::kStateCombo], states);

    Press(CReminderDlg::kChangeState);
    EXPECT_TRUE(window.enabled[CReminderDlg::kStateCombo]);
    window.comboSelection[CReminderDlg::kStateCombo] = CTodoStatus::kWorking;
    Press(IDOK);
    EXPECT_EQ(a->GetTodoState(), CTodoStatus::kWorking);
    EXPECT_EQ(Field(a, 1), states[CTodoStatus::kWorking]);
    EXPECT_TRUE(doc.IsModified());
    RunPostedClose();
    EXPECT_EQ(Popup(), nullptr);
}

TEST_F(ReminderTest, PostponingPastWhatAFileCanKeepIsRefused) {
    CItemTodo* a = AddDue("a");
    Show();
    Run(ID_REMINDER);
    Press(CReminderDlg::kPostpone);
    Window().comboSelection[CReminderDlg::kAmountCombo] = 98; // 99
    Window().comboSelection[CReminderDlg::kUnitCombo] = 4;    // years
    Press(IDOK);
    CTime start = 0;
    CTime end = 0;
    a->GetSchedule(start, end);
    EXPECT_EQ(start, kNow - 60);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{Sjis("その日時には延期できません")});
}

TEST_F(ReminderTest, EditOpensTheTodoPageAndShowsTheChange) {
    CItemTodo* a = AddDue("a");
    Show();
    Run(ID_REMINDER);
    dialogs.QueueProperties(true, [](CItemBase& item) { item.SetName("renamed"); });
    Press(CReminderDlg::kEditButton);
    EXPECT_EQ(dialogs.PropertyPages(), std::vector<int>{IItemDialogs::kTodoPage});
    EXPECT_FALSE(Window().timers.contains(CReminderDlg::kCountdownTimer));
    EXPECT_EQ(Field(a, 0), "renamed");
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(ReminderTest, ThePopupUnrollsAtTheBottomRightCornerAndReturnsTheFocus) {
    AddDue("a");
    Show();
    Run(ID_REMINDER);
    CReminderWindowRecord& window = Window();
    // The work area is 1280 x 1000 at the origin, the window 300 x 155.
    ASSERT_FALSE(window.moves.empty());
    EXPECT_EQ(window.moves.front(), (CRect{980, 845, 1280, 845})) << "placed before it shows";
    EXPECT_EQ(Popup()->GetTargetHeight(), 155);
    window.hasFocus = true;
    const int focusBefore = host.focusRequests;
    while (window.timers.contains(CReminderDlg::kSlideTimer) && window.moves.size() < 100)
        Tick(CReminderDlg::kSlideTimer);
    EXPECT_EQ(window.moves.size(), 17u) << "0, 10, ..., 150 and then the full 155";
    EXPECT_EQ(window.moves[1], (CRect{980, 845, 1280, 855}));
    EXPECT_EQ(window.moves.back(), (CRect{980, 845, 1280, 1000})) << "the last step lands on the full height";
    EXPECT_EQ(host.focusRequests - focusBefore, 16) << "each step hands the focus back";
}

TEST_F(ReminderTest, ReleasingTheItemsClosesThePopup) {
    AddDue("a");
    Show();
    Run(ID_REMINDER);
    CReminderWindowRecord& window = Window();
    doc.OnNewDocument();
    EXPECT_FALSE(window.open);
    EXPECT_EQ(Popup(), nullptr);
}

} // namespace
