#include "CItemFinder.h"

#include "CDataArray.h"
#include "CItemBase.h"
#include "CMirelDoc.h"
#include "FindText.h"
#include "IItemTree.h"

#include <algorithm>
#include <future>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace {
bool ItemMatches(CItemBase& item, const CFoldedNeedle& needle, std::string& buffer) {
    if (needle.IsIn(item.GetName(), buffer) || needle.IsIn(item.GetReference(), buffer))
        return true;
    // Read where it is kept: a copy of every memo a keystroke is most of
    // what a find of a large document would cost.
    if (const std::optional<std::string_view> memo = item.GetMemoView())
        return needle.IsIn(*memo, buffer);
    return needle.IsIn(item.GetMemo(), buffer);
}

// The items from `begin` to `end` that match, by their index in the
// collection, appended to `matches`.
void FindMatchesIn(const CDataArray& items, int begin, int end, const CFoldedNeedle& needle,
                   std::vector<int>& matches) {
    // A large document's items and texts are far more than the caches hold,
    // and each would be waited for. So each is asked for before it is read:
    // an item `kAhead` * 2 items ahead, its texts once it has come, `kAhead`
    // items ahead. The window keeps the items asked for.
    constexpr int kAhead = 16;
    constexpr int kWindow = 2 * kAhead;
    CItemBase* window[kWindow] = {};
    const auto ask = [&](int index) {
        CItemBase* item = index < end ? items.GetItem(index) : nullptr;
        if (item) {
            // An item takes up to two cache lines.
            __builtin_prefetch(item);
            __builtin_prefetch(reinterpret_cast<const char*>(item) + 64);
        }
        window[(index - begin) % kWindow] = item;
    };
    for (int i = begin; i < begin + kWindow; ++i)
        ask(i);
    for (int i = begin; i < begin + kAhead; ++i) {
        if (const CItemBase* item = window[(i - begin) % kWindow])
            item->PrefetchTexts();
    }
    std::string buffer;
    for (int i = begin; i < end; ++i) {
        if (const CItemBase* ahead = window[(i + kAhead - begin) % kWindow])
            ahead->PrefetchTexts();
        CItemBase* item = window[(i - begin) % kWindow];
        // The trash itself is a place, not something the user wrote.
        if (item && item->GetType() != CItemBase::kTrash && ItemMatches(*item, needle, buffer))
            matches.push_back(i);
        ask(i + kWindow);
    }
}

// Each part has at least this many items (about a millisecond's reading):
// a smaller document is read on this thread alone.
constexpr int kItemsPerPart = 25000;
// A keystroke's find takes a few processors, never the whole machine: four
// read a million items in a fraction of the time a keystroke may take.
constexpr int kMostParts = 4;

int PartsFor(int count) {
    const int processors = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(std::min(count / kItemsPerPart, processors), 1, kMostParts);
}
} // namespace

CItemFinder::CResult CItemFinder::Find(IItemTree& tree, const std::string& text, bool forward,
                                       bool includeSelected) {
    CResult result;
    CMirelDoc* document = tree.GetDocument();
    if (!document || !document->GetItems() || text.empty())
        return result;
    const CDataArray& items = *document->GetItems();
    const std::vector<int> matches = FindMatchingItems(items, CFoldedNeedle(FoldForFind(text)));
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

std::vector<int> FindMatchingItems(const CDataArray& items, const CFoldedNeedle& needle,
                                   int parts) {
    const int count = items.GetCount();
    if (parts <= 0)
        parts = PartsFor(count);
    parts = std::clamp(parts, 1, std::max(count, 1));
    // Contiguous parts, each read on a thread of its own but the first, which
    // this thread reads meanwhile; put together in their order they give the
    // matches one pass would. Nothing changes the items while this thread
    // waits for the others: items are changed on this thread only.
    std::vector<std::vector<int>> found(static_cast<std::size_t>(parts));
    const auto read = [&](int part) {
        const auto boundary = [&](int at) {
            return static_cast<int>(static_cast<long long>(count) * at / parts);
        };
        FindMatchesIn(items, boundary(part), boundary(part + 1), needle,
                      found[static_cast<std::size_t>(part)]);
    };
    std::vector<std::future<void>> others;
    for (int part = 1; part < parts; ++part) {
        try {
            others.push_back(std::async(std::launch::async, read, part));
        } catch (const std::system_error&) {
            // No thread to be had: this one reads the part.
            read(part);
        }
    }
    read(0);
    for (std::future<void>& other : others)
        other.get();
    std::vector<int> matches = std::move(found[0]);
    for (std::size_t part = 1; part < found.size(); ++part)
        matches.insert(matches.end(), found[part].begin(), found[part].end());
    return matches;
}

void CItemFinder::Forget() {
    m_pPosition = nullptr;
    m_pSelection = nullptr;
}
