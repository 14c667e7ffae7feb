// The item view's side of feeds: turning downloaded entries into feed
// entries, the commands on feed entries (read, unread, erase, show read,
// delete read, delete all), and refreshing every feed. The downloads
// themselves belong to the document's feed refresher.

#include "CMirelView.h"

#include "CDataArray.h"
#include "CItemBase.h"
#include "CItemRss.h"
#include "CMirelDoc.h"
#include "CRowlessChildren.h"
#include "CommandIds.h"
#include "CommandTable.h"
#include "Messages.h"
#include "TimeUtil.h"

#include <cassert>
#include <memory>
#include <vector>

namespace {
// Gives the selected entry only if it is marked read (hidden state 1). The update handlers of the
// read and unread commands both ask this, so exactly one of the two is enabled. With no entry
// selected that is the read command, and OnMarkEntry then returns without a change.
CItemBase* SelectedReadEntry(const CMirelView& view) {
    CItemBase* selected = view.GetSelectedItem();
    return selected && selected->GetType() == CItemBase::kRssContents && selected->GetHidden() == 1
               ? selected
               : nullptr;
}
} // namespace

bool CMirelView::OnFeedEntryCommand(UINT id, CCmdUI* update) {
    using Entry = CCommandEntry<CMirelView>;
    static const Entry kCommands[] = {
        {ID_ENTRY_READ, ID_ENTRY_READ, [](CMirelView& view, UINT) { view.OnMarkEntry(true); },
         [](CMirelView& view, CCmdUI& state) { state.Enable(!SelectedReadEntry(view)); }},
        {ID_ENTRY_UNREAD, ID_ENTRY_UNREAD, [](CMirelView& view, UINT) { view.OnMarkEntry(false); },
         [](CMirelView& view, CCmdUI& state) { state.Enable(SelectedReadEntry(view) != nullptr); }},
        {ID_ENTRY_ERASE, ID_ENTRY_ERASE,
         [](CMirelView& view, UINT) {
             CItemBase* selected = view.GetSelectedItem();
             if (selected && selected->GetType() == CItemBase::kRssContents)
                 view.MoveToTrash(selected->GetTreeItem());
         }},
        {ID_ENTRY_SHOW_READ, ID_ENTRY_SHOW_READ, [](CMirelView& view, UINT) { view.OnShowRead(); },
         [](CMirelView& view, CCmdUI& state) {
             CItemBase* selected = view.GetSelectedItem();
             if (selected && selected->GetType() == CItemBase::kRss)
                 state.SetCheck(selected->TestFlag(CItemBase::kFlagShowHidden));
         }},
        {ID_ENTRY_DELETE_READ, ID_ENTRY_DELETE_READ,
         [](CMirelView& view, UINT) { view.OnDeleteEntries(false); }},
        {ID_ENTRY_DELETE_ALL, ID_ENTRY_DELETE_ALL,
         [](CMirelView& view, UINT) { view.OnDeleteEntries(true); }},
    };
    return DispatchCommand<CMirelView>(kCommands, *this, id, update);
}

bool CMirelView::OnFeedRefreshCommand(UINT id, CCmdUI* update) {
    using Entry = CCommandEntry<CMirelView>;
    static const Entry kCommands[] = {
        {ID_FEED_REFRESH_ALL, ID_FEED_REFRESH_ALL,
         [](CMirelView& view, UINT) {
             if (view.m_pDocument)
                 view.m_pDocument->GetFeedRefresher().RefreshFeeds(FeedRefresh::all, TimeNow());
         },
         [](CMirelView& view, CCmdUI& state) { state.Enable(view.m_pDocument != nullptr); }},
    };
    return DispatchCommand<CMirelView>(kCommands, *this, id, update);
}

void CMirelView::OnMarkEntry(bool read) {
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM row = tree.GetSelectedItem();
    CItemBase* entry = ItemOf(row);
    if (!entry || entry->GetType() != CItemBase::kRssContents)
        return;
    // A read entry leaves the rows while it stays stored.
    if (m_pDocument)
        m_pDocument->BeginWholeChange();
    entry->SetHidden(read ? 1 : 0);
    MarkModified();
    HTREEITEM next = tree.GetNextSiblingItem(row);
    HTREEITEM previous = tree.GetPrevSiblingItem(row);
    if (read)
        tree.DeleteItem(row);
    if (next || previous)
        SelectRow(next ? next : previous);
    SendMessage(WM_COMMAND, ID_VIEW_REFRESH_BELOW, 0);
}

void CMirelView::OnShowRead() {
    const CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM row = tree.GetSelectedItem();
    CItemBase* feed = ItemOf(row);
    if (!feed || feed->GetType() != CItemBase::kRss)
        return;
    if (m_pDocument)
        m_pDocument->BeginWholeChange();
    feed->ToggleFlag(CItemBase::kFlagShowHidden);
    MarkModified();
    if (ItemOf(tree.GetParentItem(row))) {
        SendMessage(WM_COMMAND, ID_VIEW_REFRESH_BELOW, 0);
        return;
    }
    // A top-level feed has no parent item to refresh below: its own
    // entries are what changes.
    RebuildAllViews(feed);
}

// Moves the selected feed's entries to the trash: with `all` every child row's item, otherwise
// just those marked read. The entries are collected first, because moving them while walking the
// siblings would change the chain being followed.
void CMirelView::OnDeleteEntries(bool all) {
    CItemBase* feed = GetSelectedItem();
    if (!feed || feed->GetType() != CItemBase::kRss || !m_pDocument)
        return;
    const CTreeCtrl& tree = GetTreeCtrl();
    std::vector<CItemBase*> entries;
    for (HTREEITEM child = tree.GetChildItem(feed->GetTreeItem()); child;
         child = tree.GetNextSiblingItem(child)) {
        CItemBase* item = ItemOf(child);
        if (item && (all || item->GetHidden() == 1))
            entries.push_back(item);
    }
    if (!entries.empty()) {
        // Creating the trash rebuilds the rows, so the rows are taken after it.
        TrashRow();
        // Items are held rather than row handles, so each row is looked up at the moment of its
        // move; an item left without a row is skipped.
        for (CItemBase* item : entries) {
            if (HTREEITEM row = item->GetTreeItem())
                MoveToTrash(row);
        }
    }
    m_pDocument->UpdateAllViews(nullptr, HINT_STORE_ROWS);
}

CMirelView::CFeedBatch::CFeedBatch(CMirelView& view) : m_view(view) {
    assert(!view.m_pFeedBatch && "one feed batch at a time");
    view.m_pFeedBatch = this;
}

CMirelView::CFeedBatch::~CFeedBatch() {
    m_view.m_pFeedBatch = nullptr;
    if (m_bRowsToStore && m_view.m_pDocument)
        m_view.m_pDocument->UpdateAllViews(nullptr, HINT_STORE_ROWS);
}

void CMirelView::AddFeedEntries(CItemRss* feed, bool select) {
    if (!feed || !m_pDocument)
        return;
    HTREEITEM feedRow = feed->GetTreeItem();
    if (!feedRow)
        return;
    const CDataArray* items = m_pDocument->GetItems();
    bool added = false;
    // Entries landing in a large document are a few rows among many: the
    // journal keeps them, and nothing walks every row.
    const bool journal = m_pDocument->PrepareJournal();
    const CRowExpansions feedOpen{{feed, GetTreeCtrl().IsExpanded(feedRow)}};
    // Outside a batch the stored children without a row are looked up for
    // this feed alone.
    std::unique_ptr<CRowlessChildren> ownRowless;
    std::unique_ptr<CRowlessChildren>& rowless =
        m_pFeedBatch ? m_pFeedBatch->m_pRowless : ownRowless;
    for (const CFeedEntry& element : feed->GetEntries()) {
        const bool known =
            element.link.empty()
                ? HasChildEntry(
                      feedRow,
                      [&](const CItemBase& child) {
                          return child.GetReference().empty() && child.GetName() == element.title;
                      },
                      rowless)
                : HasChildEntry(
                      feedRow,
                      [&](const CItemBase& child) { return child.GetReference() == element.link; },
                      rowless);
        if (known)
            continue;
        CItemBase* entry = NewItem(CItemBase::kRssContents);
        if (!entry)
            break;
        entry->SetName(element.title);
        entry->SetReference(element.link);
        entry->SetMemo(element.description);
        entry->SetUpdated(element.updated);
        // Should the filter keep it from showing, it is still the feed's child.
        const int feedIndex = items ? items->IndexOf(feed) : -1;
        if (feedIndex >= 0)
            entry->SetParentIndex(feedIndex);
        HTREEITEM row = InsertItemRow(entry, feedRow, TVI_LAST);
        // The next entries of the feed must find it, and a lookup made
        // before it came does not know it.
        if (!row && rowless && feedIndex >= 0)
            rowless->Add(feedIndex, *entry);
        if (journal && row)
            m_pDocument->JournalAdd(*entry, PlaceOf(*entry), added ? CRowExpansions() : feedOpen);
        added = true;
    }
    if (added)
        MarkModified();
    if (select)
        SelectRow(feedRow);
    if (!journal && m_pFeedBatch)
        m_pFeedBatch->m_bRowsToStore = true;
    else if (!journal)
        m_pDocument->UpdateAllViews(nullptr, HINT_STORE_ROWS);
    if (select)
        GetTreeCtrl().Expand(feedRow, true);
}

int CMirelView::IsNewEntryLink(HTREEITEM feedRow, const std::string& link) const {
    std::unique_ptr<CRowlessChildren> rowless;
    return HasChildEntry(
               feedRow, [&](const CItemBase& child) { return child.GetReference() == link; },
               rowless)
               ? 0
               : 1;
}

bool CMirelView::HasChildEntry(HTREEITEM feedRow,
                               const std::function<bool(const CItemBase&)>& matches,
                               std::unique_ptr<CRowlessChildren>& rowless) const {
    if (!feedRow)
        return false;
    const CTreeCtrl& tree = GetTreeCtrl();
    for (HTREEITEM row = tree.GetChildItem(feedRow); row; row = tree.GetNextSiblingItem(row)) {
        const CItemBase* item = ItemOf(row);
        if (item && matches(*item))
            return true;
    }
    // Children kept in the document without a row: read entries while the
    // feed hides them, or everything while the filter is on. Usually every
    // stored item has its row, and there are none to look for.
    if (RowsHoldEveryItem())
        return false;
    CItemBase* feed = ItemOf(feedRow);
    const CDataArray* items = m_pDocument ? m_pDocument->GetItems() : nullptr;
    if (!feed || !items)
        return false;
    const int feedIndex = items->IndexOf(feed);
    if (feedIndex < 0)
        return false;
    if (!rowless)
        rowless = std::make_unique<CRowlessChildren>(*items);
    return rowless->Any(feedIndex, matches);
}
