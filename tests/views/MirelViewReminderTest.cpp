#include "CItemFactory.h"
#include "CReminderDlg.h"
#include "CScopedTimeZone.h"
#include "CTempDir.h"
#include "CTodoStatus.h"
#include "CommandIds.h"
#include "MirelViewTestFixture.h"
#include "TextUtil.h"

#include <functional>

namespace {

// The item view with due TODOs: a reminder popup on a fake window whose
// timers the test ticks, with the clock fixed.
class ReminderTest : public MirelViewTest {
protected:
    void SetUp() override {
        // Undo and opening a file read items back.
        RegisterStoredClasses();
        MirelViewTest::SetUp();
        book = Add(CItemBase::kBook, "Book", -1);
    }

    // A TODO of the book whose start passed a minute ago (undefined state:
    // overdue).
    CItemTodo* AddDue(const std::string& name) {
        CItemTodo* todo = AddTodo(name, book->GetIndex());
        // The span is 3660 seconds, from a minute ago to an hour ahead. Tests that postpone such a
        // task expect the same length afterwards.
        todo->SetSchedule(kNow - 60, kNow + 3600);
        return todo;
    }
    void Show() {
        Rebuild();
        // Cleared after the items are in place, so a later modified mark can only come from what
        // the popup did.
        doc.SetModifiedFlag(false);
    }

    // Null once the popup has closed, so it is asked for anew each time and not kept across a
    // close.
    CReminderDlg* Popup() const { return view->GetReminderDialog(); }
    // Counts from the first popup of the test, not the latest one; a test that opens several must
    // pass the index. An index past the end throws.
    CReminderWindowRecord& Window(size_t index = 0) { return *dialogs.reminderWindows.at(index); }
    void Press(UINT id) { Popup()->SendMessage(WM_COMMAND, id); }
    void Tick(UINT timer = CReminderDlg::kCountdownTimer) { Popup()->SendMessage(WM_TIMER, timer); }
    // Runs the close the popup posted, as the event loop would.
    void RunPostedClose() {
        // A failed ASSERT leaves only this helper, not the test that called it. It looks at the
        // newest record, which belongs to the popup that the close is sent to.
        ASSERT_GT(Window(dialogs.reminderWindows.size() - 1).closesPosted, 0);
        Popup()->SendMessage(WM_CLOSE);
    }
    void MinuteTick() { view->SendMessage(WM_TIMER, CMirelView::kReminderTimer); }
    static std::string Caption(int seconds) { return Format("%d 秒後に自動消去", seconds); }

    // Chooses the action for the item shown and goes on, as the user does.
    void Postpone(int amount, CalendarUnit unit) {
        // Comes first because the amount and unit lists are disabled until this action is chosen.
        Press(CReminderDlg::kPostpone);
        // The amounts start at 1, so the index is one less: two days means index 1.
        Window(dialogs.reminderWindows.size() - 1).comboSelection[CReminderDlg::kAmountCombo] =
            amount - 1;
        // The enum value is used directly as the list index, so the order of CalendarUnit must
        // match the order of the texts: hours, days, weeks, months, years.
        Window(dialogs.reminderWindows.size() - 1).comboSelection[CReminderDlg::kUnitCombo] =
            static_cast<int>(unit);
        Press(CReminderDlg::kNextButton);
    }
    // Every item the popup still holds is one of the document, the one it
    // showed under that name, never another item on a freed address.
    void ExpectHeldItemsAreTheShownOnes(const std::vector<std::string>& shownNames) {
        const std::vector<CItemBase*>& held = Popup()->GetItems();
        ASSERT_EQ(held.size(), shownNames.size());
        for (size_t i = 0; i < held.size(); ++i) {
            // An item that has left the document leaves a null entry behind, so the other entries
            // keep their places and still line up with the names.
            if (!held[i])
                continue;
            EXPECT_GE(doc.GetItems()->IndexOf(held[i]), 0) << "entry " << i;
            // The name is read only when the pointer was found among the document's items. A
            // pointer to a freed item is thus reported as a failure and never followed.
            EXPECT_EQ(doc.GetItems()->IndexOf(held[i]) >= 0 ? std::string(held[i]->GetName()) : "",
                      shownNames[i]);
        }
    }

    // The reminders' dates are local dates; the test binary may run outside ctest.
    CScopedTimeZone zone{"JST-9"};
    CItemBase* book = nullptr;
};

TEST_F(ReminderTest, ThreeDueItemsCountFourteenSecondsAndStepToTheLastWithNext) {
    AddDue("a");
    // Has no schedule and stands between two due tasks; the counter below must still say three and
    // step from "a" to "b".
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
    // The first tick switches the timer from firing at once to once a second. Three items start
    // from 15 seconds, so the first caption already says 14.
    EXPECT_EQ(window.timers.at(CReminderDlg::kCountdownTimer), 1000u);
    EXPECT_EQ(window.texts[CReminderDlg::kCounter], "1 / 3");
    EXPECT_EQ(window.texts[CReminderDlg::kItemText], "a");
    EXPECT_EQ(window.texts[CReminderDlg::kNextButton], "次へ(&N)");

    Press(CReminderDlg::kNextButton);
    EXPECT_EQ(window.texts[CReminderDlg::kCounter], "2 / 3");
    EXPECT_EQ(window.texts[CReminderDlg::kItemText], "b");
    Press(CReminderDlg::kNextButton);
    EXPECT_EQ(window.texts[CReminderDlg::kCounter], "3 / 3");
    EXPECT_EQ(window.texts[CReminderDlg::kItemText], "c");
    EXPECT_EQ(window.texts[CReminderDlg::kNextButton], "終了(&X)");
    EXPECT_EQ(window.closesPosted, 0);

    // On the last item the button posts a close and doesn't close the window itself, which is why
    // the close is delivered by hand before the window counts as gone.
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
    EXPECT_EQ(window.texts[CReminderDlg::kNextButton], "終了(&X)")
        << "a single item's button finishes";
    // A single item gets five seconds: the captions run 4, 3, 2, 1, 0, and at 0 the timer stops
    // and the close is posted.
    for (int i = 0; i < 5; ++i)
        Tick();
    EXPECT_EQ(window.captions, (std::vector<std::string>{Caption(4), Caption(3), Caption(2),
                                                          Caption(1), Caption(0)}));
    EXPECT_FALSE(window.timers.contains(CReminderDlg::kCountdownTimer));
    RunPostedClose();
    EXPECT_EQ(Popup(), nullptr);

    // A second popup, clicked while it counts 2 seconds, stays open.
    AddDue("b");
    // "a" is still overdue but was reminded of already, so the new popup holds "b" alone. Three
    // ticks therefore show 4, 3 and 2.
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
    // Its start has passed like that of any due task, but a finished task is not reminded of.
    done->SetState(CTodoStatus::kDone);
    Show();
    // The command counts as handled even when there is nothing to show.
    EXPECT_TRUE(Run(ID_REMINDER));
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_TRUE(dialogs.reminderWindows.empty());
}

TEST_F(ReminderTest, ATodoThatBecomesOverdueIsRemindedOnTheNextMinuteTickOnce) {
    CItemTodo* todo = AddTodo("soon", book->GetIndex());
    // Starts 30 seconds ahead: not due at kNow, due at the tick made 60 seconds later.
    todo->SetSchedule(kNow + 30, kNow + 3600);
    Show();
    MinuteTick();
    EXPECT_TRUE(dialogs.reminderWindows.empty()) << "not due yet";

    // Moves the clock on for the rest of the test, so the later due time at kNow + 40 has passed
    // as well.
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
    // Five minute ticks were sent, and only two of them opened a popup.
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
    // "a" was shown by the first popup and "b" never was, so only "b" is left. The tick that found
    // the popup open must not have marked "b" as reminded.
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
    // Items may be logged as reminded only once a window exists; if they were logged before that,
    // this tick would find nothing left to show.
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
              (std::vector<std::string>{"時間", "日", "週", "月", "年"}));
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

    // Going on to the next item is what applies the choice made for the current one.
    Press(CReminderDlg::kNextButton);
    CTime start = 0;
    CTime end = 0;
    a->GetSchedule(start, end);
    // The old start was a minute ago, and adding two days to it would give kNow - 60 + 172800. The
    // expected value counts from the present, and the end follows 3660 seconds after it.
    EXPECT_EQ(start, kNow + 2 * 86400) << "counted from now: the start had passed";
    EXPECT_EQ(end, kNow + 3660 + 2 * 86400) << "the span keeps its length";
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(window.checkedRadio, CReminderDlg::kDoNothing) << "the next item starts with nothing chosen";
    EXPECT_FALSE(window.enabled[CReminderDlg::kAmountCombo]);

    // Closed without going on: the choice for b is dropped.
    Press(CReminderDlg::kPostpone);
    // Closing applies nothing, so "b" keeps its start although postponing was selected for it.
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
    // The list must offer the state texts in the order of their values, because the state constant
    // serves below as the index both in the list and in `states`.
    EXPECT_EQ(window.comboItems[CReminderDlg::kStateCombo], states);

    Press(CReminderDlg::kChangeState);
    EXPECT_TRUE(window.enabled[CReminderDlg::kStateCombo]);
    window.comboSelection[CReminderDlg::kStateCombo] = CTodoStatus::kWorking;
    // Enter does what the button for going on does: it applies the choice and, with a single item,
    // posts the close.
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
    // The new date can't be stored, so the choice is refused as a whole: start, end and modified
    // mark stay as they were, and the user gets one message.
    Press(IDOK);
    CTime start = 0;
    CTime end = 0;
    a->GetSchedule(start, end);
    EXPECT_EQ(start, kNow - 60);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"その日時には延期できません"});
}

TEST_F(ReminderTest, EditOpensTheTodoPageAndShowsTheChange) {
    CItemTodo* a = AddDue("a");
    Show();
    Run(ID_REMINDER);
    // Queued before the button is pressed, because the property dialog runs to its end inside that
    // one message.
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
    // Left is 1280 - 300 = 980 and top is 1000 - 155 = 845. The bottom equals the top at first, so
    // the window starts with no height and grows downwards.
    EXPECT_EQ(window.moves.front(), (CRect{980, 845, 1280, 845})) << "placed before it shows";
    EXPECT_EQ(Popup()->GetTargetHeight(), 155);
    // Makes the window hold the focus, so that each slide step has something to hand back.
    window.hasFocus = true;
    const int focusBefore = host.focusRequests;
    // The limit of 100 moves ends the loop even if the slide timer is never stopped.
    while (window.timers.contains(CReminderDlg::kSlideTimer) && window.moves.size() < 100)
        Tick(CReminderDlg::kSlideTimer);
    EXPECT_EQ(window.moves.size(), 17u) << "0, 10, ..., 150 and then the full 155";
    EXPECT_EQ(window.moves[1], (CRect{980, 845, 1280, 855}));
    EXPECT_EQ(window.moves.back(), (CRect{980, 845, 1280, 1000})) << "the last step lands on the full height";
    // One less than the 17 moves: the first only places the window and comes before the count
    // starts.
    EXPECT_EQ(host.focusRequests - focusBefore, 16) << "each step hands the focus back";
}

TEST_F(ReminderTest, ReleasingTheItemsClosesThePopup) {
    AddDue("a");
    Show();
    Run(ID_REMINDER);
    CReminderWindowRecord& window = Window();
    // Releasing the items closes the popup at once, without a posted close, so that it holds no
    // pointer to a freed item.
    doc.OnNewDocument();
    EXPECT_FALSE(window.open);
    EXPECT_EQ(Popup(), nullptr);
}

// Every way an item can leave the document while the popup shows it, each
// followed by a new TODO made in the freed memory, and then each action the
// popup offers: nothing lands on the new TODO, and an item that only moved
// is still the one acted on.
TEST_F(ReminderTest, AnItemThatLeavesWhileShownIsNeverConfusedWithANewOne) {
    struct Leave {
        const char* name;
        std::function<void(CItemTodo*)> leave;
        bool itemStays; // the shown item is still the same object afterwards
        // False where all items are replaced at once, by an undo, a new document or an opened one.
        // Deleting a single item only empties its entry, and the popup stays.
        bool popupStays;
    };
    CTempDir files;
    const Leave leaves[] = {
        {"deleted and the trash emptied",
         [this](CItemTodo* shown) {
             Select(shown);
             Run(ID_ITEM_DELETE);
             // Emptying the trash asks first, so the answer must be waiting before the command
             // runs.
             ui.QueueMessageBoxAnswer(DialogResult::Yes);
             Run(ID_TRASH_EMPTY);
         },
         false, true},
        {"undone",
         [this](CItemTodo* shown) {
             // Changed behind the views' back, so announced as a change
             // kept whole: its undo reads every item anew.
             doc.BeginWholeChange();
             shown->SetName("renamed");
             // Closes the change begun above, so that the undo has a step to take back.
             doc.RecordUndoStep();
             ASSERT_TRUE(doc.Undo());
         },
         false, false},
        {"cut and pasted below another folder",
         [this](CItemTodo* shown) {
             // The paste needs a target that doesn't hold the item yet. The move must keep the
             // object itself, which is why the popup can go on with it.
             CItemBase* folder = Add(CItemBase::kFolder, "folder", -1);
             Rebuild();
             Select(shown);
             Run(ID_EDIT_CUT);
             Select(folder);
             Run(ID_EDIT_PASTE);
         },
         true, true},
        {"a new document", [this](CItemTodo*) { doc.OnNewDocument(); }, false, false},
        {"another document opened",
         [this, &files](CItemTodo*) {
             // The same content is saved and read back, so the names are equal and only the
             // objects differ. Matching by name alone would not notice the change.
             const std::string path = files.File("other.tdt");
             ASSERT_TRUE(doc.OnSaveDocument(path));
             ASSERT_TRUE(doc.OnOpenDocument(path));
         },
         false, false},
    };
    enum class Action { changeState, postpone, edit };
    for (const Leave& row : leaves) {
        // Every way of leaving is tried with a popup of its own for each action, since an action
        // changes the item or closes the popup.
        for (const Action action : {Action::changeState, Action::postpone, Action::edit}) {
            SCOPED_TRACE(std::string(row.name) + ", action " +
                         std::to_string(static_cast<int>(action)));
            doc.OnNewDocument();
            book = Add(CItemBase::kBook, "Book", -1);
            CItemTodo* shown = AddDue("shown");
            // A trash already there: making one rebuilds the whole document.
            // A new document keeps the trash it had; a second one would
            // leave which of them is the trash to chance.
            if (!doc.GetTrash())
                Add(CItemBase::kTrash, "", -1);
            Show();
            doc.EnableUndo(true);
            ASSERT_TRUE(Run(ID_REMINDER));
            ASSERT_NE(Popup(), nullptr);

            row.leave(shown);
            // Looked up again because an undo or a reopened file has replaced the old book, and
            // the member would point to a freed item. After a new document there is none, and one
            // is added.
            book = Named("Book");
            if (!book)
                book = Add(CItemBase::kBook, "Book", -1);
            CItemTodo* fresh = AddDue("fresh");
            // Moved ten minutes ahead, so the new task isn't due itself. Its start, name and state
            // are the marks that show whether an action has hit it by mistake.
            fresh->SetSchedule(kNow + 600, kNow + 1200);
            Rebuild();
            const bool open = Popup() && Popup()->IsWindowOpen();
            EXPECT_EQ(open, row.popupStays) << "a popup closes when the whole document goes";
            // With the popup closed there is no button left to press, so the round ends after the
            // check that it should be closed.
            if (!open)
                continue;
            ExpectHeldItemsAreTheShownOnes({"shown"});

            // Taken before the action, since earlier rounds have left their own calls in the list.
            const size_t dialogsBefore = dialogs.Calls().size();
            switch (action) {
            case Action::changeState:
                Press(CReminderDlg::kChangeState);
                // The records of earlier rounds stay in the list, so the newest one has to be
                // chosen; the default index would write into the first round's window.
                Window(dialogs.reminderWindows.size() - 1)
                    .comboSelection[CReminderDlg::kStateCombo] = CTodoStatus::kDone;
                Press(CReminderDlg::kNextButton);
                break;
            case Action::postpone:
                Postpone(1, CalendarUnit::Days);
                break;
            case Action::edit:
                // The edit appends to the name, so a wrongly edited new task would read "fresh
                // edited".
                dialogs.QueueProperties(true, [](CItemBase& item) {
                    item.SetName(std::string(item.GetName()) + " edited");
                });
                Press(CReminderDlg::kEditButton);
                break;
            }
            CTime start = 0;
            CTime end = 0;
            fresh->GetSchedule(start, end);
            EXPECT_EQ(fresh->GetTodoState(), CTodoStatus::kUndefined);
            EXPECT_EQ(start, kNow + 600);
            EXPECT_EQ(fresh->GetName(), "fresh");
            if (!row.itemStays) {
                // For an item that is gone the edit button must open nothing, and the other
                // actions must raise no dialog either.
                EXPECT_EQ(dialogs.Calls().size(), dialogsBefore) << "no dialog for a gone item";
                continue;
            }
            // The item only moved: it is still the one the action is for.
            shown->GetSchedule(start, end);
            switch (action) {
            case Action::changeState:
                EXPECT_EQ(shown->GetTodoState(), CTodoStatus::kDone);
                break;
            case Action::postpone:
                // The start had passed, so one day counts from now: kNow + 86400.
                EXPECT_EQ(start, kNow + 86400);
                break;
            case Action::edit:
                EXPECT_EQ(shown->GetName(), "shown edited");
                break;
            }
        }
    }
}

TEST_F(ReminderTest, TheReminderLogForgetsAGoneItemAndKeepsOneAnUndoBringsBack) {
    CItemTodo* a = AddDue("a");
    Add(CItemBase::kTrash, "", -1);
    Show();
    Run(ID_REMINDER);
    Popup()->SendMessage(WM_CLOSE);

    // Gone for good: a new task at the same due time, likely on the same
    // address, is a new reminder.
    Select(a);
    Run(ID_ITEM_DELETE);
    ui.QueueMessageBoxAnswer(DialogResult::Yes);
    Run(ID_TRASH_EMPTY);
    // Has the same due time as the deleted task and may get its address, so a log entry left
    // behind by "a" would wrongly silence it.
    CItemTodo* b = AddDue("b");
    Rebuild();
    MinuteTick();
    ASSERT_EQ(dialogs.reminderWindows.size(), 2u);
    EXPECT_EQ(Popup()->GetItems(), std::vector<CItemBase*>{b});
    Popup()->SendMessage(WM_CLOSE);

    // An undo makes every item anew; b was shown at its due time already.
    // The task is added behind the views' back, as a change kept whole.
    doc.EnableUndo(true);
    // Called before the task is added and matched by RecordUndoStep after it. The undo then
    // replaces the whole document and not just the one item.
    doc.BeginWholeChange();
    AddTodo("other", book->GetIndex());
    Rebuild();
    doc.RecordUndoStep();
    ASSERT_TRUE(doc.Undo());
    // "b" is a new object at the same due time. The log has to follow it across the undo; going by
    // the old pointer would remind the user a second time.
    MinuteTick();
    EXPECT_EQ(dialogs.reminderWindows.size(), 2u) << "b is not shown a second time";
}

TEST_F(ReminderTest, APopupHeldBackByAModalDialogCountsDownAndRemindsOnlyOnceShown) {
    AddDue("a");
    Show();
    dialogs.holdBackReminderWindows = true;
    Run(ID_REMINDER);
    ASSERT_NE(Popup(), nullptr);
    EXPECT_FALSE(Popup()->WasShown());
    // The countdown starts when the popup is shown, not when it is made; otherwise it could run
    // out behind the dialog and count as seen.
    EXPECT_TRUE(Window().timers.empty()) << "nothing counts down unseen";
    MinuteTick();
    EXPECT_EQ(dialogs.reminderWindows.size(), 1u) << "the waiting popup is the one popup";

    // Closed before anyone could see it: a is still due for a reminder.
    Popup()->DestroyWindow();
    MinuteTick();
    ASSERT_EQ(dialogs.reminderWindows.size(), 2u);
    CReminderWindowRecord& second = Window(1);
    ASSERT_TRUE(second.becomeUsable);
    // Plays the moment the modal dialog goes away: the popup shows itself, starts its countdown
    // and from then on counts as a reminder given.
    second.becomeUsable();
    EXPECT_TRUE(Popup()->WasShown());
    EXPECT_EQ(second.timers.at(CReminderDlg::kCountdownTimer), 0u);
    Popup()->SendMessage(WM_CLOSE);
    MinuteTick();
    EXPECT_EQ(dialogs.reminderWindows.size(), 2u) << "shown once usable: reminded";
}

// Postponing from the popup: the span keeps its length in seconds, the
// task is not overdue afterwards, and a minute later nothing comes back.
TEST_F(ReminderTest, APostponedTaskKeepsItsSpanAndIsNoLongerOverdue) {
    struct Row {
        const char* name;
        const char* zone;
        int state;
        std::tm start, end, now; // local; a zero year means no date
        int amount;
        CalendarUnit unit;
        std::tm expectedStart, expectedEnd;
    };
    // The fields hold the plain year and a month from 1 to 12, unlike what the C library expects
    // in a tm. They are only a container for MakeLocalTime and must not be passed to mktime.
    const auto at = [](int year, int month, int day, int hour, int minute = 0) {
        std::tm fields{};
        fields.tm_year = year;
        fields.tm_mon = month;
        fields.tm_mday = day;
        fields.tm_hour = hour;
        fields.tm_min = minute;
        return fields;
    };
    const std::tm none{};
    const char* tokyo = "JST-9";
    // Summer time starts on the last Sunday of March and ends on the last Sunday of October, which
    // in 2026 are 29 March and 25 October. The two rows for this zone postpone across or span
    // these nights.
    const char* berlin = "CET-1CEST,M3.5.0,M10.5.0/3";
    // In the first row one month after 30 January falls on 28 February at 18:01, and the old span
    // of 15 hours then ends at 9:01 on 1 March. In the winter time row 22:00 to 06:00 lasts nine
    // hours because one hour repeats, so a start at 23:00 a week later ends at 08:00. For a task
    // in progress the deadline is what moves, to two hours from now, and the start follows 24
    // hours before it.
    const Row rows[] = {
        {"a month from the 30th of January ends after it starts", tokyo, CTodoStatus::kUndefined,
         at(2026, 1, 30, 18), at(2026, 1, 31, 9), at(2026, 1, 30, 18, 1), 1, CalendarUnit::Months,
         at(2026, 2, 28, 18, 1), at(2026, 3, 1, 9, 1)},
        {"a year from the 29th of February", tokyo, CTodoStatus::kUndefined, at(2028, 2, 29, 9),
         at(2028, 2, 29, 17), at(2028, 2, 29, 9, 30), 1, CalendarUnit::Years,
         at(2029, 2, 28, 9, 30), at(2029, 2, 28, 17, 30)},
        {"three days overdue, one day from now", tokyo, CTodoStatus::kUndefined, at(2026, 5, 1, 9),
         at(2026, 5, 1, 12), at(2026, 5, 4, 10), 1, CalendarUnit::Days, at(2026, 5, 5, 10),
         at(2026, 5, 5, 13)},
        {"in progress: the end is the deadline", tokyo, CTodoStatus::kWorking, at(2026, 5, 1, 9),
         at(2026, 5, 2, 9), at(2026, 5, 3, 8), 2, CalendarUnit::Hours, at(2026, 5, 2, 10),
         at(2026, 5, 3, 10)},
        {"a day across the change to summer time keeps the clock", berlin, CTodoStatus::kUndefined,
         at(2026, 3, 28, 9), at(2026, 3, 28, 17), at(2026, 3, 28, 9, 10), 1, CalendarUnit::Days,
         at(2026, 3, 29, 9, 10), at(2026, 3, 29, 17, 10)},
        {"a span across the change to winter time keeps its seconds", berlin,
         CTodoStatus::kUndefined, at(2026, 10, 24, 22), at(2026, 10, 25, 6), at(2026, 10, 24, 23),
         1, CalendarUnit::Weeks, at(2026, 10, 31, 23), at(2026, 11, 1, 8)},
        {"an unset end stays unset", tokyo, CTodoStatus::kUndefined, at(2026, 5, 1, 9), none,
         at(2026, 5, 1, 10), 1, CalendarUnit::Days, at(2026, 5, 2, 10), none},
        {"an unset start counts from now", tokyo, CTodoStatus::kUndefined, none, at(2026, 5, 3, 9),
         at(2026, 5, 1, 10), 1, CalendarUnit::Days, at(2026, 5, 2, 10), at(2026, 5, 3, 9)},
        {"an unset deadline in progress counts from now", tokyo, CTodoStatus::kWorking,
         at(2026, 5, 1, 9), none, at(2026, 5, 1, 10), 1, CalendarUnit::Weeks, at(2026, 5, 1, 9),
         at(2026, 5, 8, 10)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set before any date of the row is converted, since the same fields give other seconds in
        // another zone. It ends with the row, and the fixture's zone applies again.
        CScopedTimeZone rowZone(row.zone);
        const auto local = [](const std::tm& fields) {
            // A row without a date has year zero and becomes time 0, which is how an unset start
            // or end is stored.
            return fields.tm_year == 0
                       ? CTime{0}
                       : MakeLocalTime(fields.tm_year, fields.tm_mon, fields.tm_mday,
                                       fields.tm_hour, fields.tm_min);
        };
        const CTime now = local(row.now);
        CScopedClock clock(now);
        CItemTodo* todo = AddTodo(row.name, book->GetIndex(), row.state);
        todo->SetSchedule(local(row.start), local(row.end));
        Show();
        ASSERT_EQ(todo->IsOverdue(), 1);
        Run(ID_REMINDER);
        ASSERT_NE(Popup(), nullptr);
        // Exactly one item: tasks of earlier rows were set to done and must not turn up here. A
        // second item would also change what the button does after postponing.
        ASSERT_EQ(Popup()->GetItems(), std::vector<CItemBase*>{todo});
        Postpone(row.amount, row.unit);
        RunPostedClose();

        CTime start = 0;
        CTime end = 0;
        todo->GetSchedule(start, end);
        EXPECT_EQ(start, local(row.expectedStart));
        EXPECT_EQ(end, local(row.expectedEnd));
        // A span exists only when both dates are set. It is compared in seconds, so a clock change
        // inside it counts with its real length.
        if (row.start.tm_year != 0 && row.end.tm_year != 0)
            EXPECT_EQ(end - start, local(row.end) - local(row.start))
                << "the span keeps its length";
        EXPECT_EQ(todo->IsOverdue(), 0);
        {
            // One minute after the row's own time, in a block of its own so that the row's clock
            // is back once the check is done.
            CScopedClock minuteLater(now + 60);
            const size_t windows = dialogs.reminderWindows.size();
            MinuteTick();
            EXPECT_EQ(dialogs.reminderWindows.size(), windows) << "it does not come back";
        }
        todo->SetState(CTodoStatus::kDone); // out of the next rows' reminders
    }
}

} // namespace
