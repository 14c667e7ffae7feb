#pragma once

#include "CTreeCtrl.h"

#include <unordered_set>
#include <vector>

class CDataArray;
class CItemBase;

// Writes an item view's rows back into the document's item list: the list
// becomes the tree in pre-order, with new positions, parent positions and
// expanded states. Stored items that have no row (hidden, dropped by the
// filter, below a row that went away) keep their place under their parent
// instead of being lost, in their list order among the rows; items a build
// lifted over a row-less parent (`liftedItems`) go back under it. Rows of
// items that live only on screen are left out with their subtrees.
//
// One writer serves one write-back; it borrows the tree, the list and the set.
class CRowWriter final {
public:
    CRowWriter(const CTreeCtrl& tree, CDataArray& items,
               const std::unordered_set<CItemBase*>& liftedItems);

    // Rewrites the list and returns how many items it now holds.
    int Write();

private:
    // The children still to write below one written item.
    struct CFrame {
        int newIndex;      // of the item whose children are written; -1 for the top level
        HTREEITEM nextRow; // next child row to consider
        int nextOrphan;    // next position in the chain of row-less children
    };

    void TakeOldList();
    // Writes the rows as the list when they hold every stored item; false
    // (and the list as it was) when some item has no row.
    bool WriteRowsOnly();
    // Empties the list for writing and forgets what an earlier attempt wrote.
    void StartWriting();
    // The item's position in the old list, -1 when it was not there.
    [[nodiscard]] int OldPosition(CItemBase* item) const;
    void MarkReachedItems();
    void MarkRelocatedItems();
    // Chains, per parent position, the items written by position instead of
    // by row, in list order; the slot after the last position is the top level.
    void ChainOrphans();
    [[nodiscard]] bool HasStoredParent(CItemBase* item, int position) const;
    void Emit(CItemBase* item, HTREEITEM row, int parentNewIndex);
    [[nodiscard]] bool IsDone(CItemBase* item) const;
    // Skips the rows that are not written at this place: transient ones (with
    // their subtrees) and lifted ones (written under their parent item).
    void SkipRowsNotWrittenHere(CFrame& frame);
    void Run();

    const CTreeCtrl& m_tree;
    CDataArray& m_items;
    const std::unordered_set<CItemBase*>& m_liftedItems;

    int m_nOldCount = 0;
    std::vector<CItemBase*> m_old;
    // The parent position of each item of the old list, as it was.
    std::vector<int> m_oldParents;
    std::vector<unsigned char> m_reached;
    std::vector<unsigned char> m_relocated;
    std::vector<int> m_firstOrphan;
    std::vector<int> m_lastOrphan;
    std::vector<int> m_nextOrphan;
    std::vector<unsigned char> m_emitted;
    // Items with rows that were not in the list.
    std::unordered_set<CItemBase*> m_emittedOthers;
    // Old position (or -1) of each item written, by new position.
    std::vector<int> m_oldOfNew;
    std::vector<CFrame> m_stack;
    int m_nCounter = 0;
    // Items of the old list that are written back (not transient), and how
    // many of them were written so far.
    int m_nStored = 0;
    int m_nEmittedStored = 0;
};
