#include "CFeedLanding.h"

#include "CDataArray.h"
#include "CItemBase.h"
#include "CItemRss.h"
#include "CMirelDoc.h"
#include "CMirelView.h"
#include "Messages.h"
#include "TextUtil.h"

#include <algorithm>
#include <cassert>
#include <string_view>
#include <thread>
#include <unordered_set>

namespace {
// Items further on whose texts start loading while the walk reads this one.
constexpr int kPrefetchDistance = 8;

// Whether inserting a row for the item would change what the file keeps of
// it (its OnInserted): the kinds that ask for a missing address or file,
// and a directory link that takes its folder's name.
bool RowChangesItem(const CItemBase& item) {
    switch (item.GetType()) {
    case CItemBase::kRss:
    case CItemBase::kHtml:
    case CItemBase::kFile:
        return item.GetReference().empty();
    case CItemBase::kDirectory:
        return item.GetReference().empty() ||
               item.GetName() != TextAfterLast(item.GetReference(), '/');
    default:
        return false;
    }
}

// A kind whose row reads its texts when it is inserted.
bool RowReadsTexts(int type) {
    return type == CItemBase::kRss || type == CItemBase::kHtml || type == CItemBase::kFile ||
           type == CItemBase::kDirectory;
}

// What one stretch of the collection says: its feeds, and whether writing
// back rows built from it would give it as it is.
struct CStretch {
    bool asRowsWrite = true;
    std::vector<CItemRss*> feeds;
    std::vector<CItemRss*> rowlessFeeds;
    int trash = -1;
    // The first top-level item other than the trash, and the first one after
    // the trash, within the stretch.
    int firstTopLevel = -1;
    int afterTrash = -1;
    bool currentSeen = false;
    bool currentHasRow = false;
};

// An ancestor of the item being read, as its row would be.
struct COpen {
    int index;
    bool hasRow;
    bool showsHidden;
    bool inTrash;
};

// Reads the items from `begin` to `end`. In pre-order the ancestors of an
// item are those of the item before it, or that item itself; a stretch that
// starts inside the collection finds them by the parents of the item before
// it (when the collection is in pre-order, that is where they are).
class CStretchReader final {
public:
    CStretchReader(const CDataArray& items, const CMirelDoc& document, CStretch& out)
        : m_items(items), m_pTrash(document.GetTrash()), m_pCurrent(document.GetCurrentItem()),
          m_out(out) {}

    void Read(int begin, int end) {
        if (begin > 0 && !OpenAncestorsOf(begin - 1))
            return Fail();
        for (int i = begin; i < end; ++i) {
            Prefetch(i, end);
            if (!ReadItem(i))
                return Fail();
        }
    }

private:
    void Fail() { m_out.asRowsWrite = false; }

    void Prefetch(int i, int end) const {
        // The items are read for a few fields each: waiting for them one
        // after another from memory would take most of the walk.
        if (i + 2 * kPrefetchDistance < end) {
            if (const auto* further =
                    reinterpret_cast<const char*>(m_items.GetItem(i + 2 * kPrefetchDistance))) {
                __builtin_prefetch(further);
                __builtin_prefetch(further + 64);
            }
        }
        if (i + kPrefetchDistance < end) {
            const CItemBase* ahead = m_items.GetItem(i + kPrefetchDistance);
            if (ahead && RowReadsTexts(ahead->GetType()))
                ahead->PrefetchTexts();
        }
    }

    bool OpenAncestorsOf(int last) {
        std::vector<int> chain;
        for (int at = last; at != -1;) {
            const CItemBase* item = m_items.GetItem(at);
            if (!item)
                return false;
            chain.push_back(at);
            const int parent = item->GetParentIndex();
            if (parent != -1 && (parent < 0 || parent >= at))
                return false;
            at = parent;
        }
        for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
            const CItemBase& item = *m_items.GetItem(*at);
            const bool topLevel = m_open.empty();
            m_open.push_back({*at, topLevel || item.GetHidden() != 1 || m_open.back().showsHidden,
                              item.TestFlag(CItemBase::kFlagShowHidden) == 1,
                              &item == m_pTrash || (!topLevel && m_open.back().inTrash)});
        }
        return true;
    }

    bool ReadItem(int i) {
        CItemBase* item = m_items.GetItem(i);
        if (!item || item->IsTransient())
            return false;
        const int parent = item->GetParentIndex();
        if (parent == -1) {
            m_open.clear();
        } else {
            while (!m_open.empty() && m_open.back().index != parent)
                m_open.pop_back();
            // A parent that does not come before its child, or not as one
            // of the ancestors of the item before: the rows reorder these.
            if (m_open.empty())
                return false;
        }
        const bool topLevel = m_open.empty();
        const int type = item->GetType();
        bool inTrash = !topLevel && m_open.back().inTrash;
        if (type == CItemBase::kTrash) {
            // A second trash gets no row, and a trash inside another item
            // comes to the top level.
            if (item != m_pTrash || !topLevel)
                return false;
            m_out.trash = i;
            inTrash = true;
        } else if (topLevel) {
            if (m_out.firstTopLevel < 0)
                m_out.firstTopLevel = i;
            if (m_out.trash >= 0 && m_out.afterTrash < 0)
                m_out.afterTrash = i;
        }
        // Below a row-less item the rows would lift its children to an
        // ancestor.
        if (!topLevel && !m_open.back().hasRow)
            return false;
        const bool hasRow = topLevel || item->GetHidden() != 1 || m_open.back().showsHidden;
        // A row keeps an open state of 0 or 1 only.
        if (hasRow &&
            ((item->GetExpanded() != 0 && item->GetExpanded() != 1) || RowChangesItem(*item)))
            return false;
        if (item == m_pCurrent) {
            m_out.currentSeen = true;
            m_out.currentHasRow = hasRow;
        }
        if (type == CItemBase::kRss && !inTrash && !item->GetReference().empty()) {
            auto* feed = static_cast<CItemRss*>(item);
            m_out.feeds.push_back(feed);
            if (!hasRow)
                m_out.rowlessFeeds.push_back(feed);
        }
        m_open.push_back({i, hasRow, item->TestFlag(CItemBase::kFlagShowHidden) == 1, inTrash});
        return true;
    }

    const CDataArray& m_items;
    const CItemBase* m_pTrash;
    const CItemBase* m_pCurrent;
    CStretch& m_out;
    std::vector<COpen> m_open;
};

// How many threads read a collection of `count` items: a large one is read
// faster by several, each waiting for its own items to come from memory.
int ReadingThreads(int count) {
    constexpr int kItemsPerThread = 200000;
    const int available = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    return std::clamp(count / kItemsPerThread, 1, std::min(available, 4));
}
} // namespace

struct CFeedLanding::CBatch {
    explicit CBatch(CMirelView& view) : batch(view) {}
    CMirelView::CFeedBatch batch;
};

CFeedLanding::CFeedLanding(CMirelDoc& document, int readingThreads) : m_document(document) {
    assert(document.GetItems() && "a document with items");
    assert(document.GetViews().empty() && "no view whose rows would go stale");
    m_nStoredCount = document.GetItems()->GetCount();
    if (ReadCollection(readingThreads > 0 ? std::min(readingThreads, std::max(m_nStoredCount, 1))
                                          : ReadingThreads(m_nStoredCount)))
        return;
    // The program's own view lands the entries, so its rules for new and
    // read entries hold, and the rows write the collection as it would.
    m_feeds.clear();
    m_rowlessFeeds.clear();
    m_nTrashBegin = -1;
    m_nAfterTrash = -1;
    m_pView = std::make_unique<CMirelView>(&document);
    m_pView->OnInitialUpdate(13);
    document.UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
    FindFeedsInRows();
    // The structure is written back once, when the batch ends, instead of
    // after every feed.
    m_pBatch = std::make_unique<CBatch>(*m_pView);
}

CFeedLanding::~CFeedLanding() {
    Finish();
}

bool CFeedLanding::ReadCollection(int threads) {
    const CDataArray& items = *m_document.GetItems();
    std::vector<CStretch> stretches(static_cast<size_t>(threads));
    const auto read = [&](int part) {
        CStretchReader(items, m_document, stretches[static_cast<size_t>(part)])
            .Read(static_cast<int>(static_cast<long long>(m_nStoredCount) * part / threads),
                  static_cast<int>(static_cast<long long>(m_nStoredCount) * (part + 1) / threads));
    };
    std::vector<std::thread> helpers;
    for (int part = 1; part < threads; ++part)
        helpers.emplace_back(read, part);
    read(0);
    for (std::thread& helper : helpers)
        helper.join();

    bool trashSeen = false;
    for (CStretch& stretch : stretches) {
        if (!stretch.asRowsWrite)
            return false;
        m_feeds.insert(m_feeds.end(), stretch.feeds.begin(), stretch.feeds.end());
        m_rowlessFeeds.insert(stretch.rowlessFeeds.begin(), stretch.rowlessFeeds.end());
        if (!m_pFirstTopLevel && stretch.firstTopLevel >= 0)
            m_pFirstTopLevel = items.GetItem(stretch.firstTopLevel);
        if (stretch.trash >= 0) {
            m_nTrashBegin = stretch.trash;
            m_nAfterTrash = stretch.afterTrash;
            trashSeen = true;
        } else if (trashSeen && m_nAfterTrash < 0) {
            m_nAfterTrash = stretch.firstTopLevel;
        }
        if (stretch.currentSeen)
            m_bCurrentHasRow = stretch.currentHasRow;
    }
    if (!m_pFirstTopLevel)
        m_pFirstTopLevel = m_document.GetTrash();
    return true;
}

void CFeedLanding::FindFeedsInRows() {
    const CDataArray& items = *m_document.GetItems();
    for (int i = 0; i < items.GetCount(); ++i) {
        CItemBase* item = items.GetItem(i);
        if (item && item->GetType() == CItemBase::kRss && !item->GetReference().empty() &&
            !m_document.IsInTrash(*item))
            m_feeds.push_back(static_cast<CItemRss*>(item));
    }
}

CItemBase* CFeedLanding::NewEntry() {
    // As the view makes a new item: its defaults from the selected item.
    CItemBase* source = m_bCurrentHasRow ? m_document.GetCurrentItem() : m_pFirstTopLevel;
    CItemBase* entry = m_document.CreateItem(CItemBase::kRssContents);
    if (!entry)
        return nullptr;
    entry->BeginActivity();
    entry->EndActivity();
    if (source)
        entry->InheritFrom(source);
    return entry;
}

int CFeedLanding::Land(CItemRss& feed) {
    assert(!m_bFinished && "nothing lands after Finish");
    CDataArray& items = *m_document.GetItems();
    if (m_pView) {
        const int before = items.GetCount();
        m_pView->AddFeedEntries(&feed);
        return items.GetCount() - before;
    }
    if (m_rowlessFeeds.count(&feed))
        return 0;
    const int position = feed.GetIndex();
    assert(items.GetItem(position) == &feed && "a feed of the collection as it was read");

    // The stored children: in pre-order the feed's subtree runs up to the
    // first item whose parent comes before the feed.
    std::unordered_set<std::string_view> links;
    std::unordered_set<std::string_view> namesWithoutLink;
    int subtreeEnd = position + 1;
    for (; subtreeEnd < m_nStoredCount; ++subtreeEnd) {
        const CItemBase* item = items.GetItem(subtreeEnd);
        if (item->GetParentIndex() < position)
            break;
        if (item->GetParentIndex() != position)
            continue;
        if (item->GetReference().empty())
            namesWithoutLink.insert(item->GetName());
        else
            links.insert(item->GetReference());
    }

    const int firstEntry = items.GetCount();
    int added = 0;
    for (const CFeedEntry& element : feed.GetEntries()) {
        const bool known = element.link.empty() ? namesWithoutLink.count(element.title) != 0
                                                : links.count(element.link) != 0;
        if (known)
            continue;
        CItemBase* entry = NewEntry();
        if (!entry)
            break;
        entry->SetName(element.title);
        entry->SetReference(element.link);
        entry->SetMemo(element.description);
        entry->SetUpdated(element.updated);
        entry->SetParentIndex(position);
        ++added;
        // The next entries of the download must find it.
        if (entry->GetReference().empty())
            namesWithoutLink.insert(entry->GetName());
        else
            links.insert(entry->GetReference());
    }
    if (added) {
        m_landed.push_back({position, subtreeEnd, firstEntry, added});
        m_document.SetModifiedFlag(true);
    }
    // Selected and opened, as executing it leaves it.
    m_document.SetCurrentItem(&feed);
    m_bCurrentHasRow = true;
    feed.SetExpanded(1);
    return added;
}

void CFeedLanding::Finish() {
    if (m_bFinished)
        return;
    m_bFinished = true;
    if (m_pView) {
        m_pBatch.reset();
        m_document.UpdateAllViews(nullptr, HINT_STORE_ROWS);
        m_pView.reset();
        return;
    }
    PlaceLandedEntries();
}

void CFeedLanding::PlaceLandedEntries() {
    const bool trashMoves = m_nAfterTrash >= 0;
    if (m_landed.empty() && !trashMoves)
        return;
    CDataArray& items = *m_document.GetItems();
    // Entries go after the last item of their feed's subtree; where two
    // subtrees end together the inner feed's come first, inside the outer's.
    std::sort(m_landed.begin(), m_landed.end(), [](const CLanded& a, const CLanded& b) {
        return a.subtreeEnd != b.subtreeEnd ? a.subtreeEnd < b.subtreeEnd : a.feed > b.feed;
    });
    int unmoved = trashMoves ? m_nTrashBegin : m_nStoredCount;
    if (!m_landed.empty())
        unmoved = std::min(unmoved, m_landed.front().subtreeEnd);

    const int count = items.GetCount();
    std::vector<CItemBase*> order;
    order.reserve(static_cast<size_t>(count - unmoved));
    // New positions of the stored items from `unmoved` on.
    std::vector<int> newPosition(static_cast<size_t>(m_nStoredCount - unmoved));
    auto next = m_landed.cbegin();
    // The entries of the subtrees that end at `end`.
    const auto placeEntries = [&](int end) {
        for (; next != m_landed.cend() && next->subtreeEnd == end; ++next) {
            for (int entry = 0; entry < next->entryCount; ++entry)
                order.push_back(items.GetItem(next->firstEntry + entry));
        }
    };
    placeEntries(unmoved);
    const auto place = [&](int begin, int end) {
        for (int i = std::max(begin, unmoved); i < end; ++i) {
            newPosition[static_cast<size_t>(i - unmoved)] =
                unmoved + static_cast<int>(order.size());
            order.push_back(items.GetItem(i));
            placeEntries(i + 1);
        }
    };
    // The trash's row is the last top-level row: its subtree goes last.
    if (trashMoves) {
        place(0, m_nTrashBegin);
        place(m_nAfterTrash, m_nStoredCount);
        assert(next == m_landed.cend() && "no feed in the trash lands");
        place(m_nTrashBegin, m_nAfterTrash);
    } else {
        place(0, m_nStoredCount);
    }
    assert(next == m_landed.cend() && static_cast<int>(order.size()) == count - unmoved);

    for (CItemBase* item : order) {
        const int parent = item->GetParentIndex();
        if (parent >= unmoved)
            item->SetParentIndex(newPosition[static_cast<size_t>(parent - unmoved)]);
    }
    items.Rearrange(unmoved, std::move(order));
}
