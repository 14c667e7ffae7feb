#pragma once

#include <string>
#include <vector>

class CDataArray;
class CFoldedNeedle;
class CItemBase;
class IItemTree;

// The items of `items` whose name, reference or memo holds `needle`, by
// their index, in order; the trash itself is none. A large collection is
// read in `parts` contiguous parts at once, each but the first on a thread
// of its own, which ends before this returns; 0 chooses as many as the size
// and the processor make worth it. The caller's thread must be the one that
// changes items.
[[nodiscard]] std::vector<int> FindMatchingItems(const CDataArray& items,
                                                 const CFoldedNeedle& needle, int parts = 0);

// The find of the item view: the text in every item's name, reference and
// memo, in the document's order, going on from the selected item. A match
// the tree does not show (the filter, hidden read entries) is kept as the
// place the next find goes on from, as long as the selection stays; the
// view tells the finder (Forget) before items go, so the place never names
// an item that is gone.
class CItemFinder final {
public:
    // What a find came to: the item found (null: none), whether it has no row
    // (the filter hides it), its place among the matches (from 1) and how
    // many items match.
    struct CResult {
        CItemBase* item = nullptr;
        bool hidden = false;
        int ordinal = 0;
        int count = 0;
    };

    // Looks for `text` (folded as FoldForFind does): the next match
    // after the selected item (`forward`) or the one before it, wrapping at
    // the ends; `includeSelected` lets the selected item itself count going
    // forward (the text was just typed). A match with a row is selected, its
    // parents opened; one without keeps the selection where it was.
    CResult Find(IItemTree& tree, const std::string& text, bool forward, bool includeSelected);
    // Items are about to go: the place kept goes with them.
    void Forget();

private:
    CItemBase* m_pPosition = nullptr;
    CItemBase* m_pSelection = nullptr;
};
