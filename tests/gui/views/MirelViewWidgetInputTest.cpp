/*
 * Drives the item view with simulated clicks, keys, wheel turns and drops, and checks that the
 * tree control, Qt's model and view, and the document agree afterwards. Tests fill the view from
 * the sample document or from generated items, find rows by item name and turn them into points
 * for the mouse. Dialogs, frames and handlers that a test replaces are set before the sample is
 * shown. Row handles last only as long as their rows, so after a rebuild they must be looked up
 * again, while the items stay usable.
 */
#include "ViewWidgetFixture.h"

#include "CScriptedItemDialogs.h"

#include "CCommandRouter.h"
#include "CMenuBuilder.h"
#include "CRecordingWnd.h"
#include "CommandIds.h"
#include "MenuResources.h"
#include "PointParam.h"
#include "TextOrder.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QStyleHints>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>

namespace {
// Long enough for a rename that was asked for to have started.
constexpr int kEditorWait = 5000;
} // namespace

// Selecting and renaming use the same click, so the test goes through the cases in order: a click
// that selects, a click beside the selected name, and a click on the selected name, which alone
// opens the editor.
TEST_F(ViewWidgetTest, AClickOnTheSelectedNameRenamesTheItemWithEnter) {
    ShowSample();
    CItemBase* item = sample["経費精算"];
    HTREEITEM row = RowOf("経費精算");

    // The first click selects; it does not rename.
    Click(NamePoint(row));
    EXPECT_EQ(Tree().GetSelectedItem(), row);
    EXPECT_EQ(doc.GetCurrentItem(), item);
    EXPECT_EQ(widget->TreeWidget().CurrentRow(), row);
    // Runs the pending edit at once instead of waiting for its delay. True means that one was
    // pending; the missing editor then shows that it was turned down, not merely late.
    EXPECT_TRUE(widget->RunScheduledLabelEdit());
    EXPECT_EQ(widget->LabelEditor(), nullptr);

    // A click beside the name of the selected row does not either.
    Click(BesideNamePoint(row));
    EXPECT_TRUE(widget->RunScheduledLabelEdit());
    EXPECT_EQ(widget->LabelEditor(), nullptr);

    Click(NamePoint(row));
    // Here the real delay is waited out, so the path from the click to the open editor is tested
    // without the shortcut used above.
    ASSERT_TRUE(QTest::qWaitFor([&] { return widget->LabelEditor() != nullptr; }, kEditorWait));
    QLineEdit* editor = widget->LabelEditor();
    EXPECT_EQ(editor->text(), QString::fromUtf8("経費精算"));
    EXPECT_TRUE(editor->hasFocus());
    editor->setText(QString::fromUtf8("交通費\tの精算"));
    SaveScreenshot("item_view_rename");
    QTest::keyClick(editor, Qt::Key_Return);

    EXPECT_EQ(widget->LabelEditor(), nullptr);
    // A tab would start the next column; it becomes a space.
    EXPECT_EQ(item->GetName(), "交通費 の精算");
    EXPECT_EQ(CColumnTreeView::SplitLabel(Tree().GetItemText(row)).front(), item->GetName());
    // The row's label holds all five columns in one text. A tab left in the new name would split
    // it into six parts and push the other columns one place to the right.
    EXPECT_EQ(CColumnTreeView::SplitLabel(Tree().GetItemText(row)).size(), 5U);
    EXPECT_EQ(widget->Model().data(widget->Model().IndexOf(row)).toString(),
              QString::fromUtf8("交通費 の精算"));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(widget->TreeWidget().hasFocus());
}

TEST_F(ViewWidgetTest, EscapeAndDoubleClicksLeaveTheNameAlone) {
    ShowSample();
    CItemBase* item = sample["読書"];
    // This item lies in a closed folder. Its row exists in the tree control but has no place on
    // screen to click until the folder is opened.
    EnsureRowShown("読書");
    HTREEITEM row = RowOf("読書");

    // The first click selects the row and the second, on the name now selected, asks for the
    // editor.
    Click(NamePoint(row));
    Click(NamePoint(row));
    ASSERT_TRUE(QTest::qWaitFor([&] { return widget->LabelEditor() != nullptr; }, kEditorWait));
    widget->LabelEditor()->setText(QStringLiteral("changed"));
    QTest::keyClick(widget->LabelEditor(), Qt::Key_Escape);
    EXPECT_EQ(widget->LabelEditor(), nullptr);
    EXPECT_EQ(item->GetName(), "読書");

    // A double click on the selected name runs the item instead.
    recorder->commands.clear();
    DoubleClick(NamePoint(row));
    // False means that no edit is pending at all, unlike after a single click, where one is
    // pending even if it opens nothing.
    EXPECT_FALSE(widget->RunScheduledLabelEdit()) << "a double click asks for no rename";
    EXPECT_EQ(widget->LabelEditor(), nullptr);
    EXPECT_EQ(item->GetName(), "読書");
    EXPECT_FALSE(doc.IsModified());

    // The rename command (F2) opens the editor at once, on any row.
    widget->View().SelectRow(RowOf("買い物リスト"));
    // The command needs no wait: the editor is there when OnCmdMsg returns, with no click or delay
    // before it.
    widget->View().OnCmdMsg(ID_ITEM_RENAME, nullptr);
    ASSERT_NE(widget->LabelEditor(), nullptr);
    widget->LabelEditor()->setText(QString::fromUtf8("買い物メモ"));
    widget->TreeWidget().setFocus(); // leaving the editor keeps the name too
    EXPECT_EQ(widget->LabelEditor(), nullptr);
    EXPECT_EQ(sample["買い物リスト"]->GetName(), "買い物メモ");
    EXPECT_TRUE(doc.IsModified());
}

// An editor must not outlive its row or write its text anywhere once the row is gone. Both ways of
// losing a row are tried with changed text in the editor: clearing the children of a feed and
// rebuilding the whole tree.
TEST_F(ViewWidgetTest, ARenameEndsUnchangedWhenItsRowGoes) {
    ShowSample();
    auto rename = [&](const char* name) {
        widget->View().SelectRow(RowOf(name));
        widget->View().OnCmdMsg(ID_ITEM_RENAME, nullptr);
        EXPECT_NE(widget->LabelEditor(), nullptr);
        // EXPECT_NE does not stop the test, so the pointer is checked again before it is used.
        if (widget->LabelEditor())
            widget->LabelEditor()->setText(QStringLiteral("lost"));
    };
    // The feed's entries are cleared below it.
    rename("セキュリティ更新について");
    widget->View().SendMessage(UM_CLEAR_CHILD_ROWS, 0,
                               reinterpret_cast<LPARAM>(RowOf("技術ニュース")));
    EXPECT_EQ(widget->LabelEditor(), nullptr);
    // Every row is made anew.
    rename("経費精算");
    doc.UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
    EXPECT_EQ(widget->LabelEditor(), nullptr);
    // Lets queued events run before the names are compared, so a late write from a closed editor
    // would be caught here.
    QApplication::processEvents();

    EXPECT_EQ(sample["セキュリティ更新について"]->GetName(), "セキュリティ更新について");
    EXPECT_EQ(sample["経費精算"]->GetName(), "経費精算");
    EXPECT_FALSE(doc.IsModified());
    // The next rename works as usual.
    rename("経費精算");
    // The same text that was dropped twice is stored this time, because the row is still there
    // when Enter is pressed.
    QTest::keyClick(widget->LabelEditor(), Qt::Key_Return);
    EXPECT_EQ(sample["経費精算"]->GetName(), "lost");
}

TEST_F(ViewWidgetTest, ADoubleClickSelectsTheRowAndRunsTheExecuteCommand) {
    ShowSample();
    HTREEITEM row = RowOf("Tolvar2 ホームページ");
    // Showing the sample may already have recorded commands; from here on the recorder holds those
    // of the double click.
    recorder->commands.clear();
    DoubleClick(BesideNamePoint(row));
    EXPECT_EQ(Tree().GetSelectedItem(), row);
    EXPECT_EQ(doc.GetCurrentItem(), sample["Tolvar2 ホームページ"]);
    // The count must be exactly one: a double click is made of two presses, and neither may run
    // the item by itself.
    EXPECT_EQ(std::count(recorder->commands.begin(), recorder->commands.end(), ID_ITEM_EXECUTE), 1);
    EXPECT_EQ(ui.OpenedTargets(), std::vector<std::string>{"https://example.com/tolvar2/"});
}

// The expected orders are computed here with the standard sort and the shared name comparison,
// then compared with the children in the tree control. Sorting applies to the children of the
// selected row, so the folder is selected first.
TEST_F(ViewWidgetTest, HeaderClicksSortTheSelectedRowsChildrenEachColumnToggling) {
    ShowSample();
    HTREEITEM work = RowOf("仕事");
    SelectRowOf("仕事");
    const std::vector<std::string> before = ChildNames(work);
    QHeaderView& header = widget->HeaderWidget();
    // Clicks the middle of a section, well away from its edges, where a press would take hold of
    // the resize handle instead.
    auto clickColumn = [&](int column) {
        const QPoint point(header.sectionViewportPosition(column) + header.sectionSize(column) / 2,
                           header.height() / 2);
        QTest::mouseClick(header.viewport(), Qt::LeftButton, Qt::NoModifier, point);
    };
    auto byName = [](bool descending) {
        return [descending](const std::string& left, const std::string& right) {
            const int order = CompareInCodeOrder(left, right);
            return descending ? order > 0 : order < 0;
        };
    };

    // Every column starts ascending, so its first click sorts descending.
    clickColumn(0);
    std::vector<std::string> expected = before;
    std::stable_sort(expected.begin(), expected.end(), byName(true));
    EXPECT_EQ(ChildNames(work), expected);
    EXPECT_TRUE(doc.IsModified());
    clickColumn(0);
    std::stable_sort(expected.begin(), expected.end(), byName(false));
    EXPECT_EQ(ChildNames(work), expected);
    // The value is the column's direction, 1 for descending and 0 for ascending. Two clicks took
    // column 0 from 0 to 1 and back to 0.
    EXPECT_EQ(widget->View().GetHeaderItemValue(0), 0);

    // The size column keeps its own direction: descending first.
    clickColumn(3);
    EXPECT_EQ(widget->View().GetSortColumn(), 3);
    EXPECT_EQ(widget->View().GetHeaderItemValue(3), 1);
    // The cells compare as text, and '1' comes after '0', so a descending sort puts "100 %" first.
    EXPECT_EQ(ChildNames(work).front(), "会議の準備"); // "100 %" before "0 %" and "0/1"
    // Qt shows the rows in the new order.
    EXPECT_EQ(CTreeModel::RowOf(widget->Model().index(0, 0, widget->Model().IndexOf(work))),
              sample["会議の準備"]->GetTreeItem());

    // The menu's sort goes by name whatever column was clicked last.
    CCommandRouter router;
    router.SetRoute({&widget->View()});
    // Column 0 stood at ascending after its two clicks, so this sort by name turns it to
    // descending, just as another click on its title would.
    ASSERT_TRUE(router.Execute(ID_SORT));
    EXPECT_EQ(widget->View().GetSortColumn(), 0);
    std::stable_sort(expected.begin(), expected.end(), byName(true));
    EXPECT_EQ(ChildNames(work), expected);
    EXPECT_EQ(widget->View().GetHeaderItemValue(3), 1) << "the size column keeps its direction";
}

TEST_F(ViewWidgetTest, ResizingAColumnWidensItsCellsWithoutSorting) {
    ShowSample();
    HTREEITEM work = RowOf("仕事");
    SelectRowOf("仕事");
    const std::vector<std::string> before = ChildNames(work);
    QHeaderView& header = widget->HeaderWidget();
    // The last pixel of column 1, where the header takes a press as the start of a resize and not
    // as a click on the title.
    const int edge = header.sectionViewportPosition(1) + header.sectionSize(1) - 1;
    const int y = header.height() / 2;
    QTest::mousePress(header.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(edge, y));
    QTest::mouseMove(header.viewport(), QPoint(edge + 30, y));
    QTest::mouseMove(header.viewport(), QPoint(edge + 60, y));
    QTest::mouseRelease(header.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(edge + 60, y));

    EXPECT_EQ(ChildNames(work), before);
    // The column starts 40 pixels wide and its edge is dragged 60 to the right, giving 100. The
    // total grows from 900 to 960 in the same way.
    EXPECT_EQ(widget->View().GetHeaderItemWidth(1), 100);
    EXPECT_EQ(widget->View().GetColumnWidth(1), 100);
    EXPECT_EQ(widget->View().GetTotalWidth(), 480 + 100 + 120 + 60 + 200);
    EXPECT_FALSE(doc.IsModified());

    // Moving a column reorders only the header; the view keeps the order.
    const int from = header.sectionViewportPosition(4) + 20;
    const int to = header.sectionViewportPosition(0) + 20;
    QTest::mousePress(header.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(from, y));
    for (int x = from; x >= to; x -= 40)
        QTest::mouseMove(header.viewport(), QPoint(x, y));
    QTest::mouseRelease(header.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(to, y));
    EXPECT_EQ(widget->View().GetHeaderOrder(), (std::vector<int>{4, 0, 1, 2, 3}));
    EXPECT_EQ(ChildNames(work), before);
}

TEST_F(ViewWidgetTest, DraggingARowOntoAnotherMovesItThere) {
    ShowSample();
    CItemBase* moved = sample["見積もりの確認"];
    HTREEITEM source = RowOf("見積もりの確認");
    HTREEITEM target = RowOf("趣味");
    // The sample must start unmodified, or the check after the drop would prove nothing about the
    // move.
    ASSERT_FALSE(doc.IsModified());
    const QPoint start = NamePoint(source);
    const QPoint end = NamePoint(target);

    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, start);
    // Ten pixels with the button held are enough to begin the drag; the image must exist from then
    // on.
    QTest::mouseMove(Viewport(), start + QPoint(0, 10));
    ASSERT_TRUE(widget->View().IsDragging());
    ASSERT_NE(widget->DragImage(), nullptr);
    EXPECT_TRUE(widget->DragImage()->isVisible());
    // Walks down in small steps, so the rows in between are passed as with a real pointer. This
    // relies on the target lying below the source.
    for (int y = start.y() + 10; y < end.y(); y += 8)
        QTest::mouseMove(Viewport(), QPoint(start.x(), y));
    QTest::mouseMove(Viewport(), end);
    EXPECT_EQ(Tree().GetDropHilightItem(), target);
    // The image hangs above the pointer by its hot spot.
    const QPoint pointer = Viewport()->mapTo(widget, end);
    EXPECT_EQ(widget->DragImage()->pos(), pointer - QPoint(0, 20));
    SaveScreenshot("item_view_drag");
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, end);

    EXPECT_FALSE(widget->View().IsDragging());
    EXPECT_EQ(widget->DragImage(), nullptr);
    EXPECT_EQ(Tree().GetDropHilightItem(), nullptr);
    // A row dropped onto another becomes its first child, ahead of those already there.
    EXPECT_EQ(ChildNames(target).front(), "見積もりの確認");
    // The row is taken from the item again instead of from source, because a moved row need not
    // keep its handle.
    EXPECT_EQ(Tree().GetParentItem(moved->GetTreeItem()), target);
    EXPECT_TRUE(doc.IsModified());
    // Qt shows the row in its new place.
    EXPECT_EQ(widget->Model().IndexOf(moved->GetTreeItem()).parent(),
              widget->Model().IndexOf(target));

    // The next write-back keeps the move.
    doc.UpdateAllViews(nullptr, HINT_STORE_ROWS);
    // The parent index belongs to the item, not to the row; it is compared after the write-back
    // has carried the tree's shape into the document.
    EXPECT_EQ(moved->GetParentIndex(), sample["趣味"]->GetIndex());
}

TEST_F(ViewWidgetTest, ADragEndingOnItsOwnRowOrOnNothingMovesNothing) {
    ShowSample();
    HTREEITEM source = RowOf("会議の準備");
    const QPoint start = NamePoint(source);
    const std::vector<std::string> before = ChildNames(RowOf("仕事"));

    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, start);
    // The pointer first leaves far enough to start a drag and then comes back, so this is a real
    // drop on the source row and not a plain click.
    QTest::mouseMove(Viewport(), start + QPoint(0, 30));
    ASSERT_TRUE(widget->View().IsDragging());
    QTest::mouseMove(Viewport(), start);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_FALSE(widget->View().IsDragging());
    EXPECT_EQ(widget->View().GetDragSource(), nullptr);

    // Escape ends a drag too.
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(Viewport(), start + QPoint(0, 30));
    ASSERT_TRUE(widget->View().IsDragging());
    QTest::keyClick(&widget->TreeWidget(), Qt::Key_Escape);
    EXPECT_FALSE(widget->View().IsDragging());
    EXPECT_EQ(widget->DragImage(), nullptr);
    // The button is still down after Escape. Its release happens 30 pixels lower and must not be
    // taken as a drop there.
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, start + QPoint(0, 30));

    EXPECT_EQ(ChildNames(RowOf("仕事")), before);
    EXPECT_FALSE(doc.IsModified());
    // No rename follows the drag.
    EXPECT_FALSE(widget->RunScheduledLabelEdit());
    EXPECT_EQ(widget->LabelEditor(), nullptr);
    EXPECT_EQ(widget->LabelEditor(), nullptr);
}

TEST_F(ViewWidgetTest, KeysMoveTheCaretAndFoldRowsInStepWithTheTreeControl) {
    // Stands in for the main frame and records the window messages that the view passes on.
    CRecordingWnd frame;
    widget->SetMainFrame(&frame);
    ShowSample();
    SelectRowOf("プロジェクトA");
    CItemBase* project = sample["プロジェクトA"];

    QTest::keyClick(&widget->TreeWidget(), Qt::Key_Left);
    EXPECT_FALSE(Tree().IsExpanded(project->GetTreeItem()));
    EXPECT_FALSE(widget->RowRect(RowOf("設計書.pdf")).isValid());
    // With the folder closed its children are skipped, so one step down reaches the next row on
    // the same level.
    QTest::keyClick(&widget->TreeWidget(), Qt::Key_Down);
    EXPECT_EQ(doc.GetCurrentItem(), sample["リンク集"]);
    EXPECT_EQ(Tree().GetSelectedItem(), RowOf("リンク集"));
    // The frame saw the keys first, as virtual-key codes.
    ASSERT_GE(frame.messages.size(), 2U);
    // The last two messages are the two key presses in order: 0x25 is the virtual-key code of the
    // left arrow and 0x28 that of the down arrow.
    EXPECT_EQ(frame.messages[frame.messages.size() - 2].message, WM_KEYDOWN);
    EXPECT_EQ(frame.messages[frame.messages.size() - 2].wParam, 0x25U);
    EXPECT_EQ(frame.messages.back().wParam, 0x28U);

    // The folded state is what the document keeps, and what a rebuild shows.
    doc.UpdateAllViews(nullptr, HINT_STORE_ROWS);
    EXPECT_EQ(project->GetExpanded(), 0);
    doc.UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
    EXPECT_FALSE(widget->TreeWidget().Rows().ShowsChildren(project->GetTreeItem()));
    EXPECT_TRUE(widget->TreeWidget().Rows().ShowsChildren(RowOf("仕事")));
    EXPECT_EQ(widget->TreeWidget().CurrentRow(), RowOf("リンク集"));

    // Unfolding in the tree control shows in Qt.
    Tree().Expand(RowOf("趣味"), true);
    EXPECT_TRUE(widget->RowRect(RowOf("読書")).isValid());
}

TEST_F(ViewWidgetTest, ARightClickSelectsTheRowOpensTheRowMenuAndStartsAGesture) {
    CRecordingWnd frame;
    CCommandRouter router;
    // The menu's commands are routed to the view first and to the document after it.
    router.SetRoute({&widget->View(), &doc});
    widget->SetMainFrame(&frame);
    widget->SetCommandRouter(&router);
    ShowSample();
    HTREEITEM row = RowOf("設計書.pdf");
    const QPoint point = BesideNamePoint(row);

    QTest::mousePress(Viewport(), Qt::RightButton, Qt::NoModifier, point);
    EXPECT_EQ(Tree().GetSelectedItem(), row);
    ASSERT_FALSE(frame.messages.empty());
    // Other messages may have been recorded too, so the press is searched for instead of expected
    // at a fixed place.
    const auto pressed = std::find_if(frame.messages.begin(), frame.messages.end(),
                                      [](const auto& m) { return m.message == WM_RBUTTONDOWN; });
    ASSERT_NE(pressed, frame.messages.end());
    EXPECT_EQ(PointFromParam(pressed->lParam), (CPoint{point.x(), point.y()}));

    QMenu* menu = widget->ContextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    // The resource has one outer entry whose children are the commands of the popup menu.
    const CMenuEntry& resource = LoadMenuResource(IDR_ITEM_MENU)->entries.front();
    std::vector<UINT> shown;
    for (QAction* action : menu->actions()) {
        // Separators and submenus are left out here, as in the list built from the resource, so
        // both hold the direct commands. The comparison then covers their order as well.
        if (!action->isSeparator() && !action->menu())
            shown.push_back(CMenuBuilder::CommandIdOf(*action));
    }
    std::vector<UINT> expected;
    for (const CMenuEntry& entry : resource.children) {
        if (entry.kind == MenuEntryKind::Command)
            expected.push_back(entry.id);
    }
    EXPECT_EQ(shown, expected);
    menu->close();
    QApplication::processEvents();
    QTest::mouseRelease(Viewport(), Qt::RightButton, Qt::NoModifier, point);
}

TEST_F(ViewWidgetTest, TheHeaderAndTheRowsScrollSidewaysTogether) {
    ShowSample();
    widget->resize(500, 400);
    QApplication::processEvents();
    QScrollBar& bar = widget->HorizontalBar();
    ASSERT_TRUE(bar.isVisible());
    // The sample's columns are 900 pixels wide in all and the widget shows 500, so 400 are left to
    // scroll.
    EXPECT_EQ(bar.maximum(), 900 - 500);
    EXPECT_EQ(bar.pageStep(), 500);
    EXPECT_EQ(widget->TreeWidget().geometry().bottom(), bar.geometry().top() - 1);

    // A page is 500 pixels but the range ends at 400, so the bar stops there.
    bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(widget->View().GetScrollOffset(), 400);
    EXPECT_EQ(bar.value(), 400);
    // The header keeps its full width and is moved as a whole. At -400 with 900 pixels its right
    // edge is at 499, the last column of the widget; the rows are moved in the same way.
    EXPECT_EQ(widget->HeaderWidget().geometry(),
              QRect(-400, 0, 900, widget->View().GetHeaderHeight()));
    EXPECT_EQ(widget->TreeWidget().geometry().left(), -400);
    EXPECT_EQ(widget->TreeWidget().geometry().right(), 499);
    SaveScreenshot("item_view_scrolled");
    bar.triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(widget->View().GetScrollOffset(), 400 - CColumnTreeView::kLineScroll);
    EXPECT_EQ(widget->HeaderWidget().geometry().left(), -(400 - CColumnTreeView::kLineScroll));

    // A sideways wheel turn scrolls the same way.
    const int before = widget->View().GetScrollOffset();
    const QPoint inside(100, 100);
    // A positive horizontal turn of 120 scrolls back to the left, so the offset must shrink. It
    // starts one line step below the maximum, which leaves room for that.
    QWheelEvent wheel(inside, Viewport()->mapToGlobal(inside), QPoint(), QPoint(120, 0),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Viewport(), &wheel);
    EXPECT_LT(widget->View().GetScrollOffset(), before);
    EXPECT_EQ(widget->HeaderWidget().geometry().left(), -widget->View().GetScrollOffset());

    // Wide enough again: no bar, nothing shifted.
    widget->resize(1000, 400);
    QApplication::processEvents();
    EXPECT_FALSE(bar.isVisible());
    EXPECT_EQ(widget->View().GetScrollOffset(), 0);
    EXPECT_EQ(widget->HeaderWidget().geometry().left(), 0);
    EXPECT_EQ(widget->TreeWidget().geometry().height(), 400 - widget->View().GetHeaderHeight());
}

TEST_F(ViewWidgetTest, DroppedFilesReachTheViewAndBecomeLinksBelowTheSelectedRow) {
    auto scripted = std::make_unique<CScriptedItemDialogs>();
    // The widget takes ownership of the dialogs, so a reference is kept to queue answers and read
    // the calls later.
    CScriptedItemDialogs& dialogs = *scripted;
    dialogs.QueueFileDrop(true);
    widget->SetItemDialogs(std::move(scripted));
    ShowSample();
    SelectRowOf("趣味");
    HTREEITEM hobby = RowOf("趣味");
    const int before = Tree().GetChildCount(hobby);
    CTempDir folder;
    const std::string file = folder.WriteFile("読書記録.txt", "x");
    const std::string other = folder.WriteFile("Résumé 한국 😀.pdf", "x");
    // As a file manager lists a name that is not UTF-8: its bytes percent-encoded.
    folder.WriteFile("sjis-\x95\xF1.txt", "x");
    const QUrl notUtf8(QStringLiteral("file://") + QString::fromUtf8(folder.Path().string()) +
                       QStringLiteral("/sjis-%95%F1.txt"));

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromUtf8(file.c_str())), notUtf8,
                  QUrl::fromLocalFile(QString::fromUtf8(other.c_str()))});
    // The pointer is over a different row on purpose, to show that the selection decides where the
    // links go.
    const QPoint point = Viewport()->mapTo(widget, NamePoint(RowOf("仕事")));
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QDropEvent dropped(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &dropped);

    ASSERT_EQ(dialogs.CallsOf(CScriptedItemDialogs::Kind::FileDrop).size(), 1U);
    // The name that cannot be decoded is taken out before the dialog is asked, and the others keep
    // their order.
    EXPECT_EQ(dialogs.CallsOf(CScriptedItemDialogs::Kind::FileDrop)[0].paths,
              (std::vector<std::string>{file, other}));
    // Looked up again, since adding the links may have made the rows anew and the old handle must
    // not be relied on.
    hobby = RowOf("趣味");
    ASSERT_EQ(Tree().GetChildCount(hobby), before + 2) << "below the selected row, not the one under the mouse";
    // Children are counted from 0, so index before is the first of the two new rows and the last
    // child is the second.
    CItemBase* link = ItemOfRow(Tree(), Tree().GetChildAt(hobby, before));
    EXPECT_EQ(link->GetType(), CItemBase::kFile);
    EXPECT_EQ(link->GetReference(), file);
    EXPECT_EQ(ItemOfRow(Tree(), Tree().GetLastChildItem(hobby))->GetReference(), other);
    ASSERT_EQ(ui.Messages().size(), 1U) << "the name that is not UTF-8 is left out and named";
    // Each of the two undecodable bytes appears in the message as one replacement character,
    // U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_NE(ui.Messages()[0].find(folder.File("sjis-\xEF\xBF\xBD\xEF\xBF\xBD.txt")), std::string::npos)
        << ui.Messages()[0];
}

// A source that deletes what was moved would lose files the view only
// links: a file drop is never a move, whatever the keys say.
TEST_F(ViewWidgetTest, AFileDropTellsTheSourceCopyWhenLinkedAndNothingWhenCancelled) {
    struct Case {
        const char* name;
        Qt::KeyboardModifiers keys;
        bool confirmed;
        Qt::DropAction told;
    };
    const Case cases[] = {
        {"Shift, confirmed", Qt::ShiftModifier, true, Qt::CopyAction},
        {"Shift, cancelled", Qt::ShiftModifier, false, Qt::IgnoreAction},
        {"Ctrl+Shift, confirmed", Qt::ControlModifier | Qt::ShiftModifier, true, Qt::CopyAction},
        {"no key, cancelled", Qt::NoModifier, false, Qt::IgnoreAction},
    };
    auto scripted = std::make_unique<CScriptedItemDialogs>();
    CScriptedItemDialogs& dialogs = *scripted;
    widget->SetItemDialogs(std::move(scripted));
    ShowSample();
    CTempDir folder;
    const std::string file = folder.WriteFile("議事録.txt", "x");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromUtf8(file.c_str()))});
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        SelectRowOf("趣味");
        // Counted anew for each case, because the links of confirmed cases stay in the tree.
        const int before = Tree().GetChildCount(RowOf("趣味"));
        dialogs.QueueFileDrop(row.confirmed);
        const QPoint point = Viewport()->mapTo(widget, NamePoint(RowOf("仕事")));
        QDragEnterEvent enter(point, offered, &data, Qt::LeftButton, row.keys);
        QApplication::sendEvent(widget, &enter);
        EXPECT_NE(enter.dropAction(), Qt::MoveAction) << "the drag over offers no move either";
        QDropEvent dropped(QPointF(point), offered, &data, Qt::LeftButton, row.keys);
        // Qt proposes a move for Shift alone. The check makes sure that this case really starts
        // from a proposed move that the view has to replace.
        if (row.keys == Qt::ShiftModifier) {
            ASSERT_EQ(dropped.proposedAction(), Qt::MoveAction) << "what the source proposes";
        }

        QApplication::sendEvent(widget, &dropped);

        // The action of a drop that was not accepted does not count for the source, so it is
        // compared as IgnoreAction.
        EXPECT_EQ(dropped.isAccepted() ? dropped.dropAction() : Qt::IgnoreAction, row.told);
        EXPECT_EQ(Tree().GetChildCount(RowOf("趣味")), before + (row.confirmed ? 1 : 0));
    }
    // The dialog is asked once per case, four times in all, whether or not the answer is to link.
    EXPECT_EQ(dialogs.CallsOf(CScriptedItemDialogs::Kind::FileDrop).size(), std::size(cases));
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(ViewWidgetTest, DroppedTextBecomesATodoBelowTheSelectedRow) {
    std::vector<std::vector<std::string>> droppedFiles;
    // This handler takes the place of the usual handling of dropped files: it notes the paths and
    // reports that nothing was linked.
    widget->SetFileDropHandler([&](const std::vector<std::string>& paths) {
        droppedFiles.push_back(paths);
        return false;
    });
    ShowSample();
    SelectRowOf("趣味");
    const QPoint point = Viewport()->mapTo(widget, NamePoint(RowOf("仕事")));
    // Sends the enter and drop events of one drag and returns the action offered while dragging
    // over the view. That action follows the keys, although the drop itself is refused in each
    // case.
    auto drop = [&](QMimeData& data, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data,
                              Qt::LeftButton, keys);
        QApplication::sendEvent(widget, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(point), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data,
                           Qt::LeftButton, keys);
        QApplication::sendEvent(widget, &dropped);
        // The source always hears that nothing was dropped.
        EXPECT_FALSE(dropped.isAccepted());
        return enter.dropAction();
    };

    QMimeData text;
    text.setText(QString::fromUtf8("図書館へ行く\r\n返却期限は金曜日"));
    EXPECT_EQ(drop(text), Qt::CopyAction);
    HTREEITEM hobby = RowOf("趣味");
    ASSERT_EQ(Tree().GetChildCount(hobby), 2);
    CItemBase* added = ItemOfRow(Tree(), Tree().GetLastChildItem(hobby));
    EXPECT_EQ(added->GetType(), CItemBase::kTodo);
    // The name is the first line of the text, up to the line break; the memo keeps the whole text
    // with its CR LF.
    EXPECT_EQ(added->GetName(), "図書館へ行く");
    EXPECT_EQ(added->GetMemo(), "図書館へ行く\r\n返却期限は金曜日");
    EXPECT_TRUE(doc.IsModified());

    // A link from a browser arrives as its address.
    QMimeData link;
    link.setUrls({QUrl(QStringLiteral("https://example.com/a?b=c"))});
    EXPECT_EQ(drop(link, Qt::ShiftModifier), Qt::MoveAction);
    EXPECT_EQ(ItemOfRow(Tree(), Tree().GetLastChildItem(hobby))->GetName(),
              "https://example.com/a?b=c");

    // Files take the file-drop road and make no TODO.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromUtf8("/tmp/報告書.txt"))});
    EXPECT_EQ(drop(files, Qt::ControlModifier | Qt::ShiftModifier), Qt::LinkAction);
    ASSERT_EQ(droppedFiles.size(), 1U);
    EXPECT_EQ(droppedFiles.front(), std::vector<std::string>{"/tmp/報告書.txt"});
    // Still the three children from before: the original one, the text and the link.
    EXPECT_EQ(Tree().GetChildCount(hobby), 3);

    // Anything else is refused with a message.
    QMimeData other;
    other.setData(QStringLiteral("application/x-other"), "data");
    EXPECT_EQ(drop(other, Qt::ControlModifier), Qt::CopyAction);
    // The whole list is compared, so this also shows that none of the earlier drops raised a
    // message.
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"UnExpection Format 13\n"});
    EXPECT_EQ(Tree().GetChildCount(hobby), 3);
}

// The caret keys of a tree: up and down step through the rows seen, home and
// end go to the ends, left closes an open row or goes to the parent, right
// opens a closed row or goes to its first child, plus and minus open and
// close, typing finds the next row whose name starts with what was typed.
TEST_F(ViewWidgetTest, TheCaretKeysWalkAndFoldTheRowsAsATreeDoes) {
    ShowSample();
    struct Case {
        const char* name;
        const char* from;
        Qt::Key key;
        const char* to;
        const char* folded; // a row closed afterwards (or null)
        const char* opened; // a row open afterwards (or null)
    };
    // The order of the cases matters: each sets its own starting row, but the open and closed
    // state carries over. "down skips" needs the folder that the case before it closed, and the
    // second "right" needs it opened by the first.
    const Case cases[] = {
        {"down", "仕事", Qt::Key_Down, "企画書を書く", nullptr, nullptr},
        {"up", "企画書を書く", Qt::Key_Up, "仕事", nullptr, nullptr},
        {"up at the top stays", "マイブック", Qt::Key_Up, "マイブック", nullptr, nullptr},
        {"home", "経費精算", Qt::Key_Home, "マイブック", nullptr, nullptr},
        {"left on an open row closes it", "プロジェクトA", Qt::Key_Left, "プロジェクトA",
         "プロジェクトA", nullptr},
        {"down skips what a closed row holds", "プロジェクトA", Qt::Key_Down, "リンク集",
         "プロジェクトA", nullptr},
        {"right on a closed row opens it", "プロジェクトA", Qt::Key_Right, "プロジェクトA", nullptr,
         "プロジェクトA"},
        {"right on an open row goes to its first child", "プロジェクトA", Qt::Key_Right,
         "仕様のレビュー", nullptr, "プロジェクトA"},
        {"left on a child goes to its parent", "仕様のレビュー", Qt::Key_Left, "プロジェクトA",
         nullptr, "プロジェクトA"},
        {"plus opens", "趣味", Qt::Key_Plus, "趣味", nullptr, "趣味"},
        {"minus closes", "趣味", Qt::Key_Minus, "趣味", "趣味", nullptr},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        SelectRowOf(row.from);
        QTest::keyClick(&widget->TreeWidget(), row.key);
        EXPECT_EQ(Tree().GetSelectedItem(), RowOf(row.to));
        EXPECT_EQ(widget->TreeWidget().CurrentRow(), RowOf(row.to));
        if (row.folded) {
            EXPECT_FALSE(Tree().IsExpanded(RowOf(row.folded)));
        }
        // An opened row is checked in Qt's list of shown rows as well as in the tree control,
        // since the two could drift apart.
        if (row.opened) {
            EXPECT_TRUE(Tree().IsExpanded(RowOf(row.opened)));
            EXPECT_TRUE(widget->TreeWidget().Rows().ShowsChildren(RowOf(row.opened)));
        }
    }
}

TEST_F(ViewWidgetTest, PageKeysMoveAViewportAtATimeAndTheCaretStaysInView) {
    for (int i = 0; i < 200; ++i)
        doc.CreateItem(CItemBase::kPlain)->SetName("row" + std::to_string(i));
    doc.UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
    Show();
    CDragTreeView& rows = widget->TreeWidget();
    // Whole rows that fit, rounded down: a viewport of 400 pixels with rows of 18 would give 22.
    const int perPage = rows.viewport()->height() / widget->RowHeight();
    ASSERT_GT(perPage, 3);
    widget->View().SelectRow(rows.Rows().RowAt(0));
    QTest::keyClick(&rows, Qt::Key_PageDown);
    // The first page shows positions 0 to perPage - 1, so the caret lands on the first row beyond
    // it and the view has to scroll.
    EXPECT_EQ(rows.Rows().PositionOf(Tree().GetSelectedItem()), perPage);
    const QRect caret = widget->RowRect(Tree().GetSelectedItem());
    EXPECT_TRUE(rows.viewport()->rect().contains(caret)) << "scrolled so that the caret shows whole";
    QTest::keyClick(&rows, Qt::Key_PageUp);
    EXPECT_EQ(rows.Rows().PositionOf(Tree().GetSelectedItem()), 0);
    QTest::keyClick(&rows, Qt::Key_End);
    EXPECT_EQ(rows.Rows().PositionOf(Tree().GetSelectedItem()), rows.Rows().Count() - 1);
    EXPECT_EQ(rows.verticalScrollBar()->value(), rows.verticalScrollBar()->maximum());
    EXPECT_TRUE(rows.viewport()->rect().contains(widget->RowRect(Tree().GetSelectedItem())));
}

TEST_F(ViewWidgetTest, TypingANamesStartFindsTheNextRowWithIt) {
    ShowSample();
    SelectRowOf("マイブック");
    // The three keys come quickly enough to count as one word, and "tol" finds "Tolvar2", so case
    // is ignored.
    QTest::keyClicks(&widget->TreeWidget(), "tol");
    EXPECT_EQ(Tree().GetSelectedItem(), RowOf("Tolvar2 ホームページ"));
    // A new word is looked for after the caret, wrapping round to the top.
    SelectRowOf("買い物リスト");
    // Waits until the typed word has expired; otherwise the next key would extend "tol" to "tolt",
    // which no name starts with.
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClick(&widget->TreeWidget(), Qt::Key_T);
    EXPECT_EQ(Tree().GetSelectedItem(), RowOf("Tolvar2 ホームページ"));
}

TEST_F(ViewWidgetTest, AClickOnTheOutlineBoxFoldsTheRowAndADoubleClickOnTheRowToo) {
    ShowSample();
    SelectRowOf("経費精算");
    HTREEITEM work = RowOf("仕事");
    CDragTreeView& rows = widget->TreeWidget();
    // The box sits in the indentation step just left of the icon, so half a step back from the
    // icon hits its middle.
    const QPoint box(rows.IconLeft(work) - CDragTreeView::kIndentation / 2,
                     widget->RowRect(work).center().y());
    Click(box);
    EXPECT_FALSE(Tree().IsExpanded(work));
    // The row selected before was a child of this folder, so closing it must also take that row
    // off the screen.
    EXPECT_FALSE(widget->RowRect(RowOf("経費精算")).isValid());
    Click(box);
    EXPECT_TRUE(Tree().IsExpanded(work));

    HTREEITEM hobby = RowOf("趣味");
    // The folder has to be closed beforehand, or the double click would close it instead of
    // opening it.
    ASSERT_FALSE(Tree().IsExpanded(hobby));
    DoubleClick(BesideNamePoint(hobby));
    EXPECT_EQ(Tree().GetSelectedItem(), hobby);
    EXPECT_TRUE(Tree().IsExpanded(hobby));
    EXPECT_TRUE(widget->RowRect(RowOf("読書")).isValid());
}
