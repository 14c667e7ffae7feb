/*
 * Groups the row-less items by parent position in one pass, so that a query scans just one
 * parent's children; later additions join the same lists.
 */
#include "CRowlessChildren.h"

#include "CDataArray.h"
#include "CItemBase.h"

CRowlessChildren::CRowlessChildren(const CDataArray& items) {
    for (int i = 0; i < items.GetCount(); ++i) {
        CItemBase* item = items.GetItem(i);
        // An item naming its own position as its parent is nobody's child.
        if (item && !item->GetTreeItem() && item->GetParentIndex() >= 0 &&
            item->GetParentIndex() != i)
            m_children[item->GetParentIndex()].push_back(item);
    }
}

bool CRowlessChildren::Any(int parentIndex,
                           const std::function<bool(const CItemBase&)>& matches) const {
    const auto children = m_children.find(parentIndex);
    if (children == m_children.end())
        return false;
    for (const CItemBase* item : children->second) {
        // Entries are never taken out, so the row is tested again here: an item may have gained
        // one since it was listed.
        if (!item->GetTreeItem() && matches(*item))
            return true;
    }
    return false;
}

// Starts the parent's list if it has none; an item added twice is merely tested twice.
void CRowlessChildren::Add(int parentIndex, CItemBase& item) {
    m_children[parentIndex].push_back(&item);
}
