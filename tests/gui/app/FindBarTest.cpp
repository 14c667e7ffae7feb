// The find bar in the running program: Ctrl+F opens it, typing finds, F3 and
// Shift+F3 go on and back, Esc closes it and hands the keys back to the tree.
#include "CDataArray.h"
#include "CFindBar.h"
#include "CItemFactory.h"
#include "CMainFrame.h"
#include "CMirelApp.h"
#include "CMirelDoc.h"
#include "CMirelView.h"
#include "CMirelViewWidget.h"
#include "CScopedIniPath.h"
#include "CTempDir.h"
#include "TextUtil.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {
constexpr int kFolders = 60;

// Typing as an input method delivers it: key events carrying the text (QTest
// types only ASCII).
void Type(QWidget* widget, const QString& text) {
    for (const QChar character : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
}
constexpr int kPerFolder = 50;

class FindBarTest : public ::testing::Test {
protected:
    // Book[Folder 0[Task 0-0 ...] ...], folders closed, one task in folder
    // 41 with a katakana name and one with a full-width memo.
    void SetUp() override {
        RegisterStoredClasses();
        CMirelDoc document;
        document.OnNewDocument();
        CItemBase* book = document.CreateItem(CItemBase::kBook);
        book->SetName("Book");
        for (int f = 0; f < kFolders; ++f) {
            CItemBase* folder = document.CreateItem(CItemBase::kFolder);
            folder->SetName(Format("Folder %d", f));
            folder->SetParentIndex(book->GetIndex());
            for (int t = 0; t < kPerFolder; ++t) {
                CItemBase* task = document.CreateItem(CItemBase::kTodo);
                task->SetName(Format("Task %d-%d", f, t));
                task->SetParentIndex(folder->GetIndex());
                if (f == 41 && t == 7)
                    task->SetName("カタカナの予定");
                if (f == 12 && t == 3)
                    task->SetMemo("会議のメモ ＭＥＥＴＩＮＧ");
            }
        }
        const std::string path = dir.File("many.tdt");
        ASSERT_TRUE(document.OnSaveDocument(path));
        ASSERT_TRUE(app.InitInstance({QString::fromStdString(path)}));
        frame = app.GetMainFrame();
        frame->resize(900, 600);
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        Tree()->setFocus();
    }

    CMirelViewWidget* ViewWidget() { return qobject_cast<CMirelViewWidget*>(frame->GetMainView()); }
    QWidget* Tree() { return ViewWidget()->focusProxy() ? ViewWidget()->focusProxy() : ViewWidget(); }
    CMirelView& View() { return ViewWidget()->View(); }
    QToolBar* Band() { return frame->findChild<QToolBar*>(QStringLiteral("findBand")); }
    QLineEdit& Field() { return frame->FindBar().Field(); }
    std::string SelectedName() {
        CItemBase* item = View().GetSelectedItem();
        return item ? std::string(item->GetName()) : "-";
    }

    CTempDir dir;
    CScopedIniPath ini{dir.File("tolvar2.ini")};
    CMirelApp app;
    CMainFrame* frame = nullptr;
};
} // namespace

TEST_F(FindBarTest, TypingFindsF3GoesOnAndEscGivesTheKeysBackToTheTree) {
    ASSERT_NE(Band(), nullptr);
    EXPECT_FALSE(Band()->isVisible());
    QTest::keyClick(frame, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(Band()->isVisible());
    EXPECT_TRUE(Field().hasFocus());

    // Half-width kana find the full-width name, deep in a closed folder.
    Type(&Field(), QString::fromUtf8("ｶﾀｶﾅ"));
    EXPECT_EQ(SelectedName(), "カタカナの予定");
    EXPECT_TRUE(View().GetTreeCtrl().IsExpanded(View().GetSelectedItem()->GetTreeItem()
                                                    ? View().GetTreeCtrl().GetParentItem(
                                                          View().GetSelectedItem()->GetTreeItem())
                                                    : nullptr));
    EXPECT_EQ(frame->FindBar().Note(), QString::fromUtf8("1/1件"));
    EXPECT_TRUE(Field().hasFocus()) << "the user types on";

    QDir().mkpath(QStringLiteral(TOLVAR_SCREENSHOT_DIR));
    EXPECT_TRUE(frame->grab().save(QStringLiteral(TOLVAR_SCREENSHOT_DIR "/find_bar.png")));

    // A memo in full-width letters, found in lower case.
    Field().clear();
    QTest::keyClicks(&Field(), QStringLiteral("meeting"));
    EXPECT_EQ(SelectedName(), "Task 12-3");

    // Many matches: F3 and Shift+F3 walk them, wrapping at the ends.
    Field().clear();
    QTest::keyClicks(&Field(), QStringLiteral("task 59-4"));
    EXPECT_EQ(SelectedName(), "Task 59-4");
    EXPECT_EQ(frame->FindBar().Note(), QString::fromUtf8("1/11件"));
    QTest::keyClick(&Field(), Qt::Key_F3);
    EXPECT_EQ(SelectedName(), "Task 59-40");
    QTest::keyClick(&Field(), Qt::Key_F3, Qt::ShiftModifier);
    QTest::keyClick(&Field(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(SelectedName(), "Task 59-49") << "back past the first to the last";

    QTest::keyClicks(&Field(), QStringLiteral("x"));
    EXPECT_EQ(frame->FindBar().Note(), QString::fromUtf8("見つかりません"));
    EXPECT_EQ(SelectedName(), "Task 59-49");

    QTest::keyClick(&Field(), Qt::Key_Escape);
    EXPECT_FALSE(Band()->isVisible());
    EXPECT_TRUE(ViewWidget()->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == ViewWidget())
        << "the tree has the keys again";
}
