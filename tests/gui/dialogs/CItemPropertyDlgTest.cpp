#include "CItemPropertyDlg.h"

#include "CItemFolder.h"
#include "CItemPageBase.h"
#include "CItemRss.h"
#include "CItemTodo.h"
#include "CReferenceComboBox.h"
#include "CSchedulePicker.h"
#include "CScriptedUIServices.h"
#include "CTodoStatus.h"
#include "DialogTestSupport.h"
#include "FeedAutoRefresh.h"
#include "TextUtil.h"
#include "TimeUtil.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <string>

namespace {
// Local time on a day of March 2006, by default the 7th. The day comes last so that most calls can
// omit it, while cases that cross midnight name the 6th or the 8th.
CTime At(int hour, int minute, int day = 7) {
    return MakeLocalTime(2006, 3, day, hour, minute);
}

// Times are compared as text, so that a failure prints a readable date and not a count of seconds.
QString TimeText(CTime time) {
    return QDateTime::fromSecsSinceEpoch(time).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

// An item property dialog on a TODO (or another item), shown and ready for
// keys and clicks.
class PropertyDialogTest : public ::testing::Test {
protected:
    // Replaces the previous dialog, which is destroyed together with its widgets. Pointers taken
    // from it are invalid afterwards and have to be fetched again.
    void Open(CItemBase& item, int page) {
        dialog = std::make_unique<CItemPropertyDlg>(item, page);
        ShowForInput(*dialog);
    }

    // Finds a field by object name. A missing one is reported with EXPECT, since gtest's fatal
    // asserts cannot be used in a function that returns a value, and null is returned.
    template <typename Widget> Widget* Field(const char* name) const {
        auto* widget = dialog->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // The fields are looked up on each call instead of being stored, because changing the tab
    // replaces the page and its widgets.
    QLineEdit* NameField() const { return Field<QLineEdit>("control1002"); }
    CReferenceComboBox* ReferenceField() const { return Field<CReferenceComboBox>("control1004"); }
    CSchedulePicker* StartPicker() const { return Field<CSchedulePicker>("control1008"); }
    CSchedulePicker* DuePicker() const { return Field<CSchedulePicker>("control1009"); }
    QTabBar* Tabs() const { return dialog->Tabs()->tabBar(); }

    void ClickTab(int tab) {
        QTest::mouseClick(Tabs(), Qt::LeftButton, {}, Tabs()->tabRect(tab).center());
    }
    void TypeName(const QString& name) {
        NameField()->setFocus();
        // With the old name selected, the typed text replaces it instead of being added to it.
        NameField()->selectAll();
        TypeText(NameField(), name);
    }
    // Steps the minute field of the picker with the arrow key.
    static void StepMinute(CSchedulePicker& picker, Qt::Key key) {
        picker.setFocus();
        // An arrow key steps whichever part of the time is current, so the minutes have to be made
        // current first.
        picker.setCurrentSection(QDateTimeEdit::MinuteSection);
        QTest::keyClick(&picker, key);
    }

    // Declared before the dialog and so destroyed after it: the dialog works on this item while it
    // is open.
    CItemTodo todo;
    std::unique_ptr<CItemPropertyDlg> dialog;
};
} // namespace

TEST_F(PropertyDialogTest, EveryItemGetsTheFourTabsAndOpensOnTheAskedPage) {
    CItemFolder folder;
    for (int page = 0; page < CItemPropertyDlg::kPageCount; ++page) {
        SCOPED_TRACE(page);
        Open(folder, page);
        ASSERT_EQ(dialog->Tabs()->count(), 4);
        EXPECT_EQ(dialog->Tabs()->tabText(0), QString::fromUtf8("基本データ"));
        EXPECT_EQ(dialog->Tabs()->tabText(1), QString::fromUtf8("RSS設定"));
        EXPECT_EQ(dialog->Tabs()->tabText(2), QString::fromUtf8("TODO設定"));
        EXPECT_EQ(dialog->Tabs()->tabText(3), QString::fromUtf8("メモ"));
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("ﾀﾞｲｱﾛｸﾞ"));
        EXPECT_EQ(dialog->CancelButton()->text(), QString::fromUtf8("ｷｬﾝｾﾙ"));
        EXPECT_EQ(dialog->CurrentPageIndex(), page);
        EXPECT_EQ(dialog->Tabs()->currentIndex(), page);
        // Exactly one page exists whichever tab is shown, so the other pages are not kept hidden
        // in the background.
        EXPECT_EQ(dialog->findChildren<CItemPageBase*>().size(), 1);
    }
}

// The page being left is applied when the tab changes with the mouse or the
// tab bar's own keys, and not when Ctrl+Tab changes it; Cancel then keeps
// what was applied.
TEST_F(PropertyDialogTest, LeavingAPageAppliesItUnlessCtrlTabLeftIt) {
    // Each row gives a way to leave the first page, the page it should lead to, and whether the
    // typed name should have been written to the item.
    struct Case {
        const char* name;
        std::function<void()> leave;
        int pageAfter;
        bool applied;
    };
    const Case cases[] = {
        {"mouse on the RSS tab", [this] { ClickTab(1); }, 1, true},
        {"right arrow on the tabs",
         [this] {
             Tabs()->setFocus();
             QTest::keyClick(Tabs(), Qt::Key_Right);
         },
         1, true},
        {"Ctrl+Tab on the tabs",
         [this] {
             Tabs()->setFocus();
             QTest::keyClick(Tabs(), Qt::Key_Tab, Qt::ControlModifier);
         },
         1, false},
        {"Ctrl+Shift+Tab wraps to the last page",
         [this] {
             // Backwards from page 0 has to wrap to page 3, the last of the four.
             Tabs()->setFocus();
             ClickBacktab(Tabs(), Qt::ControlModifier | Qt::ShiftModifier);
         },
         3, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The item is shared by all rows, and the rows that apply the page rename it, so the old
        // name is put back each time.
        todo.SetName("古い名前");
        Open(todo, CItemPropertyDlg::kBasicPage);
        TypeName(QString::fromUtf8("新しい名前"));

        row.leave();
        EXPECT_EQ(dialog->CurrentPageIndex(), row.pageAfter);
        EXPECT_EQ(dialog->Tabs()->currentIndex(), row.pageAfter);
        EXPECT_EQ(dialog->findChildren<CItemPageBase*>().size(), 1);
        // Cancel writes nothing itself. A new name found in the item afterwards must have been
        // written when the page was left.
        QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);

        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_EQ(todo.GetName(), row.applied ? "新しい名前" : "古い名前");
    }
}

TEST_F(PropertyDialogTest, CtrlTabKeepsTheFocusOnTheTabsAndCyclesThroughAllPages) {
    Open(todo, CItemPropertyDlg::kMemoPage);
    Tabs()->setFocus();
    // Starts on the memo page, index 3, so the first step already wraps to 0. Four more steps go
    // round once and wrap again.
    for (int expected : {0, 1, 2, 3, 0}) {
        QTest::keyClick(Tabs(), Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(dialog->CurrentPageIndex(), expected);
        // The focus has to stay on the tabs although the page under them was replaced; otherwise
        // the next Ctrl+Tab of a user would go elsewhere.
        EXPECT_TRUE(Tabs()->hasFocus());
    }
}

TEST_F(PropertyDialogTest, OkAppliesTheShownPageAndCancelDoesNot) {
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        // Both fields are reset for the second round, because the OK round has changed them.
        todo.SetName("before");
        todo.SetReference("old");
        Open(todo, CItemPropertyDlg::kBasicPage);
        TypeName(QStringLiteral("after"));
        ReferenceField()->setFocus();
        ReferenceField()->lineEdit()->selectAll();
        QTest::keyClicks(ReferenceField()->lineEdit(), QStringLiteral("http://example.com/"));
        QTest::mouseClick(ok ? dialog->OkButton() : dialog->CancelButton(), Qt::LeftButton);
        EXPECT_EQ(todo.GetName(), ok ? "after" : "before");
        EXPECT_EQ(todo.GetReference(), ok ? "http://example.com/" : "old");
    }
}

TEST_F(PropertyDialogTest, BasicPageShowsNameAndReferenceAndEnterConfirms) {
    todo.SetName("買い物");
    todo.SetReference("/home/user/list.txt");
    Open(todo, CItemPropertyDlg::kBasicPage);
    EXPECT_EQ(NameField()->text(), QString::fromUtf8("買い物"));
    EXPECT_EQ(ReferenceField()->currentText(), QStringLiteral("/home/user/list.txt"));
    EXPECT_TRUE(NameField()->hasFocus());

    ReferenceField()->setFocus();
    // Nothing is selected here, so the text is added at the end: "/home/user/list.txt" becomes
    // "/home/user/list.txt#top".
    QTest::keyClicks(ReferenceField()->lineEdit(), QStringLiteral("#top"));
    QTest::keyClick(ReferenceField()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(todo.GetReference(), "/home/user/list.txt#top");
    // Enter did not put the text into the list either.
    EXPECT_EQ(ReferenceField()->count(), 0);
}

TEST_F(PropertyDialogTest, ReferenceListGetsTheAddEntriesEachTimeItOpens) {
    todo.SetReference("kept");
    Open(todo, CItemPropertyDlg::kBasicPage);
    CReferenceComboBox* reference = ReferenceField();
    // Each opening adds the two entries again without removing the earlier pair: the count is 2
    // after the first and 4 after the second.
    for (int opening = 1; opening <= 2; ++opening) {
        reference->showPopup();
        reference->hidePopup();
        ASSERT_EQ(reference->count(), 2 * opening);
    }
    // Goes through the pairs, at 0 and 1, then 2 and 3. The item data tells the entries apart: 1
    // adds a file and 2 a directory, while a plain path carries 0.
    for (int index = 0; index < 4; index += 2) {
        EXPECT_EQ(reference->itemText(index), QString::fromUtf8("ファイル追加..."));
        EXPECT_EQ(reference->itemData(index).toInt(), 1);
        EXPECT_EQ(reference->itemText(index + 1), QString::fromUtf8("ディレクトリ追加..."));
        EXPECT_EQ(reference->itemData(index + 1).toInt(), 2);
    }
    EXPECT_EQ(reference->currentText(), QStringLiteral("kept"));
}

// Picks an entry of the open list with the keyboard, as the user would.
static void ChooseFromList(QComboBox& combo, int index) {
    // Opening the list adds a pair of entries, so every use of this helper raises the count by
    // two. Callers have to allow for that in their indexes.
    combo.showPopup();
    QAbstractItemView* list = combo.view();
    // This just moves the highlight. The Return that follows makes the choice, and with it
    // whatever the entry sets off.
    list->setCurrentIndex(combo.model()->index(index, 0));
    QTest::keyClick(list, Qt::Key_Return);
}

TEST_F(PropertyDialogTest, ChoosingAnAddEntryKeepsTheReferenceText) {
    CScriptedUIServices ui;
    // Queued before anything is chosen. The directory entry must leave this answer unused, so that
    // the file entry can take it.
    ui.QueueOpenFile("/home/user/plan.txt");
    todo.SetReference("http://kept/");
    Open(todo, CItemPropertyDlg::kBasicPage);
    CReferenceComboBox* reference = ReferenceField();

    ChooseFromList(*reference, 1); // "ディレクトリ追加..."
    EXPECT_TRUE(ui.CallsOf(CScriptedUIServices::Kind::OpenFile).empty());
    EXPECT_EQ(reference->currentText(), QStringLiteral("http://kept/"));
    EXPECT_EQ(reference->count(), 2);

    ChooseFromList(*reference, 0); // "ファイル追加..."
    EXPECT_EQ(ui.CallsOf(CScriptedUIServices::Kind::OpenFile).size(), 1u);
    EXPECT_EQ(reference->currentText(), QStringLiteral("http://kept/"));
    // Two openings gave 2 + 2 = 4 entries, and the chosen file was put in front of them as the
    // fifth. The reference text itself is left alone.
    ASSERT_EQ(reference->count(), 5);
    EXPECT_EQ(reference->itemText(0), QStringLiteral("/home/user/plan.txt"));
    EXPECT_EQ(reference->itemData(0).toInt(), 0);

    // The chosen path is one choice away.
    ChooseFromList(*reference, 0);
    // The third opening added its pair at the end, so index 0 is still the path. Choosing it does
    // change the text.
    EXPECT_EQ(reference->currentText(), QStringLiteral("/home/user/plan.txt"));
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_EQ(todo.GetReference(), "/home/user/plan.txt");
    // Still one call: choosing the plain path did not open the file question again.
    EXPECT_EQ(ui.CallsOf(CScriptedUIServices::Kind::OpenFile).size(), 1u);
}

TEST_F(PropertyDialogTest, TodoPageShowsTheTodoFields) {
    todo.SetPriority(3);
    todo.SetState(CTodoStatus::kWorking);
    todo.SetWork(3, 12);
    todo.SetSchedule(At(10, 1), At(18, 45, 9));
    Open(todo, CItemPropertyDlg::kTodoPage);

    auto* priority = Field<QComboBox>("control1010");
    ASSERT_EQ(priority->count(), 5);
    // The position in the list is the stored value, so the order matters: priority 3 has to show
    // the fourth text.
    const char* const priorities[] = {"低", "通常", "高", "緊急", "未定義"};
    for (int index = 0; index < 5; ++index)
        EXPECT_EQ(priority->itemText(index), QString::fromUtf8(priorities[index]));
    EXPECT_EQ(priority->currentIndex(), 3);

    auto* state = Field<QComboBox>("control1011");
    ASSERT_EQ(state->count(), 4);
    // The same holds for the state: kWorking has to select index 1. Reordering these texts would
    // change the meaning of stored items.
    const char* const states[] = {"定義なし", "作業中", "完了", "中断"};
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(state->itemText(index), QString::fromUtf8(states[index]));
    EXPECT_EQ(state->currentIndex(), 1);

    EXPECT_EQ(Field<QLineEdit>("control1006")->text(), QStringLiteral("3"));
    EXPECT_EQ(Field<QLineEdit>("control1007")->text(), QStringLiteral("12"));
    EXPECT_EQ(StartPicker()->displayFormat(), QStringLiteral("yyyy/MM/dd HH:mm"));
    EXPECT_EQ(DuePicker()->displayFormat(), QStringLiteral("yyyy/MM/dd HH:mm"));
    // A stored time off the half-hour grid is shown as it is.
    EXPECT_EQ(StartPicker()->text(), QStringLiteral("2006/03/07 10:01"));
    EXPECT_EQ(DuePicker()->text(), QStringLiteral("2006/03/09 18:45"));

    // Opening and confirming without a change keeps the schedule.
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    CTime start = 0;
    CTime end = 0;
    todo.GetSchedule(start, end);
    // If the picker rounded while loading or saving, this is where the lost minute would show.
    EXPECT_EQ(TimeText(start), TimeText(At(10, 1)));
    EXPECT_EQ(TimeText(end), TimeText(At(18, 45, 9)));
}

TEST_F(PropertyDialogTest, OkWritesTheTodoFields) {
    todo.SetWork(0, 0);
    todo.SetSchedule(At(9, 0), At(9, 30));
    Open(todo, CItemPropertyDlg::kTodoPage);

    Field<QComboBox>("control1010")->setCurrentIndex(2);
    Field<QComboBox>("control1011")->setCurrentIndex(CTodoStatus::kSuspended);
    // Both work fields are cleared by selection and then typed into, since they open with the 0
    // set above.
    for (auto [name, text] : {std::pair{"control1006", "4"}, std::pair{"control1007", "10"}}) {
        QLineEdit* edit = Field<QLineEdit>(name);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    // Start and due are set directly, not stepped, and the start stays before the due time, so the
    // rule that moves the due time has no reason to act.
    StartPicker()->setDateTime(QDateTime::fromSecsSinceEpoch(At(13, 0, 8)));
    DuePicker()->setDateTime(QDateTime::fromSecsSinceEpoch(At(17, 30, 8)));
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);

    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(todo.GetPriority(), 2);
    EXPECT_EQ(todo.GetTodoState(), CTodoStatus::kSuspended);
    // The status text is derived from the state, so it has to follow the new value without being
    // set.
    EXPECT_EQ(todo.GetStatusText(), "中断");
    int done = 0;
    int total = 0;
    todo.GetWork(done, total);
    EXPECT_EQ(done, 4);
    EXPECT_EQ(total, 10);
    CTime start = 0;
    CTime end = 0;
    todo.GetSchedule(start, end);
    EXPECT_EQ(TimeText(start), TimeText(At(13, 0, 8)));
    EXPECT_EQ(TimeText(end), TimeText(At(17, 30, 8)));
}

TEST_F(PropertyDialogTest, WorkThatIsNoNumberReadsAsZero) {
    struct Case {
        const char* text;
        int value;
    };
    // The whole text has to be a number: "12x" gives 0 and not 12. A minus sign is accepted, and
    // an empty field counts as 0.
    const Case cases[] = {{"abc", 0}, {"", 0}, {"7", 7}, {"-2", -2}, {"12x", 0}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        todo.SetWork(5, 5);
        Open(todo, CItemPropertyDlg::kTodoPage);
        QLineEdit* total = Field<QLineEdit>("control1007");
        total->setFocus();
        total->selectAll();
        // Needed for the empty row. With nothing to type, the selected 5 would otherwise stay in
        // the field.
        QTest::keyClick(total, Qt::Key_Delete);
        QTest::keyClicks(total, QString::fromLatin1(row.text));
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        int done = 0;
        int value = 0;
        todo.GetWork(done, value);
        EXPECT_EQ(value, row.value);
        // The other work field was not touched and must be written back with its old value.
        EXPECT_EQ(done, 5);
    }
}

TEST_F(PropertyDialogTest, FolderGetsAnEmptyTodoPageAndOkLeavesItAlone) {
    CItemFolder folder;
    folder.SetName("F");
    Open(folder, CItemPropertyDlg::kTodoPage);
    // The page has no fields for a folder, so OK has nothing to read from it and must cope with
    // that.
    EXPECT_TRUE(dialog->findChildren<QComboBox*>().isEmpty());
    EXPECT_EQ(dialog->findChild<CSchedulePicker*>(), nullptr);
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_EQ(folder.GetName(), "F");
    EXPECT_EQ(folder.GetReference(), "");
}

// One step of the minute field is a half-hour jump; the field wraps within
// the hour, and the grid then moves the hour.
TEST_F(PropertyDialogTest, MinuteStepsJumpByHalfAnHour) {
    struct Case {
        const char* name;
        CTime from;
        Qt::Key key;
        CTime to;
    };
    // A step first changes the minute within its hour, and the result is then moved onto the grid.
    // 10:00 down becomes 10:59 and then 9:30; 10:30 up becomes 10:31 and then 11:00. At midnight
    // the day moves as well.
    const Case cases[] = {
        {"10:00 down", At(10, 0), Qt::Key_Down, At(9, 30)},
        {"10:30 down", At(10, 30), Qt::Key_Down, At(10, 0)},
        {"10:00 up", At(10, 0), Qt::Key_Up, At(10, 30)},
        {"10:30 up", At(10, 30), Qt::Key_Up, At(11, 0)},
        {"00:00 down crosses midnight", At(0, 0), Qt::Key_Down, At(23, 30, 6)},
        {"23:30 up crosses midnight", At(23, 30), Qt::Key_Up, At(0, 0, 8)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        for (bool start : {true, false}) {
            // The time not under test is put far away, on the 1st or the 20th, so that the start
            // remains before the due time and no other rule changes the result.
            todo.SetSchedule(start ? row.from : At(1, 0, 1), start ? At(0, 0, 20) : row.from);
            Open(todo, CItemPropertyDlg::kTodoPage);
            CSchedulePicker& picker = start ? *StartPicker() : *DuePicker();
            StepMinute(picker, row.key);
            EXPECT_EQ(TimeText(picker.Time()), TimeText(row.to)) << (start ? "start" : "due");
        }
    }
}

TEST_F(PropertyDialogTest, RepeatedStepsWalkTheHalfHourGrid) {
    todo.SetSchedule(At(10, 0), At(23, 0));
    Open(todo, CItemPropertyDlg::kTodoPage);
    CSchedulePicker& start = *StartPicker();
    StepMinute(start, Qt::Key_Down);
    // The next keys go out without choosing the minutes again, so the minutes must stay current
    // after a snap. The path is 10:00, 9:30, 9:00, 8:30.
    QTest::keyClick(&start, Qt::Key_Down);
    QTest::keyClick(&start, Qt::Key_Down);
    EXPECT_EQ(TimeText(start.Time()), TimeText(At(8, 30)));
    QTest::keyClick(&start, Qt::Key_Up);
    EXPECT_EQ(TimeText(start.Time()), TimeText(At(9, 0)));
}

TEST(SchedulePickerSnap, MovesOnlyTheFourMinutesOntoTheGrid) {
    struct Case {
        CTime in;
        CTime out;
    };
    // The four minutes are 1, 29, 31 and 59, where a single step from 0 or 30 ends up. 59 means
    // one step back from 0 and so goes to half past the hour before. Others, such as 2 or 15,
    // stay, so a time typed in by hand is kept.
    const Case cases[] = {
        {At(10, 1), At(10, 30)},  {At(10, 29), At(10, 0)},    {At(10, 31), At(11, 0)},
        {At(10, 59), At(9, 30)},  {At(0, 59), At(23, 30, 6)}, {At(23, 31), At(0, 0, 8)},
        {At(10, 15), At(10, 15)}, {At(10, 0), At(10, 0)},     {At(10, 30), At(10, 30)},
        {At(10, 2), At(10, 2)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(TimeText(row.in).toStdString());
        const QDateTime in = QDateTime::fromSecsSinceEpoch(row.in);
        EXPECT_EQ(TimeText(CSchedulePicker::SnapToHalfHour(in).toSecsSinceEpoch()),
                  TimeText(row.out));
    }
    // Seconds go too.
    const QDateTime withSeconds = QDateTime::fromSecsSinceEpoch(At(10, 59) + 42);
    // 10:59:42 becomes 9:30:00 exactly. Carried-over seconds would leave the time off the grid.
    EXPECT_EQ(CSchedulePicker::SnapToHalfHour(withSeconds).toSecsSinceEpoch(), At(9, 30));
}

// Leaving the start field with a start not before the due time moves the due
// time to the start plus 30 minutes.
TEST_F(PropertyDialogTest, LeavingAStartPastTheDueTimeMovesTheDueTime) {
    struct Case {
        const char* name;
        CTime start;
        CTime due;
        CTime dueAfter;
    };
    // The last row shows that a gap of 30 minutes is not enforced: a due time one minute after the
    // start is left alone. Equal times do count as a conflict, so 10:00 and 10:00 give 10:30.
    const Case cases[] = {
        {"start after due", At(10, 0), At(9, 0), At(10, 30)},
        {"start equal to due", At(10, 0), At(10, 0), At(10, 30)},
        {"start before due", At(10, 0), At(10, 1), At(10, 1)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        todo.SetSchedule(row.start, row.due);
        Open(todo, CItemPropertyDlg::kTodoPage);
        StartPicker()->setFocus();
        // Opening the page and entering the field correct nothing, even if the stored due time is
        // before the start. The change comes with leaving the field.
        EXPECT_EQ(DuePicker()->Time(), row.due);
        // Ctrl+Tab leaves the field (Tab would move to its next part).
        QTest::keyClick(StartPicker(), Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_TRUE(DuePicker()->hasFocus());
        EXPECT_EQ(TimeText(DuePicker()->Time()), TimeText(row.dueAfter));
    }
}

TEST_F(PropertyDialogTest, ClickingATabAfterTheStartLeavesTheMovedDueTimeInTheItem) {
    todo.SetSchedule(At(10, 0), At(9, 0));
    Open(todo, CItemPropertyDlg::kTodoPage);
    StartPicker()->setFocus();
    // This click does two things whose order matters: the start field loses the focus, which moves
    // the due time, and then the page is applied with the moved time.
    ClickTab(CItemPropertyDlg::kMemoPage);
    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    CTime start = 0;
    CTime end = 0;
    todo.GetSchedule(start, end);
    EXPECT_EQ(TimeText(start), TimeText(At(10, 0)));
    // The dialog was cancelled, yet 9:00 has become 10:30, since the page was written when its tab
    // was left.
    EXPECT_EQ(TimeText(end), TimeText(At(10, 30)));
}

TEST_F(PropertyDialogTest, TabMovesBetweenThePartsOfATimeAndWraps) {
    Open(todo, CItemPropertyDlg::kTodoPage);
    CSchedulePicker& start = *StartPicker();
    start.setFocus();
    start.setCurrentSection(QDateTimeEdit::YearSection);
    // The parts in the order Tab should reach them. Year comes last because Tab after the minutes
    // wraps to the front and does not leave the field.
    const QDateTimeEdit::Section order[] = {
        QDateTimeEdit::MonthSection, QDateTimeEdit::DaySection, QDateTimeEdit::HourSection,
        QDateTimeEdit::MinuteSection, QDateTimeEdit::YearSection};
    for (QDateTimeEdit::Section section : order) {
        QTest::keyClick(&start, Qt::Key_Tab);
        EXPECT_TRUE(start.hasFocus());
        EXPECT_EQ(start.currentSection(), section);
    }
    // The loop ended on the year, so one step back has to wrap to the minutes.
    ClickBacktab(&start);
    EXPECT_EQ(start.currentSection(), QDateTimeEdit::MinuteSection);
    EXPECT_TRUE(start.hasFocus());
    // Ctrl+Shift+Tab leaves backwards, to the work total.
    ClickBacktab(&start, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(Field<QLineEdit>("control1007")->hasFocus());
}

TEST_F(PropertyDialogTest, TabGoesFromTheTabsThroughThePageToTheButtons) {
    Open(todo, CItemPropertyDlg::kBasicPage);
    Tabs()->setFocus();
    QTest::keyClick(Tabs(), Qt::Key_Tab);
    EXPECT_TRUE(NameField()->hasFocus());
    QTest::keyClick(NameField(), Qt::Key_Tab);
    EXPECT_TRUE(ReferenceField()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog->OkButton());

    // The same order holds on a page made later.
    ClickTab(CItemPropertyDlg::kTodoPage);
    // A page is built when its tab is chosen, so its fields have to be placed between the tabs and
    // the buttons anew. Added at the end of the chain, they would come after the buttons.
    QTest::keyClick(Tabs(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("control1010"));
}

TEST_F(PropertyDialogTest, MnemonicsReachTheFields) {
    Open(todo, CItemPropertyDlg::kTodoPage);
    struct Case {
        Qt::Key key;
        const char* field;
    };
    // The letters come from the captions beside the fields. They have to stay distinct within the
    // page, since Qt does not move the focus straight to a field when two share a key.
    const Case cases[] = {{Qt::Key_P, "control1010"}, {Qt::Key_S, "control1011"},
                          {Qt::Key_C, "control1006"}, {Qt::Key_T, "control1007"},
                          {Qt::Key_B, "control1008"}, {Qt::Key_L, "control1009"}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.field);
        QTest::keyClick(dialog.get(), row.key, Qt::AltModifier);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QWidget* focus = QApplication::focusWidget();
        QWidget* field = dialog->findChild<QWidget*>(QString::fromLatin1(row.field));
        // A compound field may pass the focus on to a widget inside it, so a descendant of the
        // field counts too.
        EXPECT_TRUE(focus == field || field->isAncestorOf(focus));
    }
}

TEST_F(PropertyDialogTest, FeedPageKeepsTheAutomaticRefreshInTheItem) {
    CItemRss feed;
    Open(feed, CItemPropertyDlg::kRssPage);
    auto* box = Field<QCheckBox>("control1003");
    auto* minutes = Field<QSpinBox>("intervalField");
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(minutes->value(), CAutoRefresh::kDefaultMinutes);
    EXPECT_FALSE(minutes->isEnabled()) << "an interval matters only while it is on";
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    // The page shows the default interval although nothing is stored. OK must not write that
    // default into an item whose setting nobody touched.
    EXPECT_EQ(feed.GetReserved1(), 0) << "untouched, the record stays as it was";

    Open(feed, CItemPropertyDlg::kRssPage);
    // Open destroyed the earlier dialog, so both pointers are fetched again from the new one.
    box = Field<QCheckBox>("control1003");
    minutes = Field<QSpinBox>("intervalField");
    QTest::keyClick(dialog.get(), Qt::Key_A, Qt::AltModifier);
    // (an access key clicks a check box the way a mouse would, a moment later)
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->isChecked(); }));
    // An assert, because the key and the typing below need an enabled field: a disabled one takes
    // no focus.
    ASSERT_TRUE(minutes->isEnabled());
    QTest::keyClick(dialog.get(), Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(minutes->hasFocus()) << "the label leads to its field";
    // Typing then replaces the default interval, where it would otherwise be mixed with the new
    // digits.
    minutes->selectAll();
    QTest::keyClicks(minutes, QStringLiteral("15"));
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_EQ(GetAutoRefresh(feed), (CAutoRefresh{true, 15}));

    Open(feed, CItemPropertyDlg::kRssPage);
    // A third dialog reads the setting back from the item, which shows that it was really stored
    // there and not just kept by the page.
    EXPECT_TRUE(Field<QCheckBox>("control1003")->isChecked());
    EXPECT_EQ(Field<QSpinBox>("intervalField")->value(), 15);
    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
}
