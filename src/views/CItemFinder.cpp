#include "CItemFinder.h"

#include "CDataArray.h"
#include "CItemBase.h"
#include "CMirelDoc.h"
#include "FindText.h"
#include "IItemTree.h"

#include <vector>

namespace {
bool ItemMatches(CItemBase& item, std::string_view needle, std::string& buffer) {
    return FoldedContains(item.GetName(), needle, buffer) ||
           FoldedContains(item.GetReference(), needle, buffer) ||
           FoldedContains(item.GetMemo(), needle, buffer);
}
} // namespace

CItemFinder::CResult CItemFinder::Find(IItemTree& tree, const std::string& text, bool forward,
                                       bool includeSelected) {
    CResult result;
    CMirelDoc* document = tree.GetDocument();
    if (!document || !document->GetItems() || text.empty())
        return result;
    const CDataArray& items = *document->GetItems();
    const int count = items.GetCount();
    const std::string needle = FoldForFind(text);
    std::string buffer;
    std::vector<int> matches;
    for (int i = 0; i < count; ++i) {
        CItemBase* item = items.GetItem(i);
        // The trash itself is a place, not something the user wrote.
        if (item && item->GetType() != CItemBase::kTrash && ItemMatches(*item, needle, buffer))
            matches.push_back(i);
    }
    result.count = static_cast<int>(matches.size());
    if (matches.empty())
        return result;

    // From the selected item on, around the end to the start and on; after
    // a match without a row, from that match while the selection stays.
    CItemBase* selected = tree.GetSelectedItem();
    CItemBase* position = m_pPosition && selected == m_pSelection ? m_pPosition : selected;
    m_pPosition = nullptr;
    const int here = position ? items.IndexOf(position) : -1;
    int chosen = -1;
    if (forward) {
        for (std::size_t m = 0; m < matches.size() && chosen < 0; ++m) {
            if (matches[m] > here || (includeSelected && matches[m] == here))
                chosen = static_cast<int>(m);
        }
        if (chosen < 0)
            chosen = 0;
    } else {
        for (std::size_t m = matches.size(); m-- > 0 && chosen < 0;) {
            if (matches[m] < here || here < 0)
                chosen = static_cast<int>(m);
        }
        if (chosen < 0)
            chosen = static_cast<int>(matches.size()) - 1;
    }
    result.item = items.GetItem(matches[static_cast<std::size_t>(chosen)]);
    result.ordinal = chosen + 1;

    HTREEITEM row = result.item->GetTreeItem();
    if (!row) {
        // The filter or hidden read entries keep it out of the tree; the
        // selection stays where it was.
        result.hidden = true;
        m_pPosition = result.item;
        m_pSelection = selected;
        return result;
    }
    tree.RevealRow(row);
    return result;
}

void CItemFinder::Forget() {
    m_pPosition = nullptr;
    m_pSelection = nullptr;
}
