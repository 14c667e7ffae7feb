#pragma once

#include "CItemBase.h"
#include "CMirelDoc.h"

#include <string>
#include <vector>

// One item of a test document: its type code, name and reference (empty:
// the item's own default, as the trash keeps its name) and the position of
// its parent in the list (-1: the top level).
struct CItemRow {
    int type;
    std::string name;
    std::string reference;
    int parent;
};

// Appends the items to the document's list in order, the way a loaded file
// lists them.
inline void AddItemRows(CMirelDoc& document, const std::vector<CItemRow>& rows) {
    for (const CItemRow& row : rows) {
        CItemBase* item = document.CreateItem(row.type);
        if (!row.name.empty())
            item->SetName(row.name);
        if (!row.reference.empty())
            item->SetReference(row.reference);
        if (row.parent >= 0)
            item->SetParentIndex(row.parent);
    }
}
