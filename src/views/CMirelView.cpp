/*
 * Shows a document's items as rows of a five-column tree and turns clicks, drags, drops and
 * commands on those rows into changes of the document. Items and rows point at each other, and
 * each row change passes through InsertItemRow or OnRowDeleted, which keep a count of stored rows.
 * The tree on screen is ahead of the document's list until WriteBackRows copies it back, so a
 * rebuild has to be preceded by HINT_STORE_ROWS or moves on screen are lost. Moves and additions
 * are also journaled as steps, with the place and the open state of the rows around them. While
 * the document is still being read, messages that would change it are dropped and the rows grow
 * through a builder kept between hints.
 */
#include "CMirelView.h"

#include "CChildRowOffer.h"

#include "CDataArray.h"
#include "CFilterBase.h"
#include "CIniList.h"
#include "CIniTreeViewDate.h"
#include "CItemBase.h"
#include "CItemRss.h"
#include "CItemTodo.h"
#include "CMirelDoc.h"
#include "CPriorityTable.h"
#include "CReminderDlg.h"
#include "CommandIds.h"
#include "CommandTable.h"
#include "CRowBuilder.h"
#include "CRowWriter.h"
#include "ShapeChanges.h"
#include "IColumnTreeHost.h"
#include "IItemDialogs.h"
#include "IUIServices.h"
#include "Messages.h"
#include "TextOrder.h"
#include "TextUtil.h"

#include <algorithm>
#include <memory>
#include <array>
#include <unordered_map>

namespace {
// InsertColumns loads the widths and SaveColumnWidths stores them under this one key; with another
// key the widths users have saved would no longer be found.
constexpr const char* kColumnWidthKey = "ListColumnWidth";
// Icon indexes 0 to 6 can be drawn; DrawCell leaves the state cell empty for an index outside
// them.
constexpr int kStateIconCount = 7;
constexpr int kStateIconSize = 16;

std::string ReferenceTitle(UINT referenceMode) {
    return referenceMode == ID_SHOW_MEMO ? "メモ" : "参照先";
}
} // namespace

// The dialogs pointer starts at the silent ones and SetItemDialogs keeps it from becoming null, so
// callers need no check.
CMirelView::CMirelView(CMirelDoc* document) : m_pItemDialogs(&SilentItemDialogs()) {
    int dateMode = CIniTreeViewDate().GetDateModeType();
    // A damaged setting would index outside the five date columns.
    if (dateMode < static_cast<int>(ID_DATE_REGISTERED) || dateMode > static_cast<int>(ID_DATE_DUE))
        dateMode = CIniTreeViewDate::kDefaultDateModeType;
    m_nDateMode = static_cast<UINT>(dateMode);
    // Zero-based position in the date range: ID_DATE_REGISTERED gives 0. It relies on the date ids
    // being consecutive, as does the range check above.
    m_nDateModeIndex = dateMode - static_cast<int>(ID_DATE_REGISTERED);
    m_nReferenceMode = ID_SHOW_REFERENCE;
    // The tree asks for a label when it needs one, so InsertItemRow does not have to build the
    // text. MakeRowLabel is virtual, which lets a derived view show another label.
    GetTreeCtrl().SetLabelMaker([this](HTREEITEM row) {
        CItemBase* item = ItemOf(row);
        return item ? MakeRowLabel(*item) : std::string();
    });
    SetDocument(document);
}

CMirelView::~CMirelView() {
    // The label maker calls back through this view, so it is taken away before anything else is
    // torn down.
    GetTreeCtrl().SetLabelMaker({});
    if (m_pDocument) {
        // The rows take a directory's listed entries with them; whatever
        // holds one (the current item, a memo pane) lets go first.
        CMirelDoc::CLeavingItems listed;
        const CTreeCtrl& tree = GetTreeCtrl();
        for (HTREEITEM row = tree.GetRootItem(); row; row = tree.GetNextItemInOrder(row)) {
            CItemBase* item = ItemOf(row);
            // An item may be attached to a row of another view. Only entries whose own row is this
            // one go with this view.
            if (item && item->IsTransient() && item->GetTreeItem() == row)
                listed.insert(item);
        }
        if (!listed.empty())
            m_pDocument->OnItemsLeaving(&listed);
        m_pDocument->RemoveView(this);
    }
}

// Passing the present document again does nothing, which keeps the view from being registered
// twice; null only detaches it.
void CMirelView::SetDocument(CMirelDoc* document) {
    if (m_pDocument == document)
        return;
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    m_pDocument = document;
    if (m_pDocument)
        m_pDocument->AddView(this);
}

void CMirelView::SetItemDialogs(IItemDialogs* dialogs) {
    m_pItemDialogs = dialogs ? dialogs : &SilentItemDialogs();
}

std::string CMirelView::DateModeTitle(UINT dateMode) {
    switch (dateMode) {
    case ID_DATE_REGISTERED:
        return "登録日";
    case ID_DATE_UPDATED:
        return "更新日";
    case ID_DATE_START:
        return "開始日";
    case ID_DATE_DUE:
        return "期限";
    default:
        return "参照日";
    }
}

// ---------------------------------------------------------------- life cycle

void CMirelView::OnInitialUpdate(int fontHeight) {
    CColumnTreeView::OnInitialUpdate(fontHeight);
    // A later call still reaches the base class with its font height, but neither inserts the
    // columns again nor takes the focus.
    if (m_bColumnsInserted)
        return;
    InsertColumns();
    if (GetHost())
        GetHost()->SetTreeFocus();
}

void CMirelView::OnActivateView(bool activate) {
    if (activate && GetHost())
        GetHost()->SetTreeFocus();
}

void CMirelView::OnDestroy() {
    if (m_bDestroyed)
        return;
    // Besides keeping the widths from being saved twice, the flag takes this view out of
    // ItemViewOf, ShowsRows and StoredTreeRows.
    m_bDestroyed = true;
    SaveColumnWidths();
}

void CMirelView::InsertColumns() {
    if (m_bColumnsInserted)
        return;
    // The defaults are in place before LoadList gets the array to fill from the settings.
    std::array<int, kColumnCount> widths = CIniList::kDefaultListColumnWidths;
    CIniList().LoadList(kColumnWidthKey, widths.data(), kColumnCount);
    InsertHeaderItem(0, "名称", widths[0], TextAlign::Left);
    InsertHeaderItem(1, "状態", widths[1], TextAlign::Left);
    InsertHeaderItem(2, "日時", widths[2], TextAlign::Left);
    InsertHeaderItem(3, "サイズ", widths[3], TextAlign::Right);
    InsertHeaderItem(4, ReferenceTitle(m_nReferenceMode), widths[4], TextAlign::Left);
    // The title given at insertion is only a placeholder; the heading names the date that the
    // current mode shows.
    SetHeaderItemText(2, DateModeTitle(m_nDateMode));
    m_bColumnsInserted = 1;
    UpdateColumns();
}

void CMirelView::SaveColumnWidths() {
    // Without columns there are no widths, and zeros would replace the user's.
    if (!m_bColumnsInserted)
        return;
    std::array<int, kColumnCount> widths{};
    for (int i = 0; i < kColumnCount; ++i)
        widths[static_cast<size_t>(i)] = GetHeaderItemWidth(i);
    CIniList().SaveList(kColumnWidthKey, widths.data(), kColumnCount);
}

void CMirelView::OnDateBarChanged(CTime) {}

// ---------------------------------------------------------------- document

void CMirelView::OnUpdate(IDocumentView*, int hint, CObject* hintObject) {
    // A hint can come before the window exists or while there is no item list. The rebuild and
    // write-back functions use both without checking, so this test protects them.
    if (!IsCreated() || !m_pDocument || !m_pDocument->GetItems())
        return;
    if (hint == HINT_ROWS_READ) {
        BuildReadRows();
        return;
    }
    if (hint == HINT_REBUILD_ROWS) {
        // No object means every row. An object that is not an item is ignored instead of being
        // taken for a full rebuild.
        if (!hintObject) {
            RebuildRows(nullptr);
        } else if (auto* item = dynamic_cast<CItemBase*>(hintObject)) {
            RebuildRows(item);
        }
        return;
    }
    if (hint == HINT_STORE_ROWS) {
        // A rename still being typed is part of the tree the document gets.
        if (GetHost())
            GetHost()->CommitLabelEdit();
        WriteBackRows();
        return;
    }
    // The hints from here on concern one item and do nothing without it.
    auto* item = dynamic_cast<CItemBase*>(hintObject);
    if (!item)
        return;
    if (hint == HINT_ITEM_TEXTS) {
        UpdateRowTexts(item->GetTreeItem(), item);
        return;
    }
    if (hint == HINT_FEED_ENTRIES || hint == HINT_FEED_ENTRIES_SHOWN)
        AddFeedEntries(dynamic_cast<CItemRss*>(item), hint == HINT_FEED_ENTRIES_SHOWN);
}

// Lets callers reach the rows through IItemTree alone. Like ItemViewOf, it returns null when the
// document has no live item view.
IItemTree* ItemTreeOf(const CMirelDoc& document) {
    return CMirelView::ItemViewOf(document);
}

// With several item views, the first one in the document's view order that is created and not yet
// destroyed is the answer.
CMirelView* CMirelView::ItemViewOf(const CMirelDoc& document) {
    for (IDocumentView* view : document.GetViews()) {
        auto* itemView = dynamic_cast<CMirelView*>(view);
        if (itemView && itemView->IsCreated() && !itemView->m_bDestroyed)
            return itemView;
    }
    return nullptr;
}

void CMirelView::OnReleaseItems() {
    // The builder was given references to the item list and to the lifted items, so it goes before
    // either is emptied.
    m_pReadBuilder.reset();
    // The popup shows items that are about to go.
    m_reminders.Close();
    m_finder.Forget();
    CancelDrag();
    CTreeCtrl& tree = GetTreeCtrl();
    tree.BeginUpdate();
    tree.DeleteAllItems();
    tree.EndUpdate();
    m_liftedItems.clear();
    m_itemCommands.SetCutRow(nullptr);
    // Both handles name rows just deleted. Left set, the next mouse move or drop would act on a
    // row that is gone.
    m_hDragSource = nullptr;
    m_hDropTarget = nullptr;
}

void CMirelView::MarkModified() {
    if (m_pDocument)
        m_pDocument->SetModifiedFlag(true);
}

// Every view, this one included, first stores its rows and then rebuilds from the list. In the
// other order the rebuild would undo row changes not yet written. A null item rebuilds all rows,
// otherwise the rebuild starts at the item.
void CMirelView::RebuildAllViews(CItemBase* item) {
    if (!m_pDocument)
        return;
    m_pDocument->UpdateAllViews(nullptr, HINT_STORE_ROWS);
    m_pDocument->UpdateAllViews(nullptr, HINT_REBUILD_ROWS, item);
}

// ---------------------------------------------------------------- rows

std::string CMirelView::MakeRowLabel(CItemBase& item) {
    std::string label;
    item.BuildRowText(label, m_nReferenceMode);
    return label;
}

// Returns null when the item is null, filtered out, hidden or refused by the tree. Ownership does
// not change then, and the caller still has to deal with the item. On success the parent is left
// open, so callers who care about its former state must note it first.
HTREEITEM CMirelView::InsertItemRow(CItemBase* item, HTREEITEM parent, HTREEITEM after) {
    if (!item)
        return nullptr;
    CTreeCtrl& tree = GetTreeCtrl();
    int filteredOut = 0;
    if (m_bFilterOn == 1 && m_pDocument && m_pDocument->GetFilter() && !m_bShowEveryItem)
        filteredOut = m_pDocument->GetFilter()->Test(*item) != 0 ? 1 : 0;
    // Stored even when a row follows: DrawCell greys a container that stays only for its children,
    // and a 0 clears the mark of an earlier filter.
    item->SetFilteredOut(filteredOut);
    // A container the filter drops stays while something was shown below it last time.
    if (filteredOut && item->GetChildCount() == 0)
        return nullptr;
    // A hidden item needs a parent that shows hidden ones. At the top level there is no parent to
    // ask, so it gets its row.
    if (parent && item->GetHidden() == 1 && !m_bShowEveryItem) {
        CItemBase* parentItem = ItemOf(parent);
        if (!parentItem || parentItem->TestFlag(CItemBase::kFlagShowHidden) != 1)
            return nullptr;
    }

    const int type = item->GetType();
    HTREEITEM row = tree.InsertItemWithLabelLater(item, TypeImage(type), TypeSelectedImage(type),
                                                  parent, after ? after : TVI_FIRST);
    if (!row)
        return nullptr;
    if (parent)
        tree.Expand(parent, true);
    // An item with a row is no longer lifted. RowsHoldEveryItem holds only while this set is
    // empty.
    if (!m_liftedItems.empty())
        m_liftedItems.erase(item);
    item->Attach(row, tree);
    // Listed entries are left out because RowsHoldEveryItem compares this count with the stored
    // list. OnRowDeleted takes the same rows off again.
    if (!item->IsTransient())
        ++m_nStoredRows;
    return row;
}

// Fills the cells from the item without touching the document. The state column gets no text
// because DrawCell paints an icon there, and the last column follows the reference mode.
void CMirelView::UpdateRowTexts(HTREEITEM row, CItemBase* item) {
    if (!row || !item)
        return;
    SetColumnText(row, 0, item->GetName());
    SetColumnText(row, 1, std::string());
    SetColumnText(row, 2, item->GetDateText());
    SetColumnText(row, 3, item->GetSizeText());
    SetColumnText(row, 4,
                  m_nReferenceMode == ID_SHOW_MEMO ? item->GetMemo()
                                                   : std::string(item->GetReference()));
}

// Opens the ancestors from the nearest one up to the top, but not the row itself, and then selects
// it.
void CMirelView::RevealRow(HTREEITEM row) {
    CTreeCtrl& tree = GetTreeCtrl();
    for (HTREEITEM parent = tree.GetParentItem(row); parent; parent = tree.GetParentItem(parent))
        tree.Expand(parent, true);
    SelectRow(row);
}

void CMirelView::RebuildOtherViews() {
    if (!m_pDocument)
        return;
    // The other views rebuild from the stored tree, so it is written first.
    m_pDocument->UpdateAllViews(nullptr, HINT_STORE_ROWS);
    // This view is passed as the sender and left out, so its own rows, which were just stored,
    // stay as they are.
    m_pDocument->UpdateAllViews(this, HINT_REBUILD_ROWS);
}

// Goes through WindowProc and not straight to OnCmdMsg, so the command also ends typing and is
// dropped while the document is being read.
void CMirelView::RunCommand(UINT id) {
    SendMessage(WM_COMMAND, id, 0);
}

void CMirelView::SelectRow(HTREEITEM row) {
    // The tree reports the move (UM_TREE_SELCHANGED), which updates the
    // document and the other views.
    GetTreeCtrl().SelectItem(row);
    if (row && GetHost())
        GetHost()->EnsureVisible(row);
}

CItemBase* CMirelView::GetSelectedItem() const {
    return ItemOf(GetTreeCtrl().GetSelectedItem());
}

// Moves by copying: the item gets a new row, its subtree is copied below that, and the old row is
// deleted last. Returns the new row, or null with the rows unchanged when the target lies inside
// the source or the item gets no row there. A null new parent means the top level, a null `after`
// the first place.
HTREEITEM CMirelView::MoveRow(HTREEITEM source, HTREEITEM newParent, HTREEITEM after) {
    CTreeCtrl& tree = GetTreeCtrl();
    CItemBase* item = ItemOf(source);
    if (!item)
        return nullptr;
    // The row itself counts: a row under itself would copy its own copy forever.
    if (newParent && tree.IsAncestorOrSelf(source, newParent)) {
        UIServices().MessageBox("その移動はできません");
        return nullptr;
    }
    // The journal keeps where the row was and how the rows around it were
    // open; the copies below open every parent they land in.
    HTREEITEM oldParent = tree.GetParentItem(source);
    // Evaluated left to right: a listed entry is not journaled at all, and the new parent is asked
    // only if the old one allowed a step.
    const bool journal = !item->IsTransient() && PrepareJournalBelow(oldParent) &&
                         PrepareJournalBelow(newParent);
    CRowPlace from;
    CRowExpansions before;
    if (journal) {
        // Read before the insertion, which attaches the item to its new row and opens the new
        // parent.
        from = RowPlace(source);
        CollectExpansions(*item, {oldParent, newParent}, before);
    }
    HTREEITEM newRow = InsertItemRow(item, newParent, after ? after : TVI_FIRST);
    if (!newRow)
        return nullptr;

    // Copy the subtree in tree order. A child that gets no row in the new
    // place leaves its own children to its nearest copied ancestor.
    struct Frame {
        HTREEITEM nextSource;
        HTREEITEM target;
    };
    // Each frame holds the next row to copy and the copy that receives it. Take source S with
    // children A and C, and B below A: A is copied under S's copy, B under A's copy, then C under
    // S's copy. If A gets no row, B goes under S's copy instead.
    std::vector<Frame> stack{{tree.GetChildItem(source), newRow}};
    while (!stack.empty()) {
        HTREEITEM child = stack.back().nextSource;
        if (!child) {
            stack.pop_back();
            continue;
        }
        const HTREEITEM target = stack.back().target;
        // The frame moves on to the sibling before anything is pushed: push_back may move the
        // vector's elements, so no reference into it is kept across the call.
        stack.back().nextSource = tree.GetNextSiblingItem(child);
        HTREEITEM copy = InsertItemRow(ItemOf(child), target, TVI_LAST);
        if (HTREEITEM grandchild = tree.GetChildItem(child))
            stack.push_back({grandchild, copy ? copy : target});
    }
    // Deleted only after the copying, since the loop reads the old rows. Each copied item has two
    // rows until now, and the deletion brings the stored row count back into balance.
    tree.DeleteItem(source);
    // Kept before the change is announced: the step may be recorded then.
    if (journal) {
        CRowExpansions after;
        // The item is attached to its new row by now, so the same call describes the new place.
        CollectExpansions(*item, {oldParent, newParent}, after);
        m_pDocument->JournalMove(*item, from, std::move(before), RowPlace(newRow), std::move(after));
    }
    MarkModified();
    return newRow;
}

// ---------------------------------------------------------------- journal rows

bool CMirelView::PrepareJournalBelow(HTREEITEM parent) {
    // True means the caller may record its change as a single step, and has to be asked before the
    // change is made. On false the caller makes the change without a step of its own.
    if (!m_pDocument)
        return false;
    // A directory's listed entries live only on screen and go with the next
    // listing: a step must not hold on to them. Below one, the change is
    // kept whole.
    if (CItemBase* parentItem = ItemOf(parent); parentItem && parentItem->IsTransient()) {
        m_pDocument->BeginWholeChange();
        return false;
    }
    return m_pDocument->PrepareJournal();
}

bool CMirelView::ShowsRows() const {
    return IsCreated() && !m_bDestroyed && m_pDocument && m_pDocument->GetItems();
}

// With 10 stored items and 2 kept out by the filter there are 8 stored rows, so the answer is
// false, even though nothing is lifted.
bool CMirelView::RowsHoldEveryItem() const {
    return ShowsRows() && m_liftedItems.empty() &&
           m_nStoredRows == m_pDocument->GetItems()->GetCount();
}

// Null unless the rows are the complete tree, so a caller cannot mistake a filtered view for all
// the items.
const CTreeCtrl* CMirelView::StoredTreeRows() const {
    return !m_bDestroyed && RowsHoldEveryItem() ? &GetTreeCtrl() : nullptr;
}

void CMirelView::ShowEveryItem(bool on) {
    if (!ShowsRows())
        return;
    // Written back before the flag changes, because the rebuild reads the list and would otherwise
    // lose row moves made since the last write.
    WriteBackRows();
    m_bShowEveryItem = on;
    RebuildRows(nullptr);
}

CRowPlace CMirelView::RowPlace(HTREEITEM row) const {
    const CTreeCtrl& tree = GetTreeCtrl();
    CRowPlace place;
    if (!row)
        return place;
    place.parent = ItemOf(tree.GetParentItem(row));
    // Listed entries are skipped since they may be gone when the place is used. For siblings A, a
    // listed entry, then this row, the place names A. With no stored sibling before the row,
    // `previous` stays null, which means first.
    for (HTREEITEM previous = tree.GetPrevSiblingItem(row); previous;
         previous = tree.GetPrevSiblingItem(previous)) {
        CItemBase* item = ItemOf(previous);
        if (item && !item->IsTransient()) {
            place.previous = item;
            break;
        }
    }
    return place;
}

CRowPlace CMirelView::PlaceOf(const CItemBase& item) const {
    return RowPlace(item.GetTreeItem());
}

void CMirelView::CollectExpansions(CItemBase& item, std::initializer_list<HTREEITEM> parents,
                                   CRowExpansions& out) const {
    // The subtree comes first, then the parents. Null parents are skipped; a move within one
    // parent records it twice with the same state, which does no harm when applied.
    AppendExpansions(item, out);
    const CTreeCtrl& tree = GetTreeCtrl();
    for (HTREEITEM parent : parents) {
        if (CItemBase* parentItem = ItemOf(parent))
            out.emplace_back(parentItem, tree.IsExpanded(parent));
    }
}

namespace {
// Rows for every stored item while a step is taken back or made again:
// the state it leads to is one in which the rows held every item.
class CEveryItemShown {
public:
    explicit CEveryItemShown(bool& flag) : m_flag(flag), m_was(flag) { flag = true; }
    // Puts back the former value and not simply false, so a ShowEveryItem(true) in force outlasts
    // a step.
    ~CEveryItemShown() { m_flag = m_was; }
    // A copy would reset the flag as soon as it was destroyed, while the first guard still needs
    // it set.
    CEveryItemShown(const CEveryItemShown&) = delete;
    CEveryItemShown& operator=(const CEveryItemShown&) = delete;

private:
    bool& m_flag;
    bool m_was;
};
} // namespace

// Fails when the item, or the parent named by the place, has no row here. A `previous` without a
// row is tolerated, and the row then goes first. The guard has to live until MoveRow returns,
// since InsertItemRow reads the flag for each copied row.
bool CMirelView::MoveItemRow(CItemBase& item, const CRowPlace& place) {
    HTREEITEM row = item.GetTreeItem();
    HTREEITEM parent = place.parent ? place.parent->GetTreeItem() : nullptr;
    if (!row || (place.parent && !parent))
        return false;
    HTREEITEM after = place.previous ? place.previous->GetTreeItem() : nullptr;
    CEveryItemShown shown(m_bShowEveryItem);
    return MoveRow(row, parent, after) != nullptr;
}

// Only makes the row: it neither marks the document modified nor records a step. False leaves the
// item without a new row and with its present owner.
bool CMirelView::InsertItemRowAt(CItemBase& item, const CRowPlace& place) {
    HTREEITEM parent = place.parent ? place.parent->GetTreeItem() : nullptr;
    if (place.parent && !parent)
        return false;
    HTREEITEM after = place.previous ? place.previous->GetTreeItem() : nullptr;
    CEveryItemShown shown(m_bShowEveryItem);
    return InsertItemRow(&item, parent, after ? after : TVI_FIRST) != nullptr;
}

void CMirelView::RemoveItemRow(CItemBase& item) {
    if (HTREEITEM row = item.GetTreeItem())
        GetTreeCtrl().DeleteItem(row);
}

// Lists the item and then its subtree, parents before children, leaving out listed entries but
// still walking below them. An item without a row adds nothing.
void CMirelView::AppendExpansions(CItemBase& item, CRowExpansions& out) const {
    const CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM top = item.GetTreeItem();
    if (!top)
        return;
    out.emplace_back(&item, tree.IsExpanded(top));
    // The subtree in tree order, without leaving it.
    for (HTREEITEM row = tree.GetChildItem(top); row;) {
        if (CItemBase* below = ItemOf(row); below && !below->IsTransient())
            out.emplace_back(below, tree.IsExpanded(row));
        if (HTREEITEM child = tree.GetChildItem(row)) {
            row = child;
            continue;
        }
        // Climbs until a row has a next sibling. For top T with children A and C, and B below A,
        // the walk goes A, B, climbs to A, takes C, climbs to T and stops there. The test against
        // T keeps it from running on into T's own siblings.
        while (row && row != top && !tree.GetNextSiblingItem(row))
            row = tree.GetParentItem(row);
        row = row && row != top ? tree.GetNextSiblingItem(row) : nullptr;
    }
}

void CMirelView::ApplyExpansions(const CRowExpansions& expansions) {
    CTreeCtrl& tree = GetTreeCtrl();
    for (const auto& [item, expanded] : expansions) {
        // Items that have lost their row since the state was recorded are passed over.
        if (HTREEITEM row = item ? item->GetTreeItem() : nullptr)
            tree.Expand(row, expanded);
    }
}

std::optional<bool> CMirelView::RowIsBelow(const CItemBase& item,
                                           const CItemBase& ancestor) const {
    const CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM row = item.GetTreeItem();
    HTREEITEM top = ancestor.GetTreeItem();
    // An item's handle may belong to another view's tree. Only a row that leads back to the same
    // item counts here; otherwise the answer is unknown, not false.
    if (!row || !top || ItemOf(row) != &item || ItemOf(top) != &ancestor)
        return std::nullopt;
    // The climb starts at the item's own row, so an item counts as below itself.
    for (HTREEITEM current = row; current; current = tree.GetParentItem(current)) {
        if (current == top)
            return true;
    }
    return false;
}

void CMirelView::SelectItemRow(CItemBase* item) {
    if (HTREEITEM row = item ? item->GetTreeItem() : nullptr)
        SelectRow(row);
}

// ---------------------------------------------------------------- rebuild and write-back

void CMirelView::RebuildRows(CItemBase* start) {
    // A builder left from an earlier build would go on adding to rows that are being replaced.
    // While the document is loading, `start` is ignored and what has been read so far is built
    // anew.
    m_pReadBuilder.reset();
    if (m_pDocument->IsLoading()) {
        // What has come of the file so far; the rest follows as it comes.
        m_pReadBuilder =
            std::make_unique<CRowBuilder>(*this, *m_pDocument->GetItems(), m_liftedItems);
        m_pReadBuilder->BuildRead(false);
        return;
    }
    // A state the history brings back is shown as it was kept.
    CRowBuilder(*this, *m_pDocument->GetItems(), m_liftedItems)
        .Build(start, m_pDocument->RestoresRowsInListOrder());
}

void CMirelView::BuildReadRows() {
    // Without a builder there is nothing to continue, and RebuildRows starts one itself if the
    // document is still loading.
    if (!m_pReadBuilder) {
        RebuildRows(nullptr);
        return;
    }
    // The document has stopped loading by the last hint, so that call finishes the build and the
    // builder is dropped.
    const bool whole = !m_pDocument->IsLoading();
    m_pReadBuilder->BuildRead(whole);
    if (whole)
        m_pReadBuilder.reset();
}

void CMirelView::WriteBackRows() {
    // The rows of a document being read are not yet all of it.
    if (m_pDocument->IsLoading())
        return;
    CDataArray* items = m_pDocument->GetItems();
    // Writing again would change nothing while neither the rows nor the list
    // nor any item's place changed since the last write-back: an edit in
    // place (a state, a name) spares a walk over every row.
    if (items == m_pWrittenItems && m_nWrittenShape == ShapeChangeCount())
        return;
    m_nSaveCounter = CRowWriter(GetTreeCtrl(), *items, m_liftedItems).Write();
    m_pWrittenItems = items;
    // Counted after the write, so changes of shape that the write itself makes do not force
    // another one next time.
    m_nWrittenShape = ShapeChangeCount();
}

// ---------------------------------------------------------------- messages

void CMirelView::EndTyping() {
    if (m_pDocument)
        m_pDocument->EndTyping();
}

// Decides what WindowProc drops while the document is being read. Selection and painting are not
// listed, so the rows already there can be looked at meanwhile.
bool CMirelView::ChangesDocument(UINT message) {
    switch (message) {
    case WM_COMMAND:
    case WM_TIMER:
    case UM_TREE_BEGINDRAG:
    case UM_TREE_DROP:
    case UM_CLEAR_CHILD_ROWS:
    case UM_ADD_CHILD_ROW:
        return true;
    default:
        return false;
    }
}

LRESULT CMirelView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Typing ends even when the message is dropped just below, because the user has turned to
    // something else either way.
    if (IsUserInput(message)) {
        EndTyping();
        if (m_pDocument)
            m_pDocument->OnUserInput();
    }
    if (m_pDocument && m_pDocument->IsLoading() && ChangesDocument(message))
        return 0;
    switch (message) {
    case WM_COMMAND:
        // The header asks for a sort with the clicked column in lParam; the
        // menu's sort (through the command route) sorts by name.
        if (wParam == ID_SORT) {
            SortByColumn(static_cast<int>(lParam));
            return 0;
        }
        break;
    case UM_TREE_SELCHANGED:
        // The pointer travels as a CObject and is cast back to just that before dynamic_cast. No
        // selection arrives as null and clears the current item.
        OnTreeSelChanged(dynamic_cast<CItemBase*>(reinterpret_cast<CObject*>(lParam)));
        return 0;
    case UM_TREE_BEGINDRAG:
        // Only remembered here. OnTreeDrop uses and clears it, and OnDragEndedWithoutDrop clears
        // it when nothing was dropped.
        m_hDragSource = reinterpret_cast<HTREEITEM>(wParam);
        return 0;
    case UM_TREE_DROP:
        OnTreeDrop(reinterpret_cast<HTREEITEM>(wParam));
        return 0;
    case UM_CLEAR_CHILD_ROWS:
        // No row: nothing to clear (a null row would mean every row).
        if (lParam)
            GetTreeCtrl().DeleteChildren(reinterpret_cast<HTREEITEM>(lParam));
        return 0;
    case UM_ADD_CHILD_ROW:
        if (CChildRowOffer* offer = CChildRowOffer::Of(wParam))
            OnAddChildRow(*offer, reinterpret_cast<HTREEITEM>(lParam));
        return 0;
    case UM_REMINDER_CLOSED:
        m_reminders.OnPopupClosed(reinterpret_cast<const CReminderDlg*>(lParam));
        return 0;
    case WM_TIMER:
        // One timer drives both the reminders and the refresh of feeds that are due. Other timer
        // ids end here too and do not reach the base class.
        if (wParam == kReminderTimer) {
            OnCmdMsg(ID_REMINDER, nullptr);
            if (m_pDocument)
                m_pDocument->GetFeedRefresher().RefreshFeeds(FeedRefresh::due, TimeNow());
        }
        return 0;
    default:
        break;
    }
    return CColumnTreeView::WindowProc(message, wParam, lParam);
}

void CMirelView::OnTreeSelChanged(CItemBase* item) {
    if (!m_pDocument)
        return;
    // The document gets the new current item before the other views are told, so they find it when
    // they look.
    m_pDocument->SetCurrentItem(item);
    m_pDocument->UpdateViewsForSelection(this);
}

void CMirelView::OnTreeDrop(HTREEITEM target) {
    m_hDropTarget = target;
    // The null `after` makes the dropped row the first child of the target. The handles are
    // cleared below even if the move was refused.
    if (m_hDragSource && m_hDropTarget)
        MoveRow(m_hDragSource, m_hDropTarget, nullptr);
    m_hDragSource = nullptr;
    m_hDropTarget = nullptr;
}

void CMirelView::OnAddChildRow(CChildRowOffer& offer, HTREEITEM parent) {
    CItemBase* item = offer.Peek();
    // Without a row the offer keeps the item and destroys it.
    if (!item || !parent || !InsertItemRow(item, parent, TVI_LAST))
        return;
    (void)offer.Take().release(); // the row owns it now
}

void CMirelView::OnDragEndedWithoutDrop() {
    // Otherwise every later mouse move would keep selecting rows.
    m_hDragSource = nullptr;
    m_hDropTarget = nullptr;
}

// Counterpart of InsertItemRow. It has to run for each deleted row, descendants included, while
// the row still leads to its item, or the stored row count drifts and RowsHoldEveryItem gives
// wrong answers.
void CMirelView::OnRowDeleted(HTREEITEM row) {
    if (CItemBase* item = ItemOf(row); item && !item->IsTransient())
        --m_nStoredRows;
    m_itemCommands.OnRowDeleted(row);
    if (!m_liftedItems.empty())
        m_liftedItems.erase(ItemOf(row));
}

void CMirelView::OnTransientItemGoing(CItemBase& item) {
    // The document and what shows it may hold it: a listed entry selected.
    if (m_pDocument) {
        const CMirelDoc::CLeavingItems leaving{&item};
        m_pDocument->OnItemsLeaving(&leaving);
    }
}

void CMirelView::OnLabelEditing(HTREEITEM row) {
    // Told before the new name is in place, so the document can still note the old one.
    // OnLabelEdited marks the change afterwards.
    if (CItemBase* item = ItemOf(row); item && m_pDocument)
        m_pDocument->NoteItemChanging(*item);
}

void CMirelView::OnLabelEdited(HTREEITEM) {
    MarkModified();
}

// ---------------------------------------------------------------- mouse

void CMirelView::OnLButtonDown(UINT, CPoint point) {
    HTREEITEM row = HitTestRow(point);
    if (CItemBase* item = ItemOf(row)) {
        // Only a click on the name of the row already selected may start a rename.
        bool onName = false;
        CRect label;
        CRect nameColumn;
        // The point must lie on the label and inside the name column, whose right edge is
        // excluded: with a column from 0 to 200, x = 199 can start a rename and x = 200 cannot.
        if (row == GetTreeCtrl().GetSelectedItem() && GetHost() &&
            GetHost()->GetLabelRect(row, label) && label.PtInRect(point.x, point.y) &&
            GetHeaderItemRect(0, nameColumn))
            onName = point.x >= nameColumn.left && point.x < nameColumn.right;
        // A document being read is not changed, its names included.
        const bool loading = m_pDocument && m_pDocument->IsLoading();
        // The flag forbids, so 0 allows the rename. It is set anew on each click, and a permission
        // from an earlier click does not linger.
        item->SetNoLabelEdit(onName && !loading ? 0 : 1);
    }
    SelectRow(row);
}

void CMirelView::OnLButtonDblClk(UINT, CPoint point) {
    // Selected first, so that the command finds the clicked row as the selected one.
    SelectRow(HitTestRow(point));
    SendMessage(WM_COMMAND, ID_ITEM_EXECUTE, 0);
}

void CMirelView::OnRButtonDown(UINT, CPoint point) {
    // Below the last row the press belongs to the frame's gesture, which
    // heard it first: a menu would take the mouse away from the stroke.
    HTREEITEM row = HitTestRow(point);
    if (!row)
        return;
    SelectRow(row);
    if (GetHost())
        GetHost()->ShowContextMenu(kItemMenu, 0, point);
}

void CMirelView::OnMouseMove(UINT, CPoint point) {
    if (!m_hDragSource)
        return;
    // During a drag the selection follows the mouse to show the target. Off the rows it stays on
    // the last one.
    if (HTREEITEM row = HitTestRow(point))
        SelectRow(row);
}

// ---------------------------------------------------------------- commands

bool CMirelView::OnCmdMsg(UINT id, CCmdUI* update) {
    // A command run here is a step of its own, apart from memo typing.
    if (!update)
        EndTyping();
    // The first handler to accept the id ends the search, so the order matters if two know the
    // same one. The document comes last. With a non-null `update` the same route only asks for the
    // command's state.
    if (m_itemCommands.OnCmdMsg(id, update) || OnFeedEntryCommand(id, update) ||
        OnFeedRefreshCommand(id, update) || OnAddCommand(id, update) ||
        m_pageAnalysis.OnCmdMsg(id, update) || OnDisplayCommand(id, update) ||
        m_reminders.OnCmdMsg(id, update))
        return true;
    return m_pDocument ? m_pDocument->OnCmdMsg(id, update) : false;
}

bool CMirelView::OnDisplayCommand(UINT id, CCmdUI* update) {
    using Entry = CCommandEntry<CMirelView>;
    // An entry names the first and last id it serves, then what runs and, for some, what sets the
    // check mark. Ids within a range must stay consecutive, since the handlers receive the id and
    // SetDateMode calculates with it.
    static const Entry kCommands[] = {
        {ID_DATE_APPLY_ALL, ID_DATE_APPLY_ALL,
         [](CMirelView& view, UINT) {
             view.m_bApplyToAll = 1;
             CIniTreeViewDate().SetDateAllSame(1);
         },
         [](CMirelView& view, CCmdUI& state) { state.SetCheck(view.m_bApplyToAll == 1 ? 1 : 0); }},
        {ID_DATE_REGISTERED, ID_DATE_DUE, [](CMirelView& view, UINT id) { view.SetDateMode(id); },
         [](CMirelView& view, CCmdUI& state) {
             state.SetCheck(view.m_nDateMode == state.m_nID ? 1 : 0);
         }},
        {ID_SHOW_REFERENCE, ID_SHOW_MEMO,
         [](CMirelView& view, UINT id) { view.SetReferenceMode(id); }},
        {ID_FILTER_ENABLE, ID_FILTER_ENABLE,
         [](CMirelView& view, UINT) {
             // The toggle concerns this view only, but all views store and rebuild. InsertItemRow
             // then tests each item against the filter.
             view.m_bFilterOn = view.m_bFilterOn != 1 ? 1 : 0;
             view.RebuildAllViews(nullptr);
         }},
        {ID_VIEW_REFRESH, ID_VIEW_REFRESH,
         [](CMirelView& view, UINT) { view.RebuildAllViews(nullptr); }},
        {ID_VIEW_REFRESH_BELOW, ID_VIEW_REFRESH_BELOW,
         [](CMirelView& view, UINT) { view.OnRefreshBelow(); }},
        {ID_SORT, ID_SORT, [](CMirelView& view, UINT) { view.SortByColumn(0); }},
        {ID_SORT_ASCENDING, ID_SORT_DESCENDING,
         [](CMirelView& view, UINT id) {
             view.SortChildren(id, view.GetTreeCtrl().GetSelectedItem());
         }},
        {ID_SORT_FIX, ID_SORT_FIX,
         [](CMirelView& view, UINT) {
             // Writes the rows to the list in their present order. Nothing is rebuilt, as the
             // screen already shows that order.
             if (view.m_pDocument)
                 view.m_pDocument->UpdateAllViews(nullptr, HINT_STORE_ROWS);
         }},
    };
    return DispatchCommand<CMirelView>(kCommands, *this, id, update);
}

void CMirelView::SortByColumn(int column) {
    // The column is remembered, so a later ascending or descending command sorts by the one
    // clicked last.
    m_nSortColumn = column;
    SortChildren(ID_SORT, GetTreeCtrl().GetSelectedItem());
}

void CMirelView::SetDateMode(UINT id) {
    m_nDateMode = id;
    CIniTreeViewDate().SetDateModeType(static_cast<int>(id));
    m_nDateModeIndex = static_cast<int>(id - ID_DATE_REGISTERED);
    SetHeaderItemText(2, DateModeTitle(id));
    // The date text is part of each row, so the rows are made again after the mode and the heading
    // have changed.
    RebuildAllViews(nullptr);
}

void CMirelView::SetReferenceMode(UINT id) {
    // Unlike the date mode this is not written to the settings; a new view starts with the
    // reference again.
    m_nReferenceMode = id;
    SetHeaderItemText(4, ReferenceTitle(id));
    RebuildAllViews(nullptr);
}

void CMirelView::OnRefreshBelow() {
    const CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM row = tree.GetSelectedItem();
    if (!row)
        return;
    // The rebuild starts at the parent, so the selected row's siblings are refreshed as well. A
    // row at the top level has no parent item and nothing happens.
    if (CItemBase* parentItem = ItemOf(tree.GetParentItem(row)))
        RebuildAllViews(parentItem);
}

// Supplies both the sort keys and the cell texts set by RefreshItemRow.
std::string CMirelView::ColumnText(CItemBase* item, int column) const {
    if (!item)
        return {};
    switch (column) {
    case 0:
        return std::string(item->GetName());
    case 1:
        return item->GetStatusText();
    case 2:
        return item->GetDateText();
    case 3:
        return item->GetSizeText();
    case 4:
        return std::string(item->GetReference());
    default:
        return {};
    }
}

// Sorts only the direct children of `row`. The header item's value keeps the direction for its
// column, 0 for ascending and 1 for descending, so each column remembers its own.
void CMirelView::SortChildren(UINT id, HTREEITEM row) {
    if (!row)
        return;
    const int column = m_nSortColumn;
    int direction = GetHeaderItemValue(column) != 0 ? 1 : 0;
    switch (id) {
    case ID_SORT:
        // A plain sort flips the stored direction: a column at 0 goes to 1 and is sorted
        // descending, and the next click brings it back to 0.
        direction = direction ? 0 : 1;
        break;
    case ID_SORT_ASCENDING:
        direction = 0;
        break;
    case ID_SORT_DESCENDING:
        direction = 1;
        break;
    default:
        return;
    }
    SetHeaderItemValue(column, direction);

    CTreeCtrl& tree = GetTreeCtrl();
    // A sort may move any number of rows, so it is kept as a whole change and not as single moves.
    // It has to be announced while the old order still stands.
    if (m_pDocument)
        m_pDocument->BeginWholeChange();
    std::vector<HTREEITEM> before;
    std::unordered_map<HTREEITEM, std::string> keys;
    for (HTREEITEM child = tree.GetChildItem(row); child; child = tree.GetNextSiblingItem(child)) {
        before.push_back(child);
        // Texts are fetched once per row here, because the comparison below runs many times for
        // the same row.
        keys.emplace(child, ColumnText(ItemOf(child), column));
    }
    tree.SortChildren(row, [&](HTREEITEM left, HTREEITEM right) {
        const int order = CompareInCodeOrder(keys[left], keys[right]);
        // Negating the order, not the result, keeps equal keys unordered in both directions, as a
        // sort comparison must. Descending, "b" against "a" gives a positive order, negated below
        // 0, so "b" comes first.
        return (direction == 1 ? -order : order) < 0;
    });
    // A sort that moved nothing leaves the document unmodified; the first row out of its old place
    // is enough to mark it.
    for (size_t i = 0; i < before.size(); ++i) {
        if (tree.GetChildAt(row, static_cast<int>(i)) != before[i]) {
            MarkModified();
            break;
        }
    }
}

// ---------------------------------------------------------------- painting

void CMirelView::DrawCell(IPainter& painter, int column, CRect rect, const std::string& text,
                          HTREEITEM row, int selectedFlag) {
    CItemBase* item = ItemOf(row);
    if (!item) {
        CColumnTreeView::DrawCell(painter, column, rect, text, row, selectedFlag);
        return;
    }
    const bool isTodo = item->GetType() == CItemBase::kTodo;
    if (column == 1) {
        int index = item->GetStatusPhase();
        if (isTodo)
            index += static_cast<CItemTodo*>(item)->GetTodoState() + 1;
        if (index < 0 || index >= kStateIconCount)
            return;
        const int spare = GetColumnWidth(1) - kStateIconSize;
        // Centres the icon and then shifts it 8 pixels left, but never beyond the cell's left
        // edge. A column of 60 leaves 44 spare and an offset of 14; one of 24 leaves 8, where 4 -
        // 8 is raised to 0.
        const int offset = spare < 0 ? 0 : std::max(0, spare / 2 - 8);
        painter.DrawImage(ImageList::StateIcons, index, rect.left + offset, rect.top,
                          selectedFlag == 1);
        return;
    }

    const bool previousBold = m_textState.bold;
    if (isTodo && item->IsOverdue() == 1) {
        m_textState.bold = true;
        const int width = painter.TextWidth(text, true);
        if (GetColumnWidth(column) - rect.left >= width)
            rect.right = rect.left + width;
    }

    COLORREF color =
        painter.GetSysColor(selectedFlag == 1 ? SysColor::HighlightText : SysColor::WindowText);
    if (selectedFlag != 1 && isTodo) {
        switch (static_cast<CItemTodo*>(item)->GetPriority()) {
        case CPriorityTable::kLow:
            color = RGB(255, 128, 255);
            break;
        case CPriorityTable::kHigh:
            color = RGB(0, 0, 255);
            break;
        case CPriorityTable::kUrgent:
            color = RGB(255, 0, 0);
            break;
        default:
            // "通常" keeps the text colour: white on the window would hide it.
            break;
        }
    }
    // The later colour wins: filtered-out grey replaces a priority colour and even the highlight
    // text colour, and the darker grey of a hidden item replaces both.
    if (item->IsFilteredOut() == 1)
        color = RGB(192, 192, 192);
    if (item->GetHidden() == 1)
        color = RGB(128, 128, 128);
    m_textState.color = color;
    CColumnTreeView::DrawCell(painter, column, rect, text, row, selectedFlag);
    m_textState.bold = previousBold;
}

// ---------------------------------------------------------------- dropped text

bool CMirelView::IsUserInput(UINT message) {
    // Input listed here ends a run of memo typing. Mouse moves and selection reports are left out,
    // since they come without the user meaning to act.
    switch (message) {
    case WM_COMMAND:
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case UM_TREE_DROP:
    case UM_BAR_RESIZED:
        return true;
    default:
        return false;
    }
}

void CMirelView::OnDropText(int, const std::string& text) {
    // Dropped text does not arrive through WindowProc, so the end of typing and the loading check
    // are repeated here.
    EndTyping();
    if (text.empty() || (m_pDocument && m_pDocument->IsLoading()))
        return;
    HTREEITEM parent = GetTreeCtrl().GetSelectedItem();
    // Asked before the new item exists, so the document can prepare while it is still in its
    // former state.
    const bool journal = PrepareJournalBelow(parent);
    CItemBase* item = NewItem(CItemBase::kTodo);
    if (!item)
        return;
    // The first line becomes the name and the whole text the memo. "Buy milk", CR, LF, "2 bottles"
    // has its LF at position 9, so the first 9 characters are taken and the CR is dropped. Text
    // without a line break is used whole.
    std::string name = text.substr(0, text.find('\n'));
    // Text from other programs ends its lines with CR LF.
    if (!name.empty() && name.back() == '\r')
        name.pop_back();
    item->SetName(name);
    item->SetMemo(text);
    // Should the filter keep it from showing, the next write-back still
    // finds it under the row it was dropped on.
    if (CItemBase* parentItem = ItemOf(parent))
        item->SetParentIndex(parentItem->GetIndex());
    // Noted before the insertion, which opens the parent.
    CRowExpansions parentOpen;
    if (CItemBase* parentItem = ItemOf(parent))
        parentOpen.emplace_back(parentItem, GetTreeCtrl().IsExpanded(parent));
    // A step needs the item's place, and PlaceOf reads it from the row, so an item without a row
    // is not journaled.
    if (InsertItemRow(item, parent, TVI_LAST) && journal)
        m_pDocument->JournalAdd(*item, PlaceOf(*item), std::move(parentOpen));
    MarkModified();
}

// ---------------------------------------------------------------- items going

void CMirelView::DestroyItems(const std::unordered_set<CItemBase*>& doomed) {
    // Whatever holds the items across events, the popup of this view
    // included, lets go while they still exist.
    m_pDocument->OnItemsLeaving(&doomed);
    m_finder.Forget();
    // First the rows here: deleting them moves the selection, which the
    // other views hear about while the items still exist.
    CTreeCtrl& tree = GetTreeCtrl();
    // All rows below the trash go in one call; doomed items elsewhere lose theirs one by one in
    // the loop.
    if (CItemBase* trash = m_pDocument->GetTrash(); trash && trash->GetTreeItem())
        tree.DeleteChildren(trash->GetTreeItem());
    for (CItemBase* item : doomed) {
        // A row deleted with an ancestor's has let go of its item already.
        if (HTREEITEM row = item->GetTreeItem())
            tree.DeleteItem(row);
    }

    // Then out of the list. The survivors keep their order; positions are
    // renumbered and parent positions follow, so no stored item points past
    // the list.
    CDataArray& items = *m_pDocument->GetItems();
    const int count = items.GetCount();
    // Old position to new, -1 for what goes. From A, B, C, D without B this is 0, -1, 1, 2: a
    // parent position of 2 becomes 1, and a child of B ends at the top level.
    std::vector<int> newIndex(static_cast<size_t>(count), -1);
    std::vector<CItemBase*> kept;
    // Owns the doomed items from the moment they leave the list until the clear below, so they
    // stay valid while others let go of them.
    std::vector<std::unique_ptr<CItemBase>> destroyed;
    for (int i = 0; i < count; ++i) {
        CItemBase* item = items.GetItem(i);
        if (!item)
            continue;
        if (doomed.count(item)) {
            destroyed.emplace_back(item);
            continue;
        }
        newIndex[static_cast<size_t>(i)] = static_cast<int>(kept.size());
        kept.push_back(item);
    }
    items.RemoveAll();
    for (CItemBase* item : kept) {
        // Read before the item is appended again; the value is still in the old numbering and must
        // go through newIndex.
        const int parent = item->GetParentIndex();
        items.AppendItem(item);
        if (parent >= 0 && parent < count && newIndex[static_cast<size_t>(parent)] >= 0)
            item->SetParentIndex(newIndex[static_cast<size_t>(parent)]);
        else
            item->ClearParentIndex();
    }
    if (doomed.count(m_pDocument->GetCurrentItem()))
        m_pDocument->SetCurrentItem(nullptr);

    // Other views may still point at the items: they let go before the items
    // are destroyed and rebuild from what is left.
    for (IDocumentView* view : std::vector<IDocumentView*>(m_pDocument->GetViews())) {
        // This view is spared because OnReleaseItems would delete all its rows, and the doomed
        // ones are already gone. The loop runs over a copy of the view list, so a change to that
        // list meanwhile cannot upset it.
        if (view != this)
            view->OnReleaseItems();
    }
    // The items are destroyed here and no earlier, after the rows, the list, the current item and
    // the other views have let go of them.
    destroyed.clear();
    m_pDocument->UpdateAllViews(this, HINT_REBUILD_ROWS);
}

void CMirelView::EditLabel(HTREEITEM row) {
    if (GetHost())
        GetHost()->EditLabel(row);
}

// Marks the document modified even if the item has no row here. The row must lead back to the
// item, because its handle may belong to another view's tree.
void CMirelView::RefreshItemRow(CItemBase* item) {
    MarkModified();
    HTREEITEM row = item->GetTreeItem();
    if (!row || ItemOf(row) != item)
        return;
    // The last column is left out: ColumnText returns the reference there, which would overwrite
    // the memo while memos are shown.
    for (int column = 0; column < kColumnCount - 1; ++column)
        SetColumnText(row, column, ColumnText(item, column));
    if (GetHost())
        GetHost()->InvalidateTree();
}
