/*
 * Drives a column tree view without real widgets and checks its state, the messages it sends and
 * the painter calls it makes. The fixture builds a 500 by 300 window with three columns (200, 40
 * and 60 wide, 300 in total) under a 20 pixel header, and most expected rectangles follow from
 * those numbers. Tests push input through the view's public handlers; a recording subclass
 * captures messages and overridable callbacks, while a fake host supplies row positions and counts
 * the view's requests. Rows hold raw pointers to items owned elsewhere, so the order of
 * destruction matters.
 */
#include "CColumnTreeView.h"

#include "CFakeTreeHost.h"
#include "CItemBase.h"
#include "CRecordingPainter.h"
#include "CRecordingWnd.h"
#include "CScriptedUIServices.h"
#include "CommandIds.h"
#include "Messages.h"
#include "PointParam.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
using Kind = CRecordingPainter::Kind;

// A column tree view that records what it reports to a subclass.
class CRecordingColumnView final : public CColumnTreeView {
public:
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    struct Cell {
        int column;
        CRect rect;
        std::string text;
        int selectedFlag;
    };

    // Holds messages in arrival order and grows until a test clears it, so tests that loop over
    // cases empty it before each one.
    std::vector<Message> messages;
    // Stays null unless a test wants the order across two windows. It then points to the same
    // vector as the frame's log.
    std::vector<std::string>* log = nullptr;
    std::vector<std::pair<int, std::string>> droppedTexts;
    std::vector<CRect> overlays;
    int dragsEndedWithoutDrop = 0;

    // Returns copies in arrival order. A result taken earlier does not grow, so a test has to call
    // this again after causing more messages.
    std::vector<Message> MessagesOf(UINT message) const {
        std::vector<Message> found;
        for (const Message& entry : messages) {
            if (entry.message == message)
                found.push_back(entry);
        }
        return found;
    }

protected:
    // Records before passing the message on, so an entry exists even when the base class's
    // handling sends further messages, which then follow it in the list. Forwarding keeps the
    // view's own behaviour intact.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        messages.push_back({message, wParam, lParam});
        if (log)
            log->push_back("view " + std::to_string(message));
        return CColumnTreeView::WindowProc(message, wParam, lParam);
    }
    void OnDropText(int format, const std::string& text) override {
        droppedTexts.emplace_back(format, text);
    }
    void DrawRowOverlay(IPainter&, const CRect& rowRect, HTREEITEM, int) override {
        overlays.push_back(rowRect);
    }
    void OnDragEndedWithoutDrop() override { ++dragsEndedWithoutDrop; }
};

// Records the messages a frame receives into a shared log.
class CLoggingFrame final : public CWnd {
public:
    // Must be set before the first message arrives, because WindowProc uses it unchecked.
    std::vector<std::string>* log = nullptr;

protected:
    // Logs and answers 0 without calling the base class, so the frame takes no action on what it
    // receives.
    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override {
        log->push_back("frame " + std::to_string(message));
        return 0;
    }
};

// Gives each test a laid-out view with columns "name" at 0..200, "state" at 200..240 and "size" at
// 240..300.
class ColumnTreeViewTest : public ::testing::Test {
protected:
    // The host is connected first, so it is in place for whatever the later calls request. 13 is
    // the text height from which the 20 pixel header is derived, and a 500 wide window leaves the
    // 300 pixels of columns nothing to scroll.
    void SetUp() override {
        view.SetHost(&host);
        view.InsertHeaderItem(0, "name", 200);
        view.InsertHeaderItem(1, "state", 40);
        view.InsertHeaderItem(2, "size", 60, TextAlign::Right);
        view.OnInitialUpdate(13);
        view.OnSize(500, 300);
    }

    // Links both directions: the row's data points to the item, and Attach tells the item its row.
    // A null parent makes a top-level row. Items are numbered in the order of these calls, so
    // items[0] belongs to the first row added.
    HTREEITEM AddRow(const std::string& label, HTREEITEM parent = nullptr) {
        items.push_back(std::make_unique<CItemBase>());
        HTREEITEM row = view.GetTreeCtrl().InsertItem(label, parent);
        view.GetTreeCtrl().SetItemData(row, items.back().get());
        items.back()->Attach(row, view.GetTreeCtrl());
        return row;
    }

    CScriptedUIServices ui;
    // The vector holds pointers, so an item keeps its address when more rows are added and the raw
    // pointers stored in the tree stay valid.
    std::vector<std::unique_ptr<CItemBase>> items; // outlive the view's rows
    CFakeTreeHost host;
    // Declared last and so destroyed first, while the host and the items its rows point to still
    // exist.
    CRecordingColumnView view;
};
} // namespace

TEST_F(ColumnTreeViewTest, HeaderItemsKeepTheirTextWidthAlignmentValueAndDisplayOrder) {
    // The header is the text height plus 7 pixels.
    EXPECT_EQ(view.GetHeaderHeight(), 13 + 7);
    EXPECT_EQ(view.GetCellMargin(), 9);
    EXPECT_EQ(view.GetHeaderItemCount(), 3);
    EXPECT_EQ(view.GetTotalWidth(), 300);
    EXPECT_EQ(view.GetHeaderItemAlign(2), TextAlign::Right);

    // Sets a value on "state" that later shows whether it follows its item through insertions and
    // deletions.
    view.SetHeaderItemValue(1, 1);
    EXPECT_EQ(view.GetHeaderItemValue(1), 1);
    EXPECT_EQ(view.GetHeaderItemValue(7), 0) << "no such item";

    CRect rect;
    ASSERT_TRUE(view.GetHeaderItemRect(1, rect));
    // "state" starts where the 200 wide "name" ends and is 40 wide, giving 200..240. The bottom
    // edge is the header height.
    EXPECT_EQ(rect, (CRect{200, 0, 240, 20}));
    EXPECT_FALSE(view.GetHeaderItemRect(3, rect));

    // The user drags "size" to the front: only the header's order changes.
    view.SetHeaderOrder({2, 0, 1});
    ASSERT_TRUE(view.GetHeaderItemRect(0, rect));
    // The order lists item indexes from left to right. "size" now fills 0..60, so "name", still
    // item 0, runs from 60 to 260.
    EXPECT_EQ(rect, (CRect{60, 0, 260, 20}));
    EXPECT_EQ(view.GetColumnWidth(0), 200);
    view.SetHeaderOrder({0, 0, 1}); // not a permutation: ignored
    EXPECT_EQ(view.GetHeaderOrder(), (std::vector<int>{2, 0, 1}));

    // Inserting before an item moves the stored values along with the items.
    view.InsertHeaderItem(1, "new", 10);
    // "state" has become item 2 and brought its value 1 with it. Deleting "new" below makes it
    // item 1 again.
    EXPECT_EQ(view.GetHeaderItemValue(2), 1);
    EXPECT_EQ(view.GetHeaderItemText(1), "new");
    EXPECT_TRUE(view.DeleteHeaderItem(1));
    EXPECT_EQ(view.GetHeaderItemValue(1), 1);
    // Deleting the inserted item also renumbers the display order, which returns to the one set
    // before the insertion.
    EXPECT_EQ(view.GetHeaderOrder(), (std::vector<int>{2, 0, 1}));

    // Earlier calls have already raised the counter, so the check compares against its value just
    // before the width change.
    const int changes = host.headerChanges;
    view.SetHeaderItemWidth(0, 300);
    // The total goes from 300 to 400 because "name" grew by 100.
    EXPECT_EQ(view.GetTotalWidth(), 400) << "a width change refreshes the column widths";
    EXPECT_GT(host.headerChanges, changes);
}

TEST_F(ColumnTreeViewTest, ScrollsSidewaysWithinTheColumnsAndLaysOutBothChildren) {
    view.OnSize(200, 300); // columns 300 wide: 100 to scroll
    EXPECT_EQ(view.GetScrollBarState(), (CScrollBarState{0, 300, 200, 0}));

    struct Case {
        const char* name;
        int start;
        ScrollCode code;
        int track;
        int expected;
    };
    // The largest offset is 300 - 200 = 100. A line step is 15 pixels, so 50 becomes 35 going
    // left, while a step left from 0 stays at 0. A track position of 900 is cut to 100, and the
    // last two codes leave the offset alone.
    const Case cases[] = {
        {"line right", 0, ScrollCode::LineRight, 0, 15},
        {"line left at 0", 0, ScrollCode::LineLeft, 0, 0},
        {"line left", 50, ScrollCode::LineLeft, 0, 35},
        {"page right clamps", 0, ScrollCode::PageRight, 0, 100},
        {"page left", 100, ScrollCode::PageLeft, 0, 0},
        {"thumb track", 0, ScrollCode::ThumbTrack, 42, 42},
        {"thumb track beyond", 0, ScrollCode::ThumbTrack, 900, 100},
        {"right end", 0, ScrollCode::Right, 0, 100},
        {"left end", 60, ScrollCode::Left, 0, 0},
        {"thumb position keeps", 60, ScrollCode::ThumbPosition, 5, 60},
        {"end scroll keeps", 60, ScrollCode::EndScroll, 0, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Thumb tracking jumps straight to a position, which puts every case at its own start
        // whatever the previous case left behind.
        view.OnHScroll(ScrollCode::ThumbTrack, c.start);
        view.OnHScroll(c.code, c.track);
        EXPECT_EQ(view.GetScrollOffset(), c.expected);
        // The scroll bar has to show the same position as the offset used for layout.
        EXPECT_EQ(view.GetScrollBarState().nPos, c.expected);
    }

    view.OnHScroll(ScrollCode::ThumbTrack, 40);
    // Both children move left by the offset and grow by it, so that their
    // right edges stay at the window's.
    EXPECT_EQ(view.GetHeaderRect(), (CRect{-40, 0, 200, 20}));
    // At offset 40 the width is 200 + 40 = 240, so the child spans -40..200. The tree begins at
    // 20, directly below the header.
    EXPECT_EQ(view.GetTreeRect(), (CRect{-40, 20, 200, 300}));
}

TEST_F(ColumnTreeViewTest, ColumnsNarrowerThanTheWindowNeverScroll) {
    view.OnSize(800, 300);
    view.OnHScroll(ScrollCode::LineRight);
    view.OnHScroll(ScrollCode::Right);
    // At 800 pixels the 300 wide columns leave no range, so even a jump to the right end stays at
    // 0 and both children fill the window.
    EXPECT_EQ(view.GetScrollOffset(), 0);
    EXPECT_EQ(view.GetHeaderRect(), (CRect{0, 0, 800, 20}));
    EXPECT_EQ(view.GetTreeRect(), (CRect{0, 20, 800, 300}));

    // A window made wider after scrolling pulls the offset back.
    view.OnSize(250, 300);
    view.OnHScroll(ScrollCode::Right);
    // 300 - 250 leaves 50 to scroll. Widening the window to 280 cuts the range to 20, and the
    // offset must follow without any scroll request.
    EXPECT_EQ(view.GetScrollOffset(), 50);
    view.OnSize(280, 300);
    EXPECT_EQ(view.GetScrollOffset(), 20);
}

TEST_F(ColumnTreeViewTest, SetColumnTextReplacesOnlyItsOwnField) {
    struct Case {
        const char* name;
        std::string label;
        int column;
        std::string text;
        std::string expected;
    };
    // Fields are found by counting tabs, not by searching for text: with five equal "x" fields,
    // column 3 changes just the fourth. When the label has too few fields, the missing tabs are
    // added, so "name" with column 2 set to "Z" becomes "name", an empty field, then "Z".
    const Case cases[] = {
        {"middle field", "a\tb\tc\td\te", 2, "X", "a\tb\tX\td\te"},
        {"same text elsewhere", "x\tx\tx\tx\tx", 3, "y", "x\tx\tx\ty\tx"},
        {"empty field", "a\t\tc\t\te", 1, "B", "a\tB\tc\t\te"},
        {"no tabs", "name", 2, "Z", "name\t\tZ"},
        {"first field", "a\tb", 0, "new", "new\tb"},
        {"emptied", "a\tb\tc", 1, "", "a\t\tc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HTREEITEM row = view.GetTreeCtrl().InsertItem(c.label);
        // 1 reports that the label was changed; the creation test below expects 0 while the view
        // has no tree.
        EXPECT_EQ(view.SetColumnText(row, c.column, c.text), 1);
        EXPECT_EQ(view.GetTreeCtrl().GetItemText(row), c.expected);
    }
}

// Built without the fixture, because SetUp already calls OnInitialUpdate and the state before that
// call is what matters here.
TEST(ColumnTreeViewCreation, NothingIsLaidOutOrRelabelledBeforeTheTreeExists) {
    CRecordingColumnView view;
    HTREEITEM row = view.GetTreeCtrl().InsertItem("a\tb");
    EXPECT_EQ(view.SetColumnText(row, 1, "x"), 0);
    EXPECT_EQ(view.GetTreeCtrl().GetItemText(row), "a\tb");
    // The size is remembered although nothing can be laid out yet; the first OnInitialUpdate then
    // uses it.
    view.OnSize(100, 100);
    EXPECT_EQ(view.GetTreeRect(), CRect{});
    view.OnInitialUpdate(10);
    view.OnInitialUpdate(30); // only the first call creates
    // 10 + 7 = 17 comes from the first call. Had the second one counted, the height would be 37.
    EXPECT_EQ(view.GetHeaderHeight(), 17);
    EXPECT_EQ(view.GetTreeRect(), (CRect{0, 17, 100, 100}));
}

TEST_F(ColumnTreeViewTest, HeaderClickAsksForTheSortOfTheClickedItem) {
    view.SetHeaderOrder({1, 0, 2}); // state 0..40, name 40..240, size 240..300
    const struct {
        CPoint point;
        // Left edges belong to the item and right edges do not: x = 40 is already "name", and x =
        // 300 is past "size". A click past the last item, or at y = 25 below the 20 pixel header,
        // reports the item count, 3.
        LPARAM expected;
    } cases[] = {{{10, 5}, 1}, {{40, 5}, 0}, {{299, 5}, 2}, {{300, 5}, 3}, {{10, 25}, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point.x);
        view.messages.clear();
        view.OnHeaderClick(c.point);
        auto commands = view.MessagesOf(WM_COMMAND);
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].wParam, ID_SORT);
        EXPECT_EQ(commands[0].lParam, c.expected);
    }
    // The edges work the other way round from a header click: x = 40 still counts as "state", and
    // x = 41 falls in "name", which answers -1. Swapping one rule for the other would shift the
    // answer at the borders.
    EXPECT_EQ(view.HitTestColumn(40), 1);
    EXPECT_EQ(view.HitTestColumn(41), -1) << "the name column is never answered";
    EXPECT_EQ(view.HitTestColumn(0), -1);
    EXPECT_EQ(view.HitTestColumn(241), 2);
    EXPECT_EQ(view.HitTestColumn(301), -1);
}

TEST_F(ColumnTreeViewTest, DragReportsItsBeginAndADropOnlyOnAnotherRow) {
    HTREEITEM a = AddRow("a");
    HTREEITEM b = AddRow("b");
    // The rows get y ranges 0..20 and 20..40, so the points below are (50, 10) and (50, 30), and y
    // = 500 hits neither.
    host.PlaceRows({a, b});
    const CPoint onA = CFakeTreeHost::PointIn(0);
    const CPoint onB = CFakeTreeHost::PointIn(1);
    const CPoint nowhere{50, 500};

    struct Case {
        const char* name;
        CPoint release;
        HTREEITEM expectedDrop;
    };
    // The pointer visits row b in each case before the release. This shows that the release point
    // decides the drop, not the row highlighted last.
    const Case cases[] = {{"another row", onB, b},
                          {"the dragged row", onA, nullptr},
                          {"empty space", nowhere, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.messages.clear();
        view.dragsEndedWithoutDrop = 0;
        // Starts the drag on row a, whose handle the begin message must carry in wParam.
        view.OnTreeBeginDrag(onA);
        ASSERT_TRUE(view.IsDragging());
        auto begins = view.MessagesOf(UM_TREE_BEGINDRAG);
        ASSERT_EQ(begins.size(), 1u);
        EXPECT_EQ(reinterpret_cast<HTREEITEM>(begins[0].wParam), a);

        view.TreeInput(WM_MOUSEMOVE, 0, MakePointParam(onB));
        EXPECT_EQ(view.GetTreeCtrl().GetDropHilightItem(), b);
        view.TreeInput(WM_MOUSEMOVE, 0, MakePointParam(nowhere));
        EXPECT_EQ(view.GetTreeCtrl().GetDropHilightItem(), b)
            << "no row under the pointer keeps the highlight";

        view.TreeInput(WM_LBUTTONUP, 0, MakePointParam(c.release));
        EXPECT_FALSE(view.IsDragging());
        // The highlight is removed at the end of the drag even when there was no drop.
        EXPECT_EQ(view.GetTreeCtrl().GetDropHilightItem(), nullptr);
        auto drops = view.MessagesOf(UM_TREE_DROP);
        if (c.expectedDrop) {
            ASSERT_EQ(drops.size(), 1u);
            EXPECT_EQ(reinterpret_cast<HTREEITEM>(drops[0].wParam), c.expectedDrop);
            EXPECT_EQ(view.dragsEndedWithoutDrop, 0);
        } else {
            EXPECT_TRUE(drops.empty());
            EXPECT_EQ(view.dragsEndedWithoutDrop, 1);
        }
    }
    // One per case: the drag image must be ended whether or not the release produced a drop.
    EXPECT_EQ(host.dragImagesEnded, 3);

    // Without a drag image nothing starts and nothing is sent.
    host.canMakeDragImage = false;
    view.messages.clear();
    // The host refuses the image, so the view never enters the dragging state and the release over
    // row b is an ordinary button release.
    view.OnTreeBeginDrag(onA);
    view.TreeInput(WM_LBUTTONUP, 0, MakePointParam(onB));
    EXPECT_FALSE(view.IsDragging());
    EXPECT_TRUE(view.MessagesOf(UM_TREE_BEGINDRAG).empty());
    EXPECT_TRUE(view.MessagesOf(UM_TREE_DROP).empty());
}

TEST_F(ColumnTreeViewTest, TreeInputReachesTheMainFrameFirstThenTheView) {
    std::vector<std::string> log;
    CLoggingFrame frame;
    // Both windows write to one vector, which makes the order between them visible.
    frame.log = &log;
    view.log = &log;
    view.SetMainFrame(&frame);
    view.TreeInput(WM_LBUTTONDOWN, 1, MakePointParam({3, 4}));
    view.TreeInput(WM_KEYDOWN, 0x71, 0);
    view.TreeInput(WM_COMMAND, 1, 0); // not tree input: nobody sees it
    // 513 is WM_LBUTTONDOWN and 256 is WM_KEYDOWN. The frame comes first for both, and WM_COMMAND
    // leaves no entry from either window.
    EXPECT_EQ(log, (std::vector<std::string>{"frame 513", "view 513", "frame 256", "view 256"}));
    ASSERT_EQ(view.messages.size(), 2u);
    EXPECT_EQ(PointFromParam(view.messages[0].lParam), (CPoint{3, 4}));
    // Packing must keep the sign of -5. The other coordinate is 4464, so both values fit a signed
    // 16-bit half of the parameter.
    EXPECT_EQ(PointFromParam(MakePointParam({-5, 70000 - 65536})), (CPoint{-5, 70000 - 65536}));
}

TEST_F(ColumnTreeViewTest, RenameEditsTheNameAndKeepsTheOtherFields) {
    HTREEITEM row = AddRow("Parent(3)\tstate\t\t0  KB\tref");
    CItemBase& item = *items.back();
    // The item's name differs from the label's first field, "Parent(3)", so the test can tell
    // which of them fills the editor.
    item.SetName("Parent");
    std::string editText;

    item.SetNoLabelEdit(1);
    EXPECT_FALSE(view.BeginLabelEdit(row, editText)) << "refused while the item says no";
    item.SetNoLabelEdit(0);
    ASSERT_TRUE(view.BeginLabelEdit(row, editText));
    EXPECT_EQ(editText, "Parent") << "the name, without the child count the label shows";

    // An empty name is rejected: the item keeps its name and the label stays as it was, including
    // the count.
    const std::string empty;
    view.EndLabelEdit(row, &empty);
    EXPECT_EQ(item.GetName(), "Parent");
    EXPECT_EQ(view.GetTreeCtrl().GetItemText(row), "Parent(3)\tstate\t\t0  KB\tref");

    ASSERT_TRUE(view.BeginLabelEdit(row, editText));
    view.EndLabelEdit(row, nullptr); // cancelled
    EXPECT_EQ(item.GetName(), "Parent");

    ASSERT_TRUE(view.BeginLabelEdit(row, editText));
    const std::string typed = "New\tname";
    view.EndLabelEdit(row, &typed);
    EXPECT_EQ(item.GetName(), "New name") << "a tab would start the next column";
    // The first field is now the bare name, without "(3)". The remaining fields are kept exactly,
    // including the empty one and the double space.
    EXPECT_EQ(view.GetTreeCtrl().GetItemText(row), "New name\tstate\t\t0  KB\tref");

    // This row has no item data, so there is no name to edit and the editor is refused.
    HTREEITEM bare = view.GetTreeCtrl().InsertItem("no item");
    EXPECT_FALSE(view.BeginLabelEdit(bare, editText));

    // A row deleted while its editor is open takes the edit with it.
    ASSERT_TRUE(view.BeginLabelEdit(row, editText));
    // The view has to drop its pending edit here, because the call that follows passes a row
    // handle that no longer exists. The item itself survives in the fixture and merely loses its
    // row.
    view.GetTreeCtrl().DeleteItem(row);
    view.EndLabelEdit(row, &typed);
    EXPECT_EQ(item.GetTreeItem(), nullptr);
}

TEST_F(ColumnTreeViewTest, SelectionChangesAreReportedWithTheRowsItems) {
    HTREEITEM a = AddRow("a");
    HTREEITEM b = AddRow("b");
    view.GetTreeCtrl().SelectItem(a);
    view.GetTreeCtrl().SelectItem(b);
    auto changes = view.MessagesOf(UM_TREE_SELCHANGED);
    ASSERT_EQ(changes.size(), 2u);
    // wParam carries the previous row's item and lParam the new one's. The first selection has no
    // previous row, hence 0.
    EXPECT_EQ(changes[0].wParam, 0u);
    // The pointer is converted to CObject* before it becomes an integer. A base pointer can differ
    // in address from the derived one, so sender and receiver must agree on the type.
    EXPECT_EQ(changes[0].lParam, reinterpret_cast<LPARAM>(static_cast<CObject*>(items[0].get())));
    EXPECT_EQ(changes[1].wParam, reinterpret_cast<WPARAM>(static_cast<CObject*>(items[0].get())));
    EXPECT_EQ(changes[1].lParam, reinterpret_cast<LPARAM>(static_cast<CObject*>(items[1].get())));

    // Deleting the selected row moves the caret; the deleted row is not read.
    view.GetTreeCtrl().DeleteItem(b);
    changes = view.MessagesOf(UM_TREE_SELCHANGED);
    ASSERT_EQ(changes.size(), 3u);
    // The old item is reported as 0 because its row is being deleted, while the caret moves to the
    // remaining row a.
    EXPECT_EQ(changes[2].wParam, 0u);
    EXPECT_EQ(changes[2].lParam, reinterpret_cast<LPARAM>(static_cast<CObject*>(items[0].get())));
}

TEST_F(ColumnTreeViewTest, DeletingARowDestroysOnlyAnItemThatLivesOnScreen) {
    HTREEITEM stored = AddRow("stored");
    auto* listed = new CItemBase; // owned by its row from here on
    // This mark makes the row's deletion destroy the item. Without it the row would just let go of
    // the item, as it does with the stored one, and the allocation would leak.
    listed->SetTransient();
    HTREEITEM child = view.GetTreeCtrl().InsertItem("listed", stored);
    view.GetTreeCtrl().SetItemData(child, listed);
    listed->Attach(child, view.GetTreeCtrl());

    // Deleting the parent takes the child row along, so one call covers both kinds of item.
    view.GetTreeCtrl().DeleteItem(stored);
    EXPECT_EQ(items[0]->GetTreeItem(), nullptr) << "the stored item forgets its row";
    EXPECT_EQ(view.GetTreeCtrl().GetCount(), 0u);
    // The listed item is gone with its row; the leak checker would report it otherwise.
}

TEST_F(ColumnTreeViewTest, DroppedDataGoesToTheSubclassByFormat) {
    CDroppedData ansi;
    // The explicit length of 7 keeps the embedded zero in the string; the subclass receives the
    // text up to it, "abc".
    ansi.ansiText = std::string("abc\0def", 7);
    view.OnDrop(ansi);
    CDroppedData unicode;
    unicode.unicodeText = "http://example.com/";
    view.OnDrop(unicode);
    CDroppedData emptyUnicode;
    emptyUnicode.unicodeText = "";
    view.OnDrop(emptyUnicode);
    CDroppedData files;
    // The file list takes precedence over the text beside it, so "ignored" never reaches the
    // subclass.
    files.hasFileList = true;
    files.ansiText = "ignored";
    view.OnDrop(files);
    // Empty text and a file list are dropped silently. Checking before the last drop ties the
    // single message below to data that has no format at all.
    EXPECT_TRUE(ui.Messages().empty());
    view.OnDrop(CDroppedData{});

    EXPECT_EQ(view.droppedTexts, (std::vector<std::pair<int, std::string>>{
                                     {CF_TEXT, "abc"}, {CF_UNICODETEXT, "http://example.com/"}}));
    EXPECT_EQ(ui.Messages(), (std::vector<std::string>{"UnExpection Format 13\n"}));

    // Both flags together give a link and the second alone gives a move; the other two
    // combinations give a copy.
    EXPECT_EQ(CColumnTreeView::GetDropEffect(true, true), DropEffect::Link);
    EXPECT_EQ(CColumnTreeView::GetDropEffect(true, false), DropEffect::Copy);
    EXPECT_EQ(CColumnTreeView::GetDropEffect(false, true), DropEffect::Move);
    EXPECT_EQ(CColumnTreeView::GetDropEffect(false, false), DropEffect::Copy);
}

// The row painting, step by step, as painter calls.
TEST_F(ColumnTreeViewTest, DrawRowPaintsEveryCellAtItsColumn) {
    // Columns now lie at 0..120, 120..160 and 160..220, while the row rectangle reaches 500 and
    // the label starts at 30.
    view.SetHeaderItemWidth(0, 120);
    HTREEITEM row = AddRow("Name\tst\t12 KB\textra");
    const CRect rowRect{0, 40, 500, 60};
    const CRect labelRect{30, 40, 300, 60};

    struct Case {
        const char* name;
        bool selected;
        bool focused;
    };
    const Case cases[] = {
        {"plain", false, false}, {"selected", true, false}, {"selected and focused", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordingPainter painter;
        view.overlays.clear();
        view.DrawRow(painter, rowRect, labelRect, row, c.selected, c.focused);
        // The highlight needs both flags. A selected row without focus gets the focus rectangle
        // but keeps the plain colours.
        const bool highlighted = c.selected && c.focused;

        // The label area is erased; the name's area ends 4 pixels after the
        // name (28 + 4), well before the end of the name column.
        ASSERT_FALSE(painter.calls.empty());
        EXPECT_EQ(painter.calls[0].kind, Kind::FillRect);
        EXPECT_EQ(painter.calls[0].rect, labelRect);
        EXPECT_EQ(painter.calls[0].color, CRecordingPainter::kWindow);

        auto focus = painter.Of(Kind::FocusRect);
        EXPECT_EQ(focus.size(), c.selected ? 1u : 0u);
        if (c.selected) {
            EXPECT_EQ(focus[0].rect, (CRect{30, 40, 500, 60}))
                << "the row from the label's left edge";
        }

        auto texts = painter.Of(Kind::Text);
        // Name, then state and size in their columns; the fourth field has no column.
        ASSERT_EQ(texts.size(), highlighted ? 4u : 3u);
        EXPECT_EQ(texts[0].text, "Name");
        // The name's area is 30..62 by 40..60. It is shrunk by 2 pixels at the sides and 1 at top
        // and bottom, then moved by 3 both ways, which gives 35..63 by 44..62.
        EXPECT_EQ(texts[0].rect, (CRect{32 + 3, 41 + 3, 60 + 3, 59 + 3}));
        EXPECT_EQ(texts[0].background,
                  highlighted ? CRecordingPainter::kHighlight : CRecordingPainter::kWindow)
            << "the name is drawn on the colour last filled";
        EXPECT_EQ(texts[1].text, "st");
        // These cells start at the column edge plus the 9 pixel cell margin and end 2 before the
        // next column, with the same shift of 3.
        EXPECT_EQ(texts[1].rect, (CRect{120 + 9 + 3, 44, 160 - 2 + 3, 62}));
        EXPECT_FALSE(texts[1].background) << "the other cells are transparent";
        EXPECT_EQ(texts[2].text, "12 KB");
        EXPECT_EQ(texts[2].rect, (CRect{160 + 9 + 3, 44, 220 - 2 + 3, 62}));
        EXPECT_EQ(texts[2].align, TextAlign::Right);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(texts[i].ellipsis, !highlighted)
                << "a highlighted row's texts are shown whole";
        EXPECT_EQ(texts[0].color,
                  highlighted ? CRecordingPainter::kHighlightText : CRecordingPainter::kWindowText);

        auto fills = painter.Of(Kind::FillRect);
        if (highlighted) {
            // The order is the erased label area, the row from the label's left edge, then the
            // name's highlight. Later fills cover earlier ones, so it cannot be changed freely.
            ASSERT_EQ(fills.size(), 3u);
            EXPECT_EQ(fills[1].rect, (CRect{30, 40, 500, 60}));
            EXPECT_EQ(fills[1].color, CRecordingPainter::kHighlight);
            // The name's own highlight is at least the name and four spaces wide.
            EXPECT_EQ(fills[2].rect, (CRect{30, 40, 30 + 7 * 8, 60}));
            EXPECT_EQ(texts[3].text, "Name");
            // Eight characters of 7 pixels make the highlight 56 wide, 30..86. The text gets that
            // rectangle moved by 3, without being shrunk first.
            EXPECT_EQ(texts[3].rect, (CRect{33, 43, 30 + 56 + 3, 63}));
            EXPECT_FALSE(texts[3].ellipsis);
        } else {
            EXPECT_EQ(fills.size(), 1u);
        }
        ASSERT_EQ(view.overlays.size(), 1u);
        EXPECT_EQ(view.overlays[0], rowRect);
    }

    // A long name's area stops 4 pixels before the end of the name column.
    HTREEITEM longRow = AddRow(std::string(40, 'n') + "\tx");
    CRecordingPainter painter;
    view.DrawRow(painter, rowRect, labelRect, longRow, true, true);
    auto texts = painter.Of(Kind::Text);
    ASSERT_FALSE(texts.empty());
    // Forty characters take 280 pixels, so the name would run to 314. Its area is cut at 116
    // instead, and shrinking by 2 and moving by 3 gives 117.
    EXPECT_EQ(texts[0].rect.right, 120 - 4 - 2 + 3);
    auto fills = painter.Of(Kind::FillRect);
    // The second painting ignores the column limit: 44 characters of 7 pixels are 308, so the
    // highlight spans 30..338 across the columns to the right.
    EXPECT_EQ(fills.back().rect, (CRect{30, 40, 30 + 44 * 7, 60}))
        << "the highlight still covers the name";

    CRecordingPainter nothing;
    view.DrawRow(nothing, CRect{0, 0, 0, 20}, labelRect, row, true, true);
    EXPECT_TRUE(nothing.calls.empty()) << "an empty row rectangle paints nothing";
}
