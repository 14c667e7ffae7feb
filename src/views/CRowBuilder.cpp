/*
 * Fills the view's tree with one row per list item, either for the whole list, for the stretch
 * below one start item, or in steps while the list is still being read. Old rows go first; then
 * items are placed in list order, each under its parent's row or, when the parent has none, under
 * the nearest ancestor that has one. The trash gets its row separately, at the top level.
 * Placement carries state from item to item (previous parent, trash row, cached ancestor answers),
 * so one builder serves one build, in one or several reading steps.
 */
#include "CRowBuilder.h"

#include "CDataArray.h"
#include "CItemBase.h"
#include "CMirelDoc.h"
#include "CMirelView.h"
#include "IColumnTreeHost.h"
#include "TextUtil.h"

namespace {
// States of a list position while the nearest ancestor with a row is sought: no answer yet,
// visited by the walk in progress, answer stored.
constexpr unsigned char kLiftUnknown = 0;
constexpr unsigned char kLiftOnPath = 1;
constexpr unsigned char kLiftKnown = 2;
} // namespace

CRowBuilder::CRowBuilder(CMirelView& view, CDataArray& items,
                         std::unordered_set<CItemBase*>& liftedItems)
    : m_view(view), m_tree(view.GetTreeCtrl()), m_items(items), m_liftedItems(liftedItems),
      m_nCount(items.GetCount()),
      m_pTrash(view.GetDocument() ? view.GetDocument()->GetTrash() : nullptr),
      m_pCurrent(view.GetDocument() ? view.GetDocument()->GetCurrentItem() : nullptr) {}

void CRowBuilder::Build(CItemBase* start, bool inListOrder) {
    m_bFull = start == nullptr;
    m_bInListOrder = inListOrder && m_bFull;
    // This can fail, so it comes before BeginUpdate; the early return leaves no update open and no
    // row touched.
    if (!m_bFull && !LocatePartialBuild(start))
        return;

    m_tree.BeginUpdate();
    DeleteRowsToRebuild();
    ForEachItemToBuild([this](int index, CItemBase* item) { PlaceItem(index, item); });
    // No child asked for the trash and list order didn't place it, so its row is appended last.
    if (m_bFull && m_pTrash && !m_bTrashPlaced)
        KeepStoredOpenState(m_pTrash, m_view.InsertItemRow(m_pTrash, nullptr, TVI_LAST));
    m_tree.EndUpdate();

    if (m_view.GetHost())
        m_view.GetHost()->SetTreeFocus();
    if (m_hSelectRow)
        m_view.SelectRow(m_hSelectRow);
}

void CRowBuilder::BuildRead(bool whole) {
    m_tree.BeginUpdate();
    if (!m_bReading) {
        m_bReading = true;
        m_pTrash = nullptr;
        DeleteRowsToRebuild();
    }
    // The list may have grown since the previous call; m_nNextRead remembers where to resume. If
    // item 5 names parent 9, the loop stops with m_nNextRead still 5, and the next call tries item
    // 5 again.
    m_nCount = m_items.GetCount();
    for (; m_nNextRead < m_nCount; ++m_nNextRead) {
        CItemBase* item = m_items.GetItem(m_nNextRead);
        if (!item)
            continue;
        // Where its parent will stand is not known before the whole list is.
        if (!whole && item->GetParentIndex() > m_nNextRead)
            break;
        if (!m_pTrash && item->GetType() == CItemBase::kTrash)
            m_pTrash = item;
        PlaceItem(m_nNextRead, item);
    }
    if (whole && m_pTrash && !m_bTrashPlaced)
        KeepStoredOpenState(m_pTrash, m_view.InsertItemRow(m_pTrash, nullptr, TVI_LAST));
    m_tree.EndUpdate();
    if (!whole)
        return;
    if (m_view.GetHost())
        m_view.GetHost()->SetTreeFocus();
    if (m_hSelectRow)
        m_view.SelectRow(m_hSelectRow);
}

bool CRowBuilder::LocatePartialBuild(CItemBase* start) {
    HTREEITEM startRow = start->GetTreeItem();
    const int position = m_items.IndexOf(start);
    if (!startRow || position < 0)
        return false;
    // The rebuilt range starts right after the start item and ends before the item of its next
    // sibling row: with start at 4 and that sibling at 9, positions 5 to 8 are rebuilt.
    m_nFirst = position + 1;
    m_pStopItem = ItemOfRow(m_tree, m_tree.GetNextSiblingItem(startRow));
    // The start row and its ancestors stay, since the new rows hang below them.
    for (HTREEITEM row = startRow; row; row = m_tree.GetParentItem(row))
        m_keep.insert(row);
    return true;
}

void CRowBuilder::DeleteRowsToRebuild() {
    if (m_bFull) {
        m_tree.DeleteAllItems();
        m_liftedItems.clear();
        return;
    }
    ForEachItemToBuild([this](int, CItemBase* item) {
        HTREEITEM row = item->GetTreeItem();
        if (row && !m_keep.count(row))
            m_tree.DeleteItem(row);
    });
}

template <class Visit> void CRowBuilder::ForEachItemToBuild(Visit visit) {
    for (int i = m_nFirst; i < m_nCount; ++i) {
        CItemBase* item = m_items.GetItem(i);
        if (!item)
            continue;
        if (item == m_pStopItem)
            break;
        visit(i, item);
    }
}

void CRowBuilder::PlaceItem(int index, CItemBase* item) {
    // The trash never takes the ordinary path below: its row is made here only in list order,
    // otherwise when a child first needs it or at the end of the build.
    if (item->GetType() == CItemBase::kTrash) {
        if (m_bInListOrder && item == m_pTrash)
            (void)RowOf(item);
        return;
    }
    if (!m_keep.empty() && m_keep.count(item->GetTreeItem()))
        return;
    if (m_view.GetApplyToAll() == 1)
        item->SetDateSelector(m_view.GetDateModeIndex());

    // Each item knows its row, so finding the parent's row needs no search.
    const int parentIndex = item->GetParentIndex();
    // An index outside the list, or an item naming itself, counts as no parent, so the item goes
    // to the top level.
    CItemBase* listParent = parentIndex >= 0 && parentIndex < m_nCount && parentIndex != index
                                ? m_items.GetItem(parentIndex)
                                : nullptr;
    HTREEITEM parent = nullptr;
    bool lifted = false;
    if (listParent) {
        parent = RowOf(listParent);
        if (!parent) {
            parent = LiftedParent(parentIndex);
            lifted = true;
        }
    }

    // The previous parent's texts are written when an item with another parent follows, so a run
    // of 50 siblings costs one update instead of 50.
    if (m_bHavePrevious && parent != m_hPreviousParent && m_hPreviousParent)
        FinishParentTexts(m_hPreviousParent);
    m_hPreviousParent = parent;
    m_bHavePrevious = true;

    HTREEITEM row = m_view.InsertItemRow(item, parent, parent ? TVI_LAST : TopLevelInsertAfter());
    if (!row)
        return;
    // A row-less ancestor's answer no longer holds for the item that now has a row.
    if (static_cast<size_t>(index) < m_liftState.size())
        m_liftState[static_cast<size_t>(index)] = kLiftUnknown;
    if (lifted)
        m_liftedItems.insert(item);
    if (item == m_pCurrent)
        m_hSelectRow = row;
    KeepStoredOpenState(item, row);
    if (parent) {
        CItemBase* parentItem = ItemOfRow(m_tree, parent);
        // Reapplied after each child from the parent's stored flag: exactly 1 opens the row,
        // anything else closes it.
        m_tree.Expand(parent, parentItem && parentItem->GetExpanded() == 1);
    }
}

void CRowBuilder::KeepStoredOpenState(CItemBase* item, HTREEITEM row) {
    // A row without children keeps the open state it was stored with, so
    // that writing it back gives the bytes it was read from.
    if (row && item->GetExpanded() == 1)
        m_tree.Expand(row, true);
}

HTREEITEM CRowBuilder::RowOf(CItemBase* item) {
    if (m_bFull && item == m_pTrash && !m_bTrashPlaced) {
        // Set before the insertion, so the trash is inserted at most once through here, however
        // many children ask.
        m_bTrashPlaced = true;
        m_hTrashRow = m_view.InsertItemRow(m_pTrash, nullptr, TVI_LAST);
        KeepStoredOpenState(m_pTrash, m_hTrashRow);
    }
    return item->GetTreeItem();
}

// Climbs the parent positions from a row-less item to the first one with a row; null means the top
// level. If 8 has parent 5, 5 has parent 2 and only 2 has a row, the answer for 8 is the row of 2,
// and it is stored for both 8 and 5, so a later question about 5 needs no climb.
HTREEITEM CRowBuilder::LiftedParent(int position) {
    // A list still being read grows between the calls.
    if (m_liftTarget.size() < static_cast<size_t>(m_nCount)) {
        m_liftTarget.resize(static_cast<size_t>(m_nCount), nullptr);
        m_liftState.resize(static_cast<size_t>(m_nCount), kLiftUnknown);
    }
    m_path.clear();
    HTREEITEM result = nullptr;
    for (int current = position; current >= 0 && current < m_nCount;) {
        const auto at = static_cast<size_t>(current);
        if (m_liftState[at] == kLiftKnown) {
            result = m_liftTarget[at];
            break;
        }
        if (m_liftState[at] == kLiftOnPath)
            break; // a loop of parent positions: the top level
        CItemBase* ancestor = m_items.GetItem(current);
        if (!ancestor)
            break;
        if ((result = RowOf(ancestor)))
            break;
        m_liftState[at] = kLiftOnPath;
        m_path.push_back(current);
        current = ancestor->GetParentIndex();
    }
    // Everything passed on the way shares the result, including a null one from a loop, so no
    // position stays marked as on the path.
    for (int entry : m_path) {
        m_liftState[static_cast<size_t>(entry)] = kLiftKnown;
        m_liftTarget[static_cast<size_t>(entry)] = result;
    }
    return result;
}

void CRowBuilder::FinishParentTexts(HTREEITEM parent) {
    CItemBase* item = ItemOfRow(m_tree, parent);
    if (!item)
        return;
    m_view.SetColumnText(parent, 0,
                         std::string(item->GetName()) + Format("(%d)", item->GetChildCount()));
    m_view.SetColumnText(parent, 3, item->GetSizeText());
}

// Keeps the trash below the other top-level rows: with rows A, B and the trash, a new row goes
// after B. If the trash stands first there is no row to follow, hence TVI_FIRST.
HTREEITEM CRowBuilder::TopLevelInsertAfter() const {
    if (!m_hTrashRow || m_bInListOrder)
        return TVI_LAST;
    HTREEITEM beforeTrash = m_tree.GetPrevSiblingItem(m_hTrashRow);
    return beforeTrash ? beforeTrash : TVI_FIRST;
}
