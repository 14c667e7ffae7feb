#pragma once

#include "CTreeCtrl.h"

#include <unordered_set>
#include <vector>

class CDataArray;
class CItemBase;
class CMirelView;

// Builds an item view's rows from its document's item list, either all of
// them or those after one item up to that item's next sibling. Every item
// goes under the row of its parent when that row exists; an item whose
// parent got no row goes under the nearest ancestor that has one (else the
// top level) and is recorded in `liftedItems`, so that the write-back can
// return it to its parent. The trash row always ends as the last top-level
// row of a full build, unless the build brings back a state the history
// kept: then every row stands where the list has it.
//
// One builder serves one build; it borrows the view, the list and the set.
class CRowBuilder final {
public:
    CRowBuilder(CMirelView& view, CDataArray& items, std::unordered_set<CItemBase*>& liftedItems);

    // Rebuilds every row (`start` null) or the rows following `start`. The
    // document's current item is selected when it got a row.
    // `inListOrder`: the trash too stands where the list has it.
    void Build(CItemBase* start, bool inListOrder = false);
    // The rows of a document still being read, built as its items come:
    // the first call begins a full build, each further one places the items
    // that have come since, and the call once the list is whole (`whole`)
    // ends the build as Build ends it. Each item gets the row a full build
    // of the whole list gives it, so an item whose parent lies further down
    // the list waits, with every item after it, for the whole list. The
    // builder stays with its view for the length of the read.
    void BuildRead(bool whole);

private:
    // Finds where a partial build begins and ends; false when `start` has no
    // row or is not in the list.
    bool LocatePartialBuild(CItemBase* start);
    void DeleteRowsToRebuild();
    // The list items this build covers, in list order, with their positions.
    template <class Visit> void ForEachItemToBuild(Visit visit);
    void PlaceItem(int index, CItemBase* item);
    void KeepStoredOpenState(CItemBase* item, HTREEITEM row);
    // The item's row; the trash row is made the first time it is asked for.
    HTREEITEM RowOf(CItemBase* item);
    // Where the children of a row-less item at `position` go.
    HTREEITEM LiftedParent(int position);
    // The parent's first field and size once its last child is placed.
    void FinishParentTexts(HTREEITEM parent);
    // Top-level rows go before the trash row once it exists.
    HTREEITEM TopLevelInsertAfter() const;

    CMirelView& m_view;
    CTreeCtrl& m_tree;
    CDataArray& m_items;
    std::unordered_set<CItemBase*>& m_liftedItems;
    int m_nCount;
    // A document being read has no trash yet: the first one read is it.
    CItemBase* m_pTrash;
    CItemBase* const m_pCurrent;

    bool m_bInListOrder = false;
    bool m_bReading = false;
    // The next item a read build places.
    int m_nNextRead = 0;
    bool m_bFull = true;
    int m_nFirst = 0;
    CItemBase* m_pStopItem = nullptr;
    // The start row and its ancestors stay, even when an outdated list names
    // one of them among the items that follow.
    std::unordered_set<HTREEITEM> m_keep;

    HTREEITEM m_hTrashRow = nullptr;
    bool m_bTrashPlaced = false;

    // Lift answers per list position, so that a chain of row-less ancestors is
    // walked once: 0 unknown, 1 on the path being walked, 2 known.
    std::vector<HTREEITEM> m_liftTarget;
    std::vector<unsigned char> m_liftState;
    std::vector<int> m_path;

    HTREEITEM m_hPreviousParent = nullptr;
    bool m_bHavePrevious = false;
    HTREEITEM m_hSelectRow = nullptr;
};
