/*
 * Drives an item view through the entry points a running program uses and checks what changes in
 * the tree rows, the document and the stored settings. A test adds items to the document, calls
 * Rebuild to turn them into rows, then sends commands, messages or mouse input. Row changes and
 * document changes are checked apart, because a sort alters the rows first and the document only
 * when it is fixed. The fixture's second view records the hints sent between views, so tests clear
 * that list just before the action they measure. Settings written by one view are read back
 * through new section objects or new views.
 */
#include "MirelViewTestFixture.h"

#include "CIniList.h"
#include "CIniTreeViewDate.h"
#include "CommandIds.h"
#include "PointParam.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

namespace {
// Takes an rvalue so that a temporary section can be passed directly. The odd start value is what
// comes back if GetInt leaves its argument alone, so a missing key cannot pass for a stored 0 or
// 1.
int StoredInt(CIniSection&& section, const char* key) {
    int value = -12345;
    section.GetInt(key, value);
    return value;
}

// Passing a CCmdUI makes OnCmdMsg report the command's state; the tests pass nullptr to run it
// instead. A command the view does not answer fails the test here but still returns, so the
// caller's own checks run too.
CCmdUI StateOf(CMirelView& view, UINT id) {
    CCmdUI ui(id);
    EXPECT_TRUE(view.OnCmdMsg(id, &ui)) << id;
    return ui;
}
} // namespace

TEST_F(MirelViewTest, EachColumnRemembersItsOwnSortDirection) {
    // The last argument is the parent's index in the document, with -1 for the top level. Book
    // becomes item 0, which is why its children pass 0.
    CItemBase* book = Add(CItemBase::kBook, "Book", -1);
    CItemTodo* a = AddTodo("A", 0);
    CItemTodo* b = AddTodo("b", 0);
    CItemTodo* kana = AddTodo("ｱ", 0);
    CItemTodo* hira = AddTodo("あ", 0);
    CItemTodo* hangul = AddTodo("한", 0);
    // The size text is the first number as a share of the second: 1 of 20 gives "5 %", 1 of 4
    // gives "25 %".
    a->SetWork(1, 20);     // "5 %"
    b->SetWork(1, 2);      // "50 %"
    kana->SetWork(0, 1);   // "0 %"
    hira->SetWork(2, 2);   // "100 %"
    hangul->SetWork(1, 4); // "25 %"
    Rebuild();
    // Read after Rebuild, which is what gives the items their rows.
    HTREEITEM bookRow = book->GetTreeItem();
    // Sorting works on the children of the selected row, so Book must be selected before any sort.
    view->SelectRow(bookRow);
    ASSERT_FALSE(doc.IsModified());

    // CP932 code order: ASCII, then half-width katakana, then double-byte,
    // then what has no CP932 form.
    const std::vector<std::string> ascending{"A", "b", "ｱ", "あ", "한"};
    const std::vector<std::string> descending(ascending.rbegin(), ascending.rend());

    // A click on the name header toggles the name column: first descending.
    view->OnHeaderClick({10, 5});
    EXPECT_EQ(view->GetSortColumn(), 0);
    EXPECT_EQ(ChildNames(bookRow), descending);
    // The header value holds the column's direction, 1 for descending and 0 for ascending. It
    // starts at 0, so the first click turns it to 1.
    EXPECT_EQ(view->GetHeaderItemValue(0), 1);
    EXPECT_TRUE(doc.IsModified());
    view->OnHeaderClick({10, 5});
    EXPECT_EQ(ChildNames(bookRow), ascending);

    // The size column keeps its own direction, and its texts compare as
    // texts: "50 %" > "5 %" > "25 %" > "100 %" > "0 %".
    CRect sizeHeader;
    // The position is asked for instead of fixed, so the click lands in column 3 whatever the
    // widths are.
    ASSERT_TRUE(view->GetHeaderItemRect(3, sizeHeader));
    view->OnHeaderClick({sizeHeader.left + 1, 5});
    EXPECT_EQ(view->GetSortColumn(), 3);
    // "50 %" comes before "5 %" because the second characters differ and '0' sorts above the
    // space.
    EXPECT_EQ(ChildNames(bookRow), (std::vector<std::string>{"b", "A", "한", "あ", "ｱ"}));
    EXPECT_EQ(view->GetHeaderItemValue(3), 1);
    // Still the 0 left by the second click on the name header; sorting by size has not touched it.
    EXPECT_EQ(view->GetHeaderItemValue(0), 0);
    // Unlike a header click, this command sets the direction of the current sort column and does
    // not name a column itself.
    view->OnCmdMsg(ID_SORT_ASCENDING, nullptr);
    EXPECT_EQ(ChildNames(bookRow), (std::vector<std::string>{"ｱ", "あ", "한", "A", "b"}));
    EXPECT_EQ(view->GetHeaderItemValue(3), 0);
    view->OnCmdMsg(ID_SORT_DESCENDING, nullptr);
    EXPECT_EQ(view->GetHeaderItemValue(3), 1);
    EXPECT_EQ(ChildNames(bookRow), (std::vector<std::string>{"b", "A", "한", "あ", "ｱ"}));

    // The menu's sort sends lParam 0: the name column, toggled.
    view->SendMessage(WM_COMMAND, ID_SORT, 0);
    // The name column was last ascending, so the toggle makes it descending, whatever direction
    // the size column has.
    EXPECT_EQ(view->GetSortColumn(), 0);
    EXPECT_EQ(ChildNames(bookRow), descending);

    // Only the rows changed; fixing the result writes them back.
    EXPECT_EQ(doc.GetItems()->GetItem(1), a);
    view->OnCmdMsg(ID_SORT_FIX, nullptr);
    // Item 0 is Book, so item 1 is its first child: "A" as added, and "한" once the descending row
    // order is written back.
    EXPECT_EQ(doc.GetItems()->GetItem(1), hangul);

    // Without a selected row nothing is sorted and no direction turns.
    view->SelectRow(nullptr);
    view->SendMessage(WM_COMMAND, ID_SORT, 0);
    EXPECT_EQ(ChildNames(bookRow), descending);
    // A toggle would have turned this to 0.
    EXPECT_EQ(view->GetHeaderItemValue(0), 1);
}

TEST_F(MirelViewTest, DateModeCommandsSwitchTheColumnAndAreStored) {
    CItemBase* item = Add(CItemBase::kPlain, "x", -1);
    item->SetTimes(MakeLocalTime(2020, 1, 2, 3, 4), MakeLocalTime(2021, 5, 6, 7, 8),
                   MakeLocalTime(2022, 9, 10, 11, 12));
    Rebuild();
    EXPECT_EQ(view->GetDateMode(), ID_DATE_LAST_ACCESS);
    EXPECT_EQ(Field(item, 2), "2021/05/06 07:08");

    struct Case {
        UINT id;
        const char* title;
        const char* date;
    };
    const Case cases[] = {
        {ID_DATE_REGISTERED, "登録日", "2020/01/02 03:04"},
        {ID_DATE_LAST_ACCESS, "参照日", "2021/05/06 07:08"},
        {ID_DATE_UPDATED, "更新日", "2022/09/10 11:12"},
        {ID_DATE_START, "開始日", ""},
        {ID_DATE_DUE, "期限", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(view->OnCmdMsg(c.id, nullptr));
        EXPECT_EQ(view->GetDateMode(), c.id);
        // The index is the distance from ID_DATE_REGISTERED, so the order of the date command ids
        // matters: last access must stay one above it.
        EXPECT_EQ(view->GetDateModeIndex(), static_cast<int>(c.id - ID_DATE_REGISTERED));
        EXPECT_EQ(view->GetHeaderItemText(2), std::string(c.title));
        // A new section object reads the mode from the settings, which shows that the command
        // stored it and did not just keep it in the view.
        EXPECT_EQ(CIniTreeViewDate().GetDateModeType(), static_cast<int>(c.id));
        EXPECT_EQ(Field(item, 2), c.date) << "every view was rebuilt";
        // The five modes exclude each other: the command just run is checked and the other four
        // are not.
        for (const Case& other : cases)
            EXPECT_EQ(StateOf(*view, other.id).m_nCheck, other.id == c.id ? 1 : 0) << other.id;
    }

    EXPECT_EQ(StateOf(*view, ID_DATE_APPLY_ALL).m_nCheck, 1);
    view->OnCmdMsg(ID_DATE_APPLY_ALL, nullptr);
    EXPECT_EQ(StoredInt(CIniTreeViewDate(), "DateALLSame"), 1);

    // A new view starts with the stored mode; a damaged one falls back.
    CTestMirelView second(nullptr);
    // The loop ended with the due date, so that is the mode left in the settings.
    EXPECT_EQ(second.GetDateMode(), ID_DATE_DUE);
    // 5 matches none of the date commands, so the next view must not take it over.
    CIniTreeViewDate().SetDateModeType(5);
    CTestMirelView third(nullptr);
    EXPECT_EQ(third.GetDateMode(), ID_DATE_LAST_ACCESS);
    EXPECT_EQ(third.GetDateModeIndex(), 1);
}

TEST_F(MirelViewTest, ReferenceModeCommandsChooseTheLastColumn) {
    CItemTodo* todo = AddTodo("t", -1);
    todo->SetReference("ref");
    todo->SetMemo("line1\r\nline2");
    Rebuild();
    EXPECT_EQ(view->GetHeaderItemText(4), "参照先");

    view->OnCmdMsg(ID_SHOW_MEMO, nullptr);
    EXPECT_EQ(view->GetReferenceMode(), ID_SHOW_MEMO);
    EXPECT_EQ(view->GetHeaderItemText(4), "メモ");
    // Rebuild turns the line break into a single space, while UpdateRowTexts below passes the memo
    // through unchanged.
    EXPECT_EQ(Field(todo, 4), "line1 line2") << "one line in the row";
    view->UpdateRowTexts(todo->GetTreeItem(), todo);
    EXPECT_EQ(Field(todo, 4), "line1\r\nline2") << "rewritten rows keep the line breaks";
    EXPECT_EQ(Field(todo, 1), "");

    view->OnCmdMsg(ID_SHOW_REFERENCE, nullptr);
    EXPECT_EQ(view->GetHeaderItemText(4), "参照先");
    EXPECT_EQ(Field(todo, 4), "ref");
    EXPECT_EQ(StateOf(*view, ID_SHOW_REFERENCE).m_nCheck, 0) << "these two carry no check mark";
    EXPECT_EQ(StateOf(*view, ID_SHOW_MEMO).m_nCheck, 0);
    for (UINT id : {ID_FILTER_ENABLE, ID_VIEW_REFRESH, ID_VIEW_REFRESH_BELOW, ID_SORT,
                    ID_SORT_ASCENDING, ID_SORT_DESCENDING, ID_SORT_FIX}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(StateOf(*view, id).m_bEnabled);
    }
}

TEST_F(MirelViewTest, ColumnWidthsComeFromTheSettingsAndGoBackOnDestroy) {
    const int stored[5] = {300, 50, 100, 70, 150};
    // Stored before the view is made, so the widths are in place whenever it loads them.
    CIniList().SaveList("ListColumnWidth", stored, 5);
    CTestMirelView fresh(nullptr);
    fresh.OnInitialUpdate(13);
    EXPECT_EQ(fresh.GetHeaderItemCount(), 5);
    EXPECT_EQ(fresh.GetHeaderItemWidth(0), 300);
    // 300 + 50 + 100 + 70 + 150.
    EXPECT_EQ(fresh.GetTotalWidth(), 670);
    EXPECT_EQ(fresh.GetHeaderItemText(0), "名称");
    EXPECT_EQ(fresh.GetHeaderItemText(3), "サイズ");
    EXPECT_EQ(fresh.GetHeaderItemAlign(3), TextAlign::Right);
    EXPECT_EQ(fresh.GetHeaderItemText(2), "参照日");

    fresh.OnHeaderItemResized(1, 64);
    fresh.OnDestroy();
    int saved[5] = {};
    CIniList().LoadList("ListColumnWidth", saved, 5);
    EXPECT_EQ(std::vector<int>(saved, saved + 5), (std::vector<int>{300, 64, 100, 70, 150}));

    // A view that never had columns leaves the stored widths alone.
    CTestMirelView unused(nullptr);
    // Without OnInitialUpdate there are no columns, and saving at this point would overwrite the
    // user's widths.
    unused.OnDestroy();
    CIniList().LoadList("ListColumnWidth", saved, 5);
    EXPECT_EQ(saved[0], 300);
}

TEST_F(MirelViewTest, TheMessageTableDrivesSelectionSortColumnAndReminder) {
    CItemBase* book = Add(CItemBase::kBook, "Book", -1);
    CItemBase* a = Add(CItemBase::kPlain, "a", 0);
    Rebuild();
    // Rebuild sends hints of its own; they must go so that the count below covers the selection
    // change alone.
    other.hints.clear();

    // For ID_SORT the lParam is the column to sort by.
    view->SendMessage(WM_COMMAND, ID_SORT, 3);
    EXPECT_EQ(view->GetSortColumn(), 3);

    // The message carries a CObject pointer as an integer. The cast to CObject comes first so that
    // the number is the address of that base, which need not equal the item's own.
    view->SendMessage(UM_TREE_SELCHANGED, 0, reinterpret_cast<LPARAM>(static_cast<CObject*>(a)));
    EXPECT_EQ(doc.GetCurrentItem(), a);
    ASSERT_EQ(other.hints.size(), 1u);
    EXPECT_EQ(other.hints[0], (std::pair<int, CObject*>{HINT_REBUILD_ROWS, nullptr}));

    view->SendMessage(UM_TREE_BEGINDRAG, reinterpret_cast<WPARAM>(book->GetTreeItem()), 0);
    EXPECT_EQ(view->GetDragSource(), book->GetTreeItem());
    view->SendMessage(UM_TREE_DROP, reinterpret_cast<WPARAM>(a->GetTreeItem()), 0);
    EXPECT_EQ(Outline(), "Book[a]") << "a drop into the dragged row's own subtree is refused";
    // The drag source is cleared even when the drop is refused, so a later drop cannot reuse it.
    EXPECT_EQ(view->GetDragSource(), nullptr);

    // Commands the view does not carry go on to the document.
    EXPECT_TRUE(view->OnCmdMsg(ID_FILTER_WORKING, nullptr));
    EXPECT_EQ(doc.GetFilter()->GetMask(), 2);
    EXPECT_FALSE(view->OnCmdMsg(ID_ENTRY_RELOAD, nullptr)) << "carried by nobody";
}

TEST_F(MirelViewTest, AClickOnTheSelectedNameAloneAllowsRenaming) {
    CItemBase* book = Add(CItemBase::kBook, "Book", -1);
    CItemBase* a = Add(CItemBase::kPlain, "a", 0);
    Rebuild();
    HTREEITEM bookRow = book->GetTreeItem();
    HTREEITEM aRow = a->GetTreeItem();
    host.PlaceRows({bookRow, aRow});
    host.labelRects[bookRow] = {20, 0, 700, 20}; // a label wider than the name column (480)
    other.hints.clear();

    struct Case {
        const char* name;
        HTREEITEM selectedBefore;
        CPoint point;
        int noLabelEdit;
    };
    // Renaming needs three things at once: the row was selected before the click, x is not left of
    // the label at 20, and x is below the column's 480. So 10 fails on the label, 600 is inside
    // the label but past the column, and 479 is the last x that passes.
    const Case cases[] = {
        {"name of the selected row", bookRow, {100, 10}, 0},
        {"another row's name", aRow, {100, 10}, 1},
        {"selected row, left of the label", bookRow, {10, 10}, 1},
        {"selected row, label beyond the name column", bookRow, {600, 10}, 1},
        {"right edge of the name column", bookRow, {479, 10}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->SelectRow(c.selectedBefore);
        view->TreeInput(WM_LBUTTONDOWN, 0, MakePointParam(c.point));
        EXPECT_EQ(book->GetNoLabelEdit(), c.noLabelEdit);
        EXPECT_EQ(Tree().GetSelectedItem(), bookRow);
        EXPECT_EQ(doc.GetCurrentItem(), book);
        std::string editText;
        // BeginLabelEdit obeys the flag the click left on the item: 1 refuses the edit.
        EXPECT_EQ(view->BeginLabelEdit(bookRow, editText), c.noLabelEdit == 0);
        // A null text ends the edit without a new name, so Book keeps its name for the next case.
        view->EndLabelEdit(bookRow, nullptr);
    }
    EXPECT_FALSE(other.hints.empty()) << "selection changes reach the other views";

    // A click on empty space selects nothing and clears the current item.
    view->TreeInput(WM_LBUTTONDOWN, 0, MakePointParam({100, 300}));
    // The two rows lie near the top, so y = 300 hits neither.
    EXPECT_EQ(Tree().GetSelectedItem(), nullptr);
    EXPECT_EQ(doc.GetCurrentItem(), nullptr);

    // A rename stores the name and marks the document modified.
    book->SetNoLabelEdit(0);
    std::string editText;
    ASSERT_TRUE(view->BeginLabelEdit(bookRow, editText));
    const std::string renamed = "Renamed";
    view->EndLabelEdit(bookRow, &renamed);
    EXPECT_EQ(book->GetName(), "Renamed");
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(MirelViewTest, DoubleAndRightClicksRouteTheExecuteCommandAndTheItemMenu) {
    Add(CItemBase::kBook, "Book", -1);
    CItemBase* a = Add(CItemBase::kPlain, "a", 0);
    Rebuild();
    host.PlaceRows({doc.GetItems()->GetItem(0)->GetTreeItem(), a->GetTreeItem()});

    view->TreeInput(WM_LBUTTONDBLCLK, 0, MakePointParam(CFakeTreeHost::PointIn(1)));
    EXPECT_EQ(Tree().GetSelectedItem(), a->GetTreeItem());
    // A plain item executes by opening its properties.
    EXPECT_EQ(view->commands, (std::vector<UINT>{ID_ITEM_EXECUTE, ID_ITEM_EDIT}));
    EXPECT_EQ(dialogs.PropertyPages(), std::vector<int>{IItemDialogs::kBasicPage});

    // With the selection cleared, only the right click itself can select the row the menu is for.
    view->SelectRow(nullptr);
    view->TreeInput(WM_RBUTTONDOWN, 0, MakePointParam(CFakeTreeHost::PointIn(1, 77)));
    EXPECT_EQ(Tree().GetSelectedItem(), a->GetTreeItem());
    ASSERT_EQ(host.menus.size(), 1u);
    EXPECT_EQ(host.menus[0].id, 158u);
    EXPECT_EQ(host.menus[0].subMenu, 0);
    // PointIn puts row 1 at y = 30, and the menu opens at exactly the clicked point.
    EXPECT_EQ(host.menus[0].point, (CPoint{77, 30}));
}

TEST_F(MirelViewTest, RefreshBelowRebuildsUnderTheSelectedRowsParent) {
    CItemBase* book = Add(CItemBase::kBook, "Book", -1);
    CItemBase* feed = Add(CItemBase::kFolder, "Feed", 0);
    CItemBase* entry = Add(CItemBase::kPlain, "entry", 1);
    Rebuild();
    view->SelectRow(entry->GetTreeItem());
    other.hints.clear();

    view->OnCmdMsg(ID_VIEW_REFRESH_BELOW, nullptr);
    // Written back first, then rebuilt below the parent (the reselected row
    // also tells the other views on the way).
    ASSERT_GE(other.hints.size(), 2u);
    // Rows are stored before the rebuild because rebuilding reads the document, and changes held
    // only in the rows would be lost.
    EXPECT_EQ(other.hints.front().first, HINT_STORE_ROWS);
    EXPECT_EQ(other.hints.back(), (std::pair<int, CObject*>{HINT_REBUILD_ROWS, feed}));
    EXPECT_EQ(Tree().GetSelectedItem(), entry->GetTreeItem());

    // The selected row's parent must hold an item: a top row has none.
    view->SelectRow(book->GetTreeItem());
    // Cleared after SelectRow, which sends hints itself; the list must stay empty for the command
    // alone.
    other.hints.clear();
    view->OnCmdMsg(ID_VIEW_REFRESH_BELOW, nullptr);
    EXPECT_TRUE(other.hints.empty());
}

TEST_F(MirelViewTest, TwoItemViewsOnOneDocumentDoNotRebuildEachOtherForever) {
    // Declared before the view that uses it, so it is destroyed after that view.
    CFakeTreeHost secondHost;
    CTestMirelView second(&doc);
    second.SetHost(&secondHost);
    second.OnInitialUpdate(13);
    second.OnSize(600, 400);
    CItemBase* book = Add(CItemBase::kBook, "Book", -1);
    CItemBase* a = Add(CItemBase::kPlain, "a", 0);
    Rebuild();

    Select(a);
    EXPECT_EQ(doc.GetCurrentItem(), a);
    EXPECT_EQ(second.GetSelectedItem(), a) << "the other view rebuilt and selected the current item";
    // Now the change starts in the second view, so both directions are covered. If each rebuild
    // answered the other with a new selection change, this call would never return.
    second.SelectRow(book->GetTreeItem());
    EXPECT_EQ(doc.GetCurrentItem(), book);
    EXPECT_EQ(Selected(), book);
    second.OnDestroy();
}
