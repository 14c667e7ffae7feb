#pragma once

#include "CItemBase.h"
#include "CTreeCtrl.h"

// Inserts a row for `item` under `parent` and attaches the item, the way the
// item view does it.
inline HTREEITEM InsertRow(CTreeCtrl& tree, CItemBase& item, HTREEITEM parent = nullptr) {
    std::string label;
    item.BuildRowText(label, 0);
    HTREEITEM row = tree.InsertItem(label, 2 * item.GetType(), 2 * item.GetType() + 1, parent);
    tree.SetItemData(row, &item);
    item.Attach(row, tree);
    return row;
}
