// Sub windows in the running program: the memo editor right of the main
// view, what it stores and when, and the keys that open, close and cycle.
#include "CAddressBar.h"
#include "CCommandRouter.h"
#include "CHttpTestServer.h"
#include "CReaderView.h"
#include "CWebBrowseView.h"
#include "CDataArray.h"
#include "CItemFactory.h"
#include "CItemMemoEditView.h"
#include "CMainFrame.h"
#include "CMirelApp.h"
#include "CMirelChartViewWidget.h"
#include "CMirelDoc.h"
#include "CMirelView.h"
#include "CMirelViewWidget.h"
#include "CScopedIniPath.h"
#include "CScriptedUIServices.h"
#include "CSubWindowManager.h"
#include "CTempDir.h"
#include "CommandIds.h"
#include "ProgramTestSupport.h"
#include "TextUtil.h"

#include <QDir>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTest>
#include "CDragTreeView.h"

#include <gtest/gtest.h>

namespace {
// Book[T1 (memo "first"), T2, F].
const std::vector<CSampleItem> kSample = {{CItemBase::kBook, "Book"},
                                          {CItemBase::kTodo, "T1", 0, "first"},
                                          {CItemBase::kTodo, "T2", 0},
                                          {CItemBase::kFolder, "F", 0}};

// The entries name their parent by index, so the 0 after T1, T2 and F puts all three under Book.
// gtest builds a new fixture for each test, so text stored in T1 by one test is not seen by the
// next.
class SubWindowTest : public CProgramTest {
protected:
    void SetUp() override { Start("memo.tdt", kSample); }
};
} // namespace

// Follows one text through the whole cycle: item to editor, typing, and back to the item once
// another item is selected. The splitter is checked first because the main view moves from the
// frame into it when the pane opens.
TEST_F(SubWindowTest, F11OpensTheMemoEditorRightOfTheTreeAndSelectingStoresTheText) {
    Select("T1");
    OpenMemo();
    QSplitter* splitter = frame->SubWindows().GetSplitter();
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->widget(0), frame->GetMainView());
    EXPECT_EQ(splitter->widget(1), Memo());
    EXPECT_GT(splitter->sizes().at(0), splitter->sizes().at(1))
        << "the tree keeps most of the room";
    EXPECT_TRUE(splitter->isVisible());
    EXPECT_TRUE(Memo()->isVisible());
    EXPECT_TRUE(frame->GetMainView()->isVisible());
    EXPECT_EQ(frame->centralWidget(), splitter);
    EXPECT_EQ(Memo()->toPlainText(), QStringLiteral("first"));
    EXPECT_FALSE(Memo()->isReadOnly());

    Memo()->setFocus();
    // Typed text goes in at the cursor. Without this move the new words would land in front of
    // "first".
    Memo()->moveCursor(QTextCursor::End);
    QTest::keyClicks(Memo(), " and more");
    // Selecting another item is the step that stores the text. T1 is read after it, and the typed
    // words must be there with no explicit save.
    Select("T2");
    EXPECT_EQ(Item("T1")->GetMemo(), "first and more");
    EXPECT_TRUE(app.GetDocument()->IsModified());
    EXPECT_TRUE(Memo()->toPlainText().isEmpty()) << "T2's memo";

    // mkpath also succeeds when the directory exists. Without the directory, save() would return
    // false and fail the test.
    QDir().mkpath(QStringLiteral(TOLVAR_SCREENSHOT_DIR));
    Select("T1");
    EXPECT_TRUE(frame->grab().save(QStringLiteral(TOLVAR_SCREENSHOT_DIR "/window_memo.png")));
}

// Covers two ways in which the editor goes away without a new selection: the close command and a
// change of the main view. In both the typed text must reach the item before the editor is gone.
TEST_F(SubWindowTest, ClosingThePaneAndSwitchingTheViewStoreTheText) {
    Select("T2");
    OpenMemo();
    QTest::keyClicks(Memo(), "typed");
    ASSERT_TRUE(frame->Router().Execute(ID_SUB_CLOSE));
    // Memo() has to be asked again after the close, since a pointer taken earlier would refer to
    // the closed editor.
    EXPECT_EQ(Memo(), nullptr);
    EXPECT_EQ(frame->GetSubWindowKind(), 0);
    EXPECT_EQ(Item("T2")->GetMemo(), "typed");
    ASSERT_NE(MainView(), nullptr);

    Select("T1");
    OpenMemo();
    // The cursor is left at the start on purpose, so "!" goes before the stored text and the
    // result is "!first".
    QTest::keyClicks(Memo(), "!");
    QTest::keyClick(frame, Qt::Key_F8);
    // The pane has to close as part of the view switch, so that the memo is stored while its item
    // is still known to the editor.
    EXPECT_EQ(frame->GetSubWindowKind(), 0) << "the memo editor closed first";
    EXPECT_NE(qobject_cast<CMirelChartViewWidget*>(frame->GetMainView()), nullptr);
    EXPECT_EQ(Item("T1")->GetMemo(), "!first");
}

TEST_F(SubWindowTest, TheEditorIsReadOnlyWhereTypedTextWouldBeLost) {
    Select("F");
    OpenMemo();
    EXPECT_TRUE(Memo()->isReadOnly());
    // isVisibleTo asks whether the label would show whenever the editor does, so the answer does
    // not depend on the state of the main window.
    EXPECT_TRUE(Memo()->ReasonLabel().isVisibleTo(Memo()));
    EXPECT_FALSE(Memo()->ReasonLabel().text().isEmpty());
    QTest::keyClicks(Memo(), "lost?");
    EXPECT_TRUE(Memo()->toPlainText().isEmpty());

    Select("T2");
    EXPECT_FALSE(Memo()->isReadOnly());
    EXPECT_FALSE(Memo()->ReasonLabel().isVisibleTo(Memo()));
}

TEST_F(SubWindowTest, OpenCommandsActOnlyWithoutASubWindowAndPanesCycle) {
    OpenMemo();
    // Kept to compare identity: after the second open command the very same editor must still be
    // there, not a fresh one of the same type.
    CItemMemoEditView* memo = Memo();
    QTest::keyClick(frame, Qt::Key_F11, Qt::ControlModifier);
    EXPECT_EQ(Memo(), memo) << "a second sub window does not open";
    EXPECT_FALSE(frame->Router().QueryState(ID_SUB_WEB).enabled);
    EXPECT_TRUE(frame->Router().QueryState(ID_SUB_CLOSE).enabled);

    // Tab goes from the tree to the memo and back; the memo is then first on the route.
    MainView()->TreeWidget().setFocus();
    // Lets the focus change settle before focusWidget() is asked who has it. The keys below go to
    // the real focus holder, as they would from a keyboard.
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(memo->hasFocus());
    EXPECT_EQ(frame->Router().Route().front(), memo);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_FALSE(memo->hasFocus());
    // The route follows the focus, so commands reach the pane the user is in. With the tree
    // focused its view is in front again.
    EXPECT_EQ(frame->Router().Route().front(), &MainView()->View());

    ASSERT_TRUE(frame->Router().Execute(ID_SUB_CLOSE));
    EXPECT_FALSE(frame->Router().QueryState(ID_SUB_CLOSE).enabled);
    // With the sub window closed a single pane is left, so there is nothing to cycle to.
    EXPECT_FALSE(frame->Router().QueryState(ID_PANE_NEXT).enabled);
}

// Runs against a local test server, so the viewer loads a real page without needing an outside
// network.
TEST_F(SubWindowTest, EnterInTheAddressFieldOpensTheWebViewerOnTheTypedAddress) {
    CHttpTestServer server;
    CHttpTestServer::CEndpoint page = server.Serve(
        "/portal", CHttpTestServer::Page("<html><head><meta charset=\"utf-8\"><title>"
                                         "ポータル</title></head><body><h1>ポータル</h1>"
                                         "<p>ループバックのページ</p></body></html>"));
    QComboBox& combo = frame->AddressBar().Combo();
    combo.setFocus();
    combo.lineEdit()->setText(QString::fromStdString(server.Url("/portal")));
    QTest::keyClick(combo.lineEdit(), Qt::Key_Return);

    // The pane is polled for up to 10 seconds instead of being expected right after the key. The
    // assert stops the test here, because the code below needs the viewer.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return frame->GetSubWindowKind() == CMainFrame::kSubWeb; }, 10000));
    auto* reader = qobject_cast<CReaderView*>(frame->SubWindows().GetSubPane());
    ASSERT_NE(reader, nullptr);
    // The browser pointer is tested before its title because there may be no current browser yet.
    // The title proves that the typed address was loaded, not just that a viewer opened.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return reader->CurrentBrowser() &&
                   reader->CurrentBrowser()->title() == QString::fromUtf8("ポータル");
        },
        30000));
    EXPECT_EQ(app.GetDocument()->GetCurrentItem(), nullptr);
    // The tab's name is waited for separately, since it need not be set at the moment the page
    // title is.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reader->TabText(0).isEmpty(); }))
        << "the tab has a name";

    QDir().mkpath(QStringLiteral(TOLVAR_SCREENSHOT_DIR));
    QApplication::processEvents();
    EXPECT_TRUE(frame->grab().save(QStringLiteral(TOLVAR_SCREENSHOT_DIR "/window_web.png")));

    // A gesture's back goes to the viewer; 32794 closes it.
    ASSERT_TRUE(frame->Router().Execute(ID_SUB_CLOSE));
    EXPECT_EQ(frame->SubWindows().GetSubPane(), nullptr);
}

// With the memo pane open the viewer takes its place; what was typed into
// the memo stays with its item.
TEST_F(SubWindowTest, EnterWithTheMemoOpenReplacesItByTheWebViewerOnTheTypedAddress) {
    CHttpTestServer server;
    CHttpTestServer::CEndpoint page = server.Serve(
        "/typed", CHttpTestServer::Page("<html><head><meta charset=\"utf-8\"><title>"
                                        "入力したページ</title></head><body>本文</body></html>"));
    Select("T1");
    OpenMemo();
    Memo()->setFocus();
    Memo()->moveCursor(QTextCursor::End);
    QTest::keyClicks(Memo(), " typed");
    QComboBox& combo = frame->AddressBar().Combo();
    combo.setFocus();
    combo.lineEdit()->setText(QString::fromStdString(server.Url("/typed")));
    QTest::keyClick(combo.lineEdit(), Qt::Key_Return);

    ASSERT_TRUE(
        QTest::qWaitFor([&] { return frame->GetSubWindowKind() == CMainFrame::kSubWeb; }, 10000));
    // The frame holds one sub window at a time, so the viewer's arrival must have removed the memo
    // editor.
    EXPECT_EQ(Memo(), nullptr);
    auto* reader = qobject_cast<CReaderView*>(frame->SubWindows().GetSubPane());
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return reader->CurrentBrowser() &&
                   reader->CurrentBrowser()->title() == QString::fromUtf8("入力したページ");
        },
        30000));
    // No other item was selected by hand here; replacing the pane has to store the text by itself.
    EXPECT_EQ(Item("T1")->GetMemo(), "first typed");
    EXPECT_TRUE(app.GetDocument()->IsModified());
    // T1 was selected before, so this shows that opening a typed address clears the current item.
    EXPECT_EQ(app.GetDocument()->GetCurrentItem(), nullptr);
}

TEST_F(SubWindowTest, UndoInTheMemoEditorTakesBackItsOwnTyping) {
    Select("T1");
    OpenMemo();
    Memo()->setFocus();
    QApplication::processEvents();
    // An assert, because the undo checks below say something about the editor only while it is the
    // first to be asked for commands.
    ASSERT_EQ(frame->Router().Route().front(), Memo()) << "the memo leads the route";
    // Filling the editor with the item's memo must not count as an undoable step; otherwise undo
    // could wipe "first".
    EXPECT_FALSE(frame->Router().QueryState(ID_EDIT_UNDO).enabled) << "nothing typed yet";
    Memo()->moveCursor(QTextCursor::End);
    QTest::keyClicks(Memo(), "xyz");
    // The three letters were typed in one run, which Qt's text document joins into one undo step,
    // so a single undo takes back all of "xyz".
    ASSERT_TRUE(frame->Router().ExecuteIfEnabled(ID_EDIT_UNDO));
    EXPECT_EQ(Memo()->toPlainText(), QStringLiteral("first"));
    Select("T2");
    EXPECT_EQ(Item("T1")->GetMemo(), "first") << "the tree is untouched by the memo's undo";
}
