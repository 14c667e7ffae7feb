#include "ImportPosition.h"

#include "CDataArray.h"
#include "CItemBase.h"

#include <vector>

// Each chain of parents is walked once and its answer kept for every item
// on it, so a deep tree costs one pass.
int InsertionPosition(const CDataArray& items, const CItemBase* trash) {
    const int count = items.GetCount();
    // 0 unknown, 1 on the chain being walked, 2 below the trash, 3 not.
    std::vector<unsigned char> state(static_cast<size_t>(count), 0);
    std::vector<int> chain;
    int position = 0;
    for (int i = 0; i < count; ++i) {
        chain.clear();
        unsigned char answer = 3;
        for (int current = i; current >= 0 && current < count;) {
            const auto at = static_cast<size_t>(current);
            if (state[at] >= 2) {
                answer = state[at];
                break;
            }
            if (state[at] == 1)
                break; // a loop of parents leads nowhere
            const CItemBase* item = items.GetItem(current);
            if (!item)
                break;
            if (item == trash) {
                answer = 2;
                break;
            }
            state[at] = 1;
            chain.push_back(current);
            const int parent = item->GetParentIndex();
            current = parent == current ? -1 : parent;
        }
        for (int entry : chain)
            state[static_cast<size_t>(entry)] = answer;
        if (answer == 3 && items.GetItem(i))
            position = i + 1;
    }
    return position;
}
