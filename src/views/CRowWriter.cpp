#include "CRowWriter.h"

#include "CDataArray.h"
#include "CItemBase.h"

namespace {
// The next row after `row` and its whole subtree, in tree order.
HTREEITEM NextSkippingSubtree(const CTreeCtrl& tree, HTREEITEM row) {
    for (HTREEITEM current = row; current; current = tree.GetParentItem(current)) {
        if (HTREEITEM next = tree.GetNextSiblingItem(current))
            return next;
    }
    return nullptr;
}
} // namespace

CRowWriter::CRowWriter(const CTreeCtrl& tree, CDataArray& items,
                       const std::unordered_set<CItemBase*>& liftedItems)
    : m_tree(tree), m_items(items), m_liftedItems(liftedItems) {}

int CRowWriter::Write() {
    TakeOldList();
    if (WriteRowsOnly())
        return m_nCounter;

    MarkReachedItems();
    MarkRelocatedItems();
    ChainOrphans();
    StartWriting();
    m_stack.push_back({-1, m_tree.GetRootItem(), m_firstOrphan[static_cast<size_t>(m_nOldCount)]});
    Run();
    // Whatever no parent led to (a loop of parent positions) goes to the top level.
    for (int i = 0; i < m_nOldCount; ++i) {
        CItemBase* item = m_old[static_cast<size_t>(i)];
        if (!item || item->IsTransient() || m_emitted[static_cast<size_t>(i)])
            continue;
        Emit(item, nullptr, -1);
        Run();
    }
    return m_nCounter;
}

bool CRowWriter::WriteRowsOnly() {
    // Usually every stored item has a row and none was lifted: then the rows
    // alone are the list, and the walks that find and chain the items
    // without rows can be spared. Should the rows leave an item out, the
    // list is put back as it was and written the long way.
    if (!m_liftedItems.empty())
        return false;
    m_relocated.assign(static_cast<size_t>(m_nOldCount), 0);
    m_firstOrphan.assign(static_cast<size_t>(m_nOldCount) + 1, -1);
    StartWriting();
    m_stack.push_back({-1, m_tree.GetRootItem(), -1});
    Run();
    if (m_nEmittedStored == m_nStored)
        return true;

    m_items.RemoveAll();
    for (CItemBase* item : m_old)
        m_items.Add(item);
    // Everything the attempt wrote is taken back: the indexes and parent
    // positions are the old list's again, and no new position is known, or
    // the long way would read the attempt's positions as old ones and put
    // items below the wrong parents.
    for (int i = 0; i < m_nOldCount; ++i) {
        if (CItemBase* item = m_old[static_cast<size_t>(i)]) {
            item->SetIndex(i);
            const int parent = m_oldParents[static_cast<size_t>(i)];
            if (parent >= 0)
                item->SetParentIndex(parent);
            else
                item->ClearParentIndex();
        }
    }
    m_nCounter = 0;
    m_oldOfNew.clear();
    return false;
}

void CRowWriter::StartWriting() {
    m_items.RemoveAll();
    m_emitted.assign(static_cast<size_t>(m_nOldCount), 0);
    m_emittedOthers.clear();
    m_oldOfNew.clear();
    m_stack.clear();
    m_nCounter = 0;
    m_nEmittedStored = 0;
}

void CRowWriter::TakeOldList() {
    m_nOldCount = m_items.GetCount();
    m_old.resize(static_cast<size_t>(m_nOldCount));
    m_oldParents.resize(static_cast<size_t>(m_nOldCount));
    m_nStored = 0;
    for (int i = 0; i < m_nOldCount; ++i) {
        CItemBase* item = m_items.GetItem(i);
        m_old[static_cast<size_t>(i)] = item;
        m_oldParents[static_cast<size_t>(i)] = item ? item->GetParentIndex() : -1;
        if (item) {
            item->SetIndex(i);
            if (!item->IsTransient())
                ++m_nStored;
        }
    }
}

int CRowWriter::OldPosition(CItemBase* item) const {
    const int index = item->GetIndex();
    // A written item already carries its new position; read as an old one it
    // would pass for an item not written yet and be written twice.
    if (index >= 0 && index < m_nCounter && m_items.GetItem(index) == item)
        return m_oldOfNew[static_cast<size_t>(index)];
    return index >= 0 && index < m_nOldCount && m_old[static_cast<size_t>(index)] == item ? index
                                                                                          : -1;
}

void CRowWriter::MarkReachedItems() {
    m_reached.assign(static_cast<size_t>(m_nOldCount), 0);
    for (HTREEITEM row = m_tree.GetRootItem(); row;) {
        CItemBase* item = ItemOfRow(m_tree, row);
        if (!item || item->IsTransient()) {
            row = NextSkippingSubtree(m_tree, row);
            continue;
        }
        if (const int position = OldPosition(item); position >= 0)
            m_reached[static_cast<size_t>(position)] = 1;
        row = m_tree.GetNextItemInOrder(row);
    }
}

bool CRowWriter::HasStoredParent(CItemBase* item, int position) const {
    const int parentIndex = item->GetParentIndex();
    return parentIndex >= 0 && parentIndex < m_nOldCount && parentIndex != position &&
           m_old[static_cast<size_t>(parentIndex)];
}

void CRowWriter::MarkRelocatedItems() {
    m_relocated.assign(static_cast<size_t>(m_nOldCount), 0);
    if (m_liftedItems.empty())
        return;
    for (int i = 0; i < m_nOldCount; ++i) {
        CItemBase* item = m_old[static_cast<size_t>(i)];
        if (!item || !m_reached[static_cast<size_t>(i)] || !m_liftedItems.count(item))
            continue;
        // Back under its parent only when the parent has no row of its own.
        if (HasStoredParent(item, i) && !m_reached[static_cast<size_t>(item->GetParentIndex())])
            m_relocated[static_cast<size_t>(i)] = 1;
    }
}

void CRowWriter::ChainOrphans() {
    const auto rootSlot = static_cast<size_t>(m_nOldCount);
    m_firstOrphan.assign(rootSlot + 1, -1);
    m_lastOrphan.assign(rootSlot + 1, -1);
    m_nextOrphan.assign(rootSlot, -1);
    for (int i = 0; i < m_nOldCount; ++i) {
        CItemBase* item = m_old[static_cast<size_t>(i)];
        if (!item || item->IsTransient())
            continue;
        if (m_reached[static_cast<size_t>(i)] && !m_relocated[static_cast<size_t>(i)])
            continue;
        const size_t slot =
            HasStoredParent(item, i) ? static_cast<size_t>(item->GetParentIndex()) : rootSlot;
        if (m_lastOrphan[slot] < 0)
            m_firstOrphan[slot] = i;
        else
            m_nextOrphan[static_cast<size_t>(m_lastOrphan[slot])] = i;
        m_lastOrphan[slot] = i;
    }
}

void CRowWriter::Emit(CItemBase* item, HTREEITEM row, int parentNewIndex) {
    const int position = OldPosition(item);
    if (position >= 0) {
        m_emitted[static_cast<size_t>(position)] = 1;
        ++m_nEmittedStored;
    } else {
        m_emittedOthers.insert(item);
    }
    if (HTREEITEM ownRow = row ? row : item->GetTreeItem())
        item->SetExpanded(m_tree.IsExpanded(ownRow) ? 1 : 0);
    m_items.Add(item);
    m_oldOfNew.push_back(position);
    item->SetIndex(m_nCounter);
    if (parentNewIndex >= 0)
        item->SetParentIndex(parentNewIndex);
    else
        item->ClearParentIndex();
    // Rows below an item found by parent position are written only when the
    // item was lifted: its row subtree is where the tree has it.
    HTREEITEM children = nullptr;
    if (row)
        children = m_tree.GetChildItem(row);
    else if (position >= 0 && m_relocated[static_cast<size_t>(position)])
        children = m_tree.GetChildItem(item->GetTreeItem());
    m_stack.push_back(
        {m_nCounter, children, position >= 0 ? m_firstOrphan[static_cast<size_t>(position)] : -1});
    ++m_nCounter;
}

bool CRowWriter::IsDone(CItemBase* item) const {
    const int position = OldPosition(item);
    return position >= 0 ? m_emitted[static_cast<size_t>(position)] != 0
                         : m_emittedOthers.count(item) != 0;
}

void CRowWriter::SkipRowsNotWrittenHere(CFrame& frame) {
    while (frame.nextRow) {
        CItemBase* item = ItemOfRow(m_tree, frame.nextRow);
        if (item && !item->IsTransient() && !IsDone(item)) {
            const int position = OldPosition(item);
            if (position < 0 || !m_relocated[static_cast<size_t>(position)])
                return;
        }
        if (item && item->IsTransient())
            item->SetExpanded(m_tree.IsExpanded(frame.nextRow) ? 1 : 0);
        frame.nextRow = m_tree.GetNextSiblingItem(frame.nextRow);
    }
}

void CRowWriter::Run() {
    while (!m_stack.empty()) {
        CFrame& frame = m_stack.back();
        SkipRowsNotWrittenHere(frame);
        while (frame.nextOrphan >= 0 && m_emitted[static_cast<size_t>(frame.nextOrphan)])
            frame.nextOrphan = m_nextOrphan[static_cast<size_t>(frame.nextOrphan)];

        HTREEITEM row = frame.nextRow;
        const int orphan = frame.nextOrphan;
        if (!row && orphan < 0) {
            m_stack.pop_back();
            continue;
        }
        const int parentNewIndex = frame.newIndex;
        // Items without rows keep their list order among the rows.
        bool orphanFirst = !row;
        if (row && orphan >= 0) {
            const int rowPosition = OldPosition(ItemOfRow(m_tree, row));
            orphanFirst = rowPosition >= 0 && orphan < rowPosition;
        }
        // Emit pushes onto the stack, so the frame is advanced first.
        if (orphanFirst) {
            frame.nextOrphan = m_nextOrphan[static_cast<size_t>(orphan)];
            Emit(m_old[static_cast<size_t>(orphan)], nullptr, parentNewIndex);
        } else {
            frame.nextRow = m_tree.GetNextSiblingItem(row);
            Emit(ItemOfRow(m_tree, row), row, parentNewIndex);
        }
    }
}
