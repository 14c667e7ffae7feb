#include "CReminderWindow.h"

#include "CItemTodo.h"
#include "CMirelDoc.h"
#include "CMirelView.h"
#include "CPrinterSetup.h"
#include "CQtItemDialogs.h"
#include "CReminderDlg.h"
#include "CTodoStatus.h"
#include "CommandIds.h"
#include "DialogTestSupport.h"
#include "Messages.h"
#include "TextUtil.h"
#include "TimeUtil.h"

#include <QComboBox>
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
            todo->SetName(Sjis(name));
            todo->SetParentIndex(book->GetIndex());
            todo->SetSchedule(kNow - 600, kNow + 3600);
            todo->EndActivity();
            todos.push_back(todo);
        }
        view.SetItemDialogs(&dialogs);
        view.OnInitialUpdate(13);
        document.UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
    }
    // The dialogs object is declared after the view and so is destroyed before it. Taking the
    // pointer back here, before any member goes, keeps the view from holding a dangling one.
    ~ReminderWindowTest() override { view.SetItemDialogs(nullptr); }

    // Opens the popup; its window.
    CReminderWindow* Open() {
        // The view gives out only its dialog object, so the window itself is searched for by type.
        // The visibility test passes over a popup that is already hidden but not yet deleted.
        view.OnCmdMsg(ID_REMINDER, nullptr);
        if (!view.GetReminderDialog())
            return nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<CReminderWindow*>(widget); window && window->isVisible())
                return window;
        }
        return nullptr;
    }
    // Reads a control by its id whether it is a label or a button. Another kind of widget, or
    // none, gives an empty string, so a wrong id ends in a failed comparison and not in a crash.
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

    static constexpr CTime kNow = 1700000000;
    // The order of these members matters: the view needs the document, and the dialogs need the
    // view, the printer setup and the owner. Destruction runs the other way round.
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
    // The owner has to be the active window before the popup opens; otherwise the focus check
    // below could not tell a popup that takes the focus from one that leaves it.
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    QPointer<CReminderWindow> window = Open();
    ASSERT_TRUE(window);
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activeWindow(), &owner) << "the popup leaves the focus where it was";
    // The window may be deleted while the loop runs, so the condition tests the pointer before it
    // reads the title, and the failure message does the same.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window && window->windowTitle() == Caption(14); }))
        << (window ? window->windowTitle().toStdString() : "closed");
    EXPECT_EQ(TextOf(*window, CReminderDlg::kCounter), QStringLiteral("1 / 3"));
    EXPECT_EQ(TextOf(*window, CReminderDlg::kItemText), QString::fromUtf8("報告書を書く"));

    // Unrolled: the full size, against the corner of the available area.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window && window->height() == window->FullSize().height(); }))
        << window->height() << " of " << window->FullSize().height();
    const QRect area = window->screen()->availableGeometry();
    EXPECT_EQ(window->geometry().right(), area.right());
    EXPECT_EQ(window->geometry().bottom(), area.bottom());

    // One button does both jobs: two clicks lead from item 1 to item 3, where its caption changes,
    // and the third click closes the popup. It must not be used after that.
    auto* next = qobject_cast<QPushButton*>(window->Control(CReminderDlg::kNextButton));
    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(TextOf(*window, CReminderDlg::kCounter), QStringLiteral("3 / 3"));
    EXPECT_EQ(next->text(), QString::fromUtf8("終了(&X)"));
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window; }));
    EXPECT_EQ(view.GetReminderDialog(), nullptr);
}

TEST_F(ReminderWindowTest, AClickOnTheSurfaceFreezesTheCountdownAndEnterAppliesTheChoice) {
    QPointer<CReminderWindow> window = Open();
    ASSERT_TRUE(window);
    // Without this wait, the check for a stopped timer below would also pass for a timer that had
    // never started.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window && Countdown(*window)->isActive(); }));
    // The empty corner left of the buttons, below the counter.
    QTest::mouseClick(window->Content(), Qt::LeftButton, {}, QPoint(window->Content()->width() - 2, window->Content()->height() - 2));
    EXPECT_FALSE(Countdown(*window)->isActive());

    auto* changeState = qobject_cast<QRadioButton*>(window->Control(CReminderDlg::kChangeState));
    auto* states = qobject_cast<QComboBox*>(window->Control(CReminderDlg::kStateCombo));
    EXPECT_FALSE(states->isEnabled());
    QTest::mouseClick(changeState, Qt::LeftButton);
    EXPECT_TRUE(changeState->isChecked());
    ASSERT_TRUE(states->isEnabled());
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
    // Passes when the popup is hidden as well as when it is already deleted; the next line then
    // waits for the deletion itself.
    EXPECT_FALSE(window && window->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window; }));
}

TEST_F(ReminderWindowTest, Screenshot) {
    QPointer<CReminderWindow> window = Open();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window && window->windowTitle() == Caption(14); }))
        << (window ? window->windowTitle().toStdString() : "closed");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window && window->height() == window->FullSize().height(); }));
    // The click stops the countdown, so the popup cannot close itself before the picture is saved.
    QTest::mouseClick(window->Content(), Qt::LeftButton, {}, QPoint(window->Content()->width() - 2, window->Content()->height() - 2));
    QTest::mouseClick(qobject_cast<QRadioButton*>(window->Control(CReminderDlg::kPostpone)), Qt::LeftButton);
    EXPECT_TRUE(SaveScreenshot(*window, QStringLiteral(TOLVAR_SCREENSHOT_DIR), QStringLiteral("reminder")));
    for (auto* label : window->findChildren<QLabel*>())
        EXPECT_GE(label->width(), label->minimumSizeHint().width());
    for (auto* button : window->findChildren<QAbstractButton*>())
        EXPECT_GE(button->width(), button->minimumSizeHint().width()) << button->text().toStdString();
}
