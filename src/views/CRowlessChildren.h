#pragma once

#include <functional>
#include <unordered_map>
#include <vector>

class CDataArray;
class CItemBase;

// The stored items that have no row in an item view (read entries while
// their feed hides them, what the filter drops), by the list position of
// their parent: a feed's duplicate test looks at them as well as at the rows
// below the feed. One walk over the list finds them all, so feeds landing
// one after another look them up once rather than once per entry. It holds
// while the list keeps its order and no item loses its row; an item that
// gains one is passed over. It borrows the items, which the list owns.
class CRowlessChildren final {
public:
    explicit CRowlessChildren(const CDataArray& items);

    // Whether a child of the item at `parentIndex` that has no row matches.
    [[nodiscard]] bool Any(int parentIndex,
                           const std::function<bool(const CItemBase&)>& matches) const;
    // `item`, just stored below the item at `parentIndex`, got no row.
    void Add(int parentIndex, CItemBase& item);

private:
    std::unordered_map<int, std::vector<CItemBase*>> m_children;
};
