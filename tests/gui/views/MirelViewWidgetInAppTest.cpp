/*
 * Runs the whole program on a saved sample document and checks the item view as the main frame
 * hosts it: its rows, its place in the command route, and how a right press is shared between the
 * row menu and the frame's gestures. The fixture writes the document into a temporary folder; each
 * test then starts the program on that path and takes the frame and the view from it. Mouse input
 * is sent once the window is exposed, and results are read from the tree control, the status bar
 * and the frame's signal.
 */
#include "ViewWidgetFixture.h"

#include "CItemFactory.h"
#include "CMainFrame.h"
#include "CMirelApp.h"
#include "CProgressStatusBar.h"
#include "CommandIds.h"

#include <QMenu>
#include <QSignalSpy>
#include "CDragTreeView.h"
#include "CVisibleRows.h"

namespace {
// The program started on a document file written by the document itself.
class MirelViewInAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterStoredClasses();
        // This document is gone when SetUp returns, and the items that sample built go with it.
        // Tests can use path and itemCount, but must not reach items through sample.
        CMirelDoc document;
        document.OnNewDocument();
        sample.Build(document);
        document.UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
        itemCount = document.GetItems()->GetCount();
        path = dir.File("予定.tdt");
        ASSERT_TRUE(document.OnSaveDocument(path));
    }

    // Needs a started program, since the main frame is dereferenced. The cast gives null when the
    // frame shows another kind of view, so callers assert on the result.
    [[nodiscard]] CMirelViewWidget* MainView() const {
        return qobject_cast<CMirelViewWidget*>(app.GetMainFrame()->GetMainView());
    }

    // The order of these members matters: ini takes its path from dir, and both ini and clock must
    // be in place before app is constructed. Destruction runs the other way, so app goes before
    // the folder.
    CTempDir dir;
    CScopedIniPath ini{dir.File("tolvar2.ini")};
    CScopedClock clock{CSampleDocument::kNow};
    CSampleDocument sample;
    std::string path;
    int itemCount = 0;
    CMirelApp app;
    CScriptedUIServices ui;
};

// Walks every row in tree order, children of closed rows included, which is why the result can be
// compared with the document's item count. An empty tree gives 0.
int CountRows(const CTreeCtrl& tree) {
    int count = 0;
    for (HTREEITEM row = tree.GetRootItem(); row; row = tree.GetNextItemInOrder(row))
        ++count;
    return count;
}
} // namespace

TEST_F(MirelViewInAppTest, TheProgramShowsTheOpenedDocumentInTheItemView) {
    ASSERT_TRUE(app.InitInstance({QString::fromStdString(path)}));
    CMainFrame& frame = *app.GetMainFrame();
    CMirelViewWidget* view = MainView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(frame.Router().Route().front(), &view->View());
    // Every stored item has its row, the hidden ones in the trash included.
    EXPECT_EQ(app.GetDocument()->GetItems()->GetCount(), itemCount);
    EXPECT_EQ(CountRows(view->View().GetTreeCtrl()), app.GetDocument()->GetItems()->GetCount());
    EXPECT_GT(view->Model().rowCount(), 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.resize(1100, 640);
    QApplication::processEvents();
    EXPECT_TRUE(frame.grab().save(ScreenshotPath("main_window")));

    // Switching to the tree view makes a new view that shows the same rows.
    frame.SwitchView(ID_VIEW_TREE);
    // The pointer is fetched again because the one in view belongs to the view before the switch.
    // The route must likewise start with the new view, or commands would go to the old one.
    CMirelViewWidget* again = MainView();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(frame.Router().Route().front(), &again->View());
    EXPECT_EQ(CountRows(again->View().GetTreeCtrl()), app.GetDocument()->GetItems()->GetCount());
}

TEST_F(MirelViewInAppTest, RightButtonStrokesOnTheRowsAreTheFramesGestures) {
    ASSERT_TRUE(app.InitInstance({QString::fromStdString(path)}));
    CMainFrame& frame = *app.GetMainFrame();
    CMirelViewWidget* view = MainView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QWidget* rows = view->TreeWidget().viewport();
    const QPoint start(300, 60);

    QTest::mousePress(rows, Qt::RightButton, Qt::NoModifier, start);
    EXPECT_TRUE(frame.IsGestureRunning());
    if (view->ContextMenu())
        view->ContextMenu()->close();
    // Five moves of 20 pixels end at +100, where the button is released, so the release adds no
    // further move and the count stays 5.
    for (int step = 1; step <= 5; ++step)
        QTest::mouseMove(rows, start + QPoint(20 * step, 0));
    QTest::mouseRelease(rows, Qt::RightButton, Qt::NoModifier, start + QPoint(100, 0));
    EXPECT_FALSE(frame.IsGestureRunning());
    // The status bar shows the stroke: its directions and the move count.
    EXPECT_TRUE(frame.StatusBar().PaneText(0).endsWith(QStringLiteral(" : 5")))
        << frame.StatusBar().PaneText(0).toStdString();
}

// Only a row has an item menu; the room below the last row is the frame's,
// so a gesture can start there and run its command.
TEST_F(MirelViewInAppTest, ARightPressOpensTheItemMenuOnARowAndDrawsAGestureBelowTheRows) {
    ASSERT_TRUE(app.InitInstance({QString::fromStdString(path)}));
    CMainFrame& frame = *app.GetMainFrame();
    // The extra height leaves room below the last row; the assertion on RowAt further down
    // confirms that it was enough.
    frame.resize(1100, 1000);
    CMirelViewWidget* view = MainView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QApplication::processEvents();
    CDragTreeView& tree = view->TreeWidget();
    QWidget* rows = tree.viewport();
    const CTreeCtrl& control = view->View().GetTreeCtrl();

    const QPoint onRow = tree.RowRect(tree.Rows().RowAt(0)).center();
    QTest::mousePress(rows, Qt::RightButton, Qt::NoModifier, onRow);
    ASSERT_NE(view->ContextMenu(), nullptr);
    EXPECT_TRUE(view->ContextMenu()->isVisible());
    EXPECT_EQ(control.GetSelectedItem(), control.GetRootItem());
    view->ContextMenu()->close();
    QApplication::processEvents();
    QTest::mouseRelease(rows, Qt::RightButton, Qt::NoModifier, onRow);

    const QPoint below(300, rows->height() - 20);
    ASSERT_EQ(tree.RowAt(below), nullptr) << "the point must lie below the last row";
    // Created after the first right click has ended, so the single message counted below comes
    // from the stroke alone.
    QSignalSpy paneMessages(&frame, &CMainFrame::PaneMessage);
    QTest::mousePress(rows, Qt::RightButton, Qt::NoModifier, below);
    // The menu opened on the row may still be known to the view, so a hidden menu is accepted as
    // well as none.
    EXPECT_TRUE(view->ContextMenu() == nullptr || !view->ContextMenu()->isVisible());
    EXPECT_TRUE(frame.IsGestureRunning());
    // A stroke to the left: back.
    for (int step = 1; step <= 5; ++step)
        QTest::mouseMove(rows, below - QPoint(20 * step, 0));
    QTest::mouseRelease(rows, Qt::RightButton, Qt::NoModifier, below - QPoint(100, 0));
    EXPECT_FALSE(frame.IsGestureRunning());
    EXPECT_EQ(frame.StatusBar().PaneText(0), QStringLiteral("0 6  : 5"));
    ASSERT_EQ(paneMessages.count(), 1);
    EXPECT_EQ(paneMessages.at(0).at(0).toUInt(), static_cast<unsigned>(ID_WEB_BACK));
    EXPECT_EQ(control.GetSelectedItem(), control.GetRootItem()) << "the selection stays";
}
