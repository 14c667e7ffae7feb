#include "CReminderWindow.h"

#include "CItemTodo.h"
#include "CMirelDoc.h"
#include "CMirelView.h"
#include "CPrinterSetup.h"
#include "CQtItemDialogs.h"
#include "CReminderDlg.h"
#include "CScopedTimeZone.h"
#include "CTodoStatus.h"
#include "CommandIds.h"
#include "DialogTestSupport.h"
#include "Messages.h"
#include "TextUtil.h"
#include "TimeUtil.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#ifndef TOLVAR_SCREENSHOT_DIR
#error "The build must define TOLVAR_SCREENSHOT_DIR."
#endif

namespace {
// An item view with due TODOs and the program's reminder windows.
class ReminderWindowTest : public ::testing::Test {
protected:
    ReminderWindowTest() {
        document.OnNewDocument();
        CItemBase* book = document.CreateItem(CItemBase::kBook);
        book->SetName("Book");
        book->EndActivity();
        for (const char* name : {"報告書を書く", "会議の資料を印刷する", "請求書を送る"}) {
            auto* todo = static_cast<CItemTodo*>(document.CreateItem(CItemBase::kTodo));
            todo->SetName(std::string(name));
            todo->SetParentIndex(book->GetIndex());
            todo->SetSchedule(kNow - 600, kNow + 3600);
            todo->EndActivity();
            todos.push_back(todo);
        }
        view.SetItemDialogs(&dialogs);
        view.OnInitialUpdate(13);
        document.UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
    }
    // The dialogs object is declared after the view and so is destroyed first. Detaching it here,
    // before any member goes, keeps the view from holding a pointer to a destroyed object.
    ~ReminderWindowTest() override { view.SetItemDialogs(nullptr); }

    // Opens the popup; its window, shown or still waiting to be.
    CReminderWindow* Open() {
        view.OnCmdMsg(ID_REMINDER, nullptr);
        if (!view.GetReminderDialog())
            return nullptr;
        // A popup already on screen is found among the visible top-level widgets. One that still
        // waits behind a modal dialog is hidden, so it is looked up below as a descendant of the
        // owner widget instead.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<CReminderWindow*>(widget); window && window->isVisible())
                return window;
        }
        return view.GetReminderDialog()->IsWindowOpen() ? owner.findChild<CReminderWindow*>()
                                                        : nullptr;
    }
    // How many of the due items a check would still show.
    size_t StillToRemind() {
        std::vector<CItemBase*> items;
        document.CollectItemsToRemind(items);
        return items.size();
    }
    // A press on the popup's own surface stops its countdown, so that no
    // slow run lets it close under the test.
    static void Freeze(CReminderWindow& window) {
        QTest::mouseClick(window.Content(), Qt::LeftButton, {},
                          QPoint(window.Content()->width() - 2, window.Content()->height() - 2));
    }
    // Reads a label or a button by its control id. A control of another kind, or one that does not
    // exist, gives an empty string, so a wrong id shows up as a failed comparison and not as a
    // crash.
    static QString TextOf(CReminderWindow& window, UINT id) {
        if (auto* label = qobject_cast<QLabel*>(window.Control(id)))
            return label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(window.Control(id)))
            return button->text();
        return {};
    }
    static QTimer* Countdown(CReminderWindow& window) {
        return window.findChild<QTimer*>(QStringLiteral("countdownTimer"));
    }
    static QString Caption(int seconds) {
        return QString::number(seconds) + QString::fromUtf8(" 秒後に自動消去");
    }

    // The member order matters: zone and clock come before the document and view so that both are
    // pinned when these are built, and the dialogs come after the view, printer setup and owner
    // they are given.
    static constexpr CTime kNow = 1700000000;
    CScopedTimeZone zone{"JST-9"};
    CScopedClock clock{kNow};
    CMirelDoc document;
    CMirelView view{&document};
    QWidget owner;
    CPrinterSetup printerSetup;
    CQtItemDialogs dialogs{view, printerSetup, &owner};
    std::vector<CItemTodo*> todos;
};
} // namespace

TEST_F(ReminderWindowTest, UnrollsAtTheBottomRightCornerAndStepsThroughTheItems) {
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    QPointer<CReminderWindow> window = Open();
    ASSERT_TRUE(window);
    // The lambda tests the pointer first because the window may delete itself while qWaitFor runs
    // the event loop. Reaching this title shows that the countdown is running, and only then is it
    // frozen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window && window->windowTitle() == Caption(14); }))
        << (window ? window->windowTitle().toStdString() : "closed");
    Freeze(*window);
    EXPECT_EQ(TextOf(*window, CReminderDlg::kCounter), QStringLiteral("1 / 3"));
    EXPECT_EQ(TextOf(*window, CReminderDlg::kItemText), QString::fromUtf8("報告書を書く"));

    // Unrolled: the full size, against the corner of the available area.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window && window->height() == window->FullSize().height(); }))
        << window->height() << " of " << window->FullSize().height();
    EXPECT_EQ(QApplication::activeWindow(), &owner) << "the popup leaves the focus where it was";
    const QRect area = window->screen()->availableGeometry();
    EXPECT_EQ(window->geometry().right(), area.right());
    EXPECT_EQ(window->geometry().bottom(), area.bottom());

    // Two presses lead from "1 / 3" to "3 / 3". On the last item the same button changes its text
    // to the closing one, so the third press ends the popup instead of stepping on.
    auto* next = qobject_cast<QPushButton*>(window->Control(CReminderDlg::kNextButton));
    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(TextOf(*window, CReminderDlg::kCounter), QStringLiteral("3 / 3"));
    EXPECT_EQ(next->text(), QString::fromUtf8("終了(&X)"));
    QTest::mouseClick(next, Qt::LeftButton);
    // The window goes away through the event loop, not within the click, so its end is polled. By
    // then the view must have let go of its dialog as well.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window; }));
    EXPECT_EQ(view.GetReminderDialog(), nullptr);
}

TEST_F(ReminderWindowTest, AClickOnTheSurfaceFreezesTheCountdownAndEnterAppliesTheChoice) {
    QPointer<CReminderWindow> window = Open();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window && Countdown(*window)->isActive(); }));
    // The empty corner left of the buttons, below the counter.
    QTest::mouseClick(window->Content(), Qt::LeftButton, {}, QPoint(window->Content()->width() - 2, window->Content()->height() - 2));
    EXPECT_FALSE(Countdown(*window)->isActive());

    auto* changeState = qobject_cast<QRadioButton*>(window->Control(CReminderDlg::kChangeState));
    auto* states = qobject_cast<QComboBox*>(window->Control(CReminderDlg::kStateCombo));
    // The state list is disabled until its radio button is chosen, which is why the click has to
    // come before the selection.
    EXPECT_FALSE(states->isEnabled());
    QTest::mouseClick(changeState, Qt::LeftButton);
    EXPECT_TRUE(changeState->isChecked());
    ASSERT_TRUE(states->isEnabled());
    // The status value is used directly as the list index, so the entries of the combo box must
    // stay in the order of the CTodoStatus values.
    states->setCurrentIndex(CTodoStatus::kSuspended);
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(todos[0]->GetTodoState(), CTodoStatus::kSuspended);
    EXPECT_EQ(todos[1]->GetTodoState(), CTodoStatus::kUndefined);
    EXPECT_TRUE(document.IsModified());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window; }));
}

TEST_F(ReminderWindowTest, TheViewGoingAwayTakesThePopupWithIt) {
    QPointer<CReminderWindow> window = Open();
    ASSERT_TRUE(window);
    document.OnNewDocument();
    // Right after the call the window may be deleted already or merely hidden, and both are
    // accepted. The next check then waits for the actual deletion.
    EXPECT_FALSE(window && window->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window; }));
}

TEST_F(ReminderWindowTest, Screenshot) {
    QPointer<CReminderWindow> window = Open();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window && window->windowTitle() == Caption(14); }))
        << (window ? window->windowTitle().toStdString() : "closed");
    Freeze(*window);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window && window->height() == window->FullSize().height(); }));
    QTest::mouseClick(qobject_cast<QRadioButton*>(window->Control(CReminderDlg::kPostpone)), Qt::LeftButton);
    EXPECT_TRUE(SaveScreenshot(*window, QStringLiteral(TOLVAR_SCREENSHOT_DIR), QStringLiteral("reminder")));
    // A control narrower than its minimum size hint would cut its text in the picture, so labels
    // and buttons are checked at the size they have on screen.
    for (auto* label : window->findChildren<QLabel*>())
        EXPECT_GE(label->width(), label->minimumSizeHint().width());
    for (auto* button : window->findChildren<QAbstractButton*>())
        EXPECT_GE(button->width(), button->minimumSizeHint().width()) << button->text().toStdString();
}

// A modal dialog blocks every other window: a popup due while one is up
// waits for it to close, then counts down and can be used, and only then
// are its items reminded. Both ways a dialog is modal: open() and exec().
TEST_F(ReminderWindowTest, APopupDueWhileAModalDialogIsUpWaitsForItAndIsThenUsable) {
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    for (const bool byExec : {false, true}) {
        SCOPED_TRACE(byExec ? "exec" : "open");
        // A new due time: each round reminds of all three afresh.
        for (CItemTodo* todo : todos) {
            todo->SetState(CTodoStatus::kUndefined);
            todo->SetSchedule(kNow - (byExec ? 300 : 600), kNow + 3600);
        }
        QDialog dialog(&owner);
        QPointer<CReminderWindow> window;
        bool waited = false;
        size_t remindedWhileUp = 0;
        // Runs while the dialog is up, and accepts the dialog as its last step. The results are
        // kept in variables and checked after the dialog has closed.
        const auto openWhileUp = [&] {
            window = Open();
            // Let whatever the popup would do at once happen.
            QCoreApplication::processEvents();
            waited = window && !window->isVisible() && window->windowTitle().isEmpty();
            remindedWhileUp = todos.size() - StillToRemind();
            dialog.accept();
        };
        if (byExec) {
            // exec() does not return until the dialog closes, so the step is queued beforehand and
            // runs inside the dialog's own event loop. Called directly before exec(), it would
            // find no modal dialog.
            QTimer::singleShot(0, &dialog, openWhileUp);
            dialog.exec();
        } else {
            // open() returns at once, so the test itself waits until the dialog is on screen and
            // confirms that it is modal before trying the popup.
            dialog.open();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            ASSERT_TRUE(QApplication::activeModalWidget());
            openWhileUp();
        }
        ASSERT_TRUE(window);
        EXPECT_TRUE(waited) << "neither shown nor counting down behind the dialog";
        EXPECT_EQ(remindedWhileUp, 0u) << "nobody could act on them yet";

        ASSERT_TRUE(QTest::qWaitFor([&] { return window && window->isVisible(); }));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return window && window->windowTitle() == Caption(14); }));
        Freeze(*window);
        EXPECT_EQ(StillToRemind(), 0u) << "shown where the user can act: reminded";
        auto* changeState =
            qobject_cast<QRadioButton*>(window->Control(CReminderDlg::kChangeState));
        QTest::mouseClick(changeState, Qt::LeftButton);
        ASSERT_TRUE(changeState->isChecked()) << "the popup takes the user's clicks";
        qobject_cast<QComboBox*>(window->Control(CReminderDlg::kStateCombo))
            ->setCurrentIndex(CTodoStatus::kDone);
        QTest::mouseClick(qobject_cast<QPushButton*>(window->Control(CReminderDlg::kNextButton)),
                          Qt::LeftButton);
        EXPECT_EQ(todos[0]->GetTodoState(), CTodoStatus::kDone);
        // Only the first item was handled, so the popup is still open on the others. It is closed
        // and its deletion awaited, so that the next round opens a new window.
        view.GetReminderDialog()->DestroyWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window; }));
    }
}
