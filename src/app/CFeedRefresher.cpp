// Transfers run in the background; their results reach the items here, on
// the user-interface thread, so an edit made meanwhile is never overwritten.
// The views hear of them afterwards and show them in whatever rows they have
// by then.

#include "CFeedRefresher.h"

#include "CBackgroundDownloads.h"
#include "CDataArray.h"
#include "CFeedParser.h"
#include "CFetchCache.h"
#include "CItemHTML.h"
#include "CItemRss.h"
#include "CMirelDoc.h"
#include "CRssCtrl.h"
#include "CURLCtrl.h"
#include "FeedAutoRefresh.h"
#include "IUIServices.h"
#include "Messages.h"
#include "PoliteFetch.h"
#include "TextUtil.h"

#include <utility>

CFeedRefresher::CFeedRefresher(CMirelDoc& document) : m_document(document) {}

CFeedRefresher::~CFeedRefresher() = default;

CBackgroundDownloads& CFeedRefresher::Downloads() {
    if (!m_pDownloads) {
        m_pDownloads = std::make_unique<CBackgroundDownloads>();
        m_pDownloads->SetIdleHandler([this](bool cancelled) { OnDownloadsIdle(cancelled); });
    }
    return *m_pDownloads;
}

bool CFeedRefresher::IsDownloading(const CItemBase* item) const {
    return m_pDownloads && m_pDownloads->IsDownloading(item);
}

bool CFeedRefresher::IsBusy() const {
    return m_pDownloads && m_pDownloads->IsBusy();
}

bool CFeedRefresher::HoldsEntries(const CItemRss& feed) const {
    const CDataArray* items = m_document.GetItems();
    const int feedIndex = items ? items->IndexOf(&feed) : -1;
    if (feedIndex < 0)
        return false;
    for (int i = 0; i < items->GetCount(); ++i) {
        const CItemBase* item = items->GetItem(i);
        if (item && item->GetType() == CItemBase::kRssContents &&
            item->GetParentIndex() == feedIndex)
            return true;
    }
    return false;
}

void CFeedRefresher::DownloadFeed(CItemRss* feed, Kind kind, CTime now) {
    StartFeedDownload(feed, kind, now, nullptr);
}

void CFeedRefresher::StartFeedDownload(CItemRss* feed, Kind kind, CTime now,
                                       const std::unordered_set<const CItemBase*>* holders) {
    if (!feed || feed->GetReference().empty() || IsDownloading(feed))
        return;
    if (!m_pFetchCache) {
        // The tool may have written it since: each batch starts from the file.
        m_pFetchCache = std::make_unique<CFetchCache>();
        m_pFetchCache->Load(CFetchCache::DefaultPath());
    }
    InitFeedParser();
    const std::string address(feed->GetReference());
    auto download = std::make_unique<CRssCtrl>(address);
    m_feedRefreshTimes[feed] = now;
    // Validators would have a 304 stand for entries this document never got
    // (they came into an unsaved copy): a feed without entries asks in full.
    const bool holdsEntries = holders ? holders->count(feed) != 0 : HoldsEntries(*feed);
    if (!PrepareFetch(*m_pFetchCache, address, *download, now, holdsEntries)) {
        // The server asked for a pause: nothing new until then, no failure.
        return;
    }
    // Several feeds at once cannot share the status bar's byte count; the
    // batch counts feeds instead.
    const bool batch = kind == Kind::all || kind == Kind::due;
    download->SetReportsProgress(!batch);
    if (batch)
        ++m_refreshCounts.total;
    Downloads().Start(feed, std::move(download),
                      [this, feed, kind, now](std::unique_ptr<CURLCtrl> finished, int fetched) {
                          std::unique_ptr<CRssCtrl> fetcher(
                              static_cast<CRssCtrl*>(finished.release()));
                          OnFeedDownloaded(feed, std::move(fetcher), fetched, kind, now);
                      });
}

void CFeedRefresher::OnFeedDownloaded(CItemRss* feed, std::unique_ptr<CRssCtrl> fetcher,
                                      int fetched, Kind kind, CTime started) {
    if (m_pFetchCache) {
        RememberAnswer(*m_pFetchCache, fetcher->GetURL(), *fetcher, fetched, started);
        m_bFetchCacheChanged = true;
    }
    const bool batch = kind == Kind::all || kind == Kind::due;
    if (batch) {
        ++m_refreshCounts.done;
        UIServices().ReportProgress(m_refreshCounts.done, m_refreshCounts.total);
    }
    if (batch && (!fetched || (!fetcher->IsNotModified() && !fetcher->GetFeed().isFeed))) {
        // A batch does not stop for a message per feed; its end says how
        // many failed.
        ++m_refreshCounts.failed;
        return;
    }
    // Unchanged since the last answer: nothing new and nothing wrong.
    if (fetched && fetcher->IsNotModified())
        return;
    // What lands is a step of its own, apart from memo typing going on.
    m_document.EndTyping();
    const std::string nameBefore(feed->GetName());
    m_document.NoteItemChanging(*feed);
    feed->TakeDownload(std::move(fetcher), fetched);
    if (feed->GetName() != nameBefore) {
        m_document.SetModifiedFlag(true);
        m_document.UpdateAllViews(nullptr, HINT_ITEM_TEXTS, feed);
    }
    if (kind == Kind::first) {
        // The first download names a new feed; its entries wait.
        m_document.UpdateAllViews(nullptr, HINT_STORE_ROWS);
        return;
    }
    const CDataArray* items = m_document.GetItems();
    const int countBefore = items ? items->GetCount() : 0;
    // Only the feed the user executed takes the selection and opens.
    m_document.UpdateAllViews(
        nullptr, kind == Kind::one ? HINT_FEED_ENTRIES_SHOWN : HINT_FEED_ENTRIES, feed);
    if (const CDataArray* after = m_document.GetItems(); after && after == items)
        m_refreshCounts.added += after->GetCount() - countBefore;
}

void CFeedRefresher::RefreshFeeds(Kind kind, CTime now) {
    if (!m_document.GetItems())
        return;
    // The walk below reads the stored parents: the tree as the rows have it
    // now (a write-back costs nothing when no row moved since the last one).
    m_document.UpdateAllViews(nullptr, HINT_STORE_ROWS);
    const CDataArray& items = *m_document.GetItems();
    std::vector<CItemRss*> feeds;
    // The feeds holding entries are found in the same walk: asking each feed
    // would walk every item once per feed. A feed's entries mostly follow
    // one another.
    std::unordered_set<const CItemBase*> holders;
    const CItemBase* lastHolder = nullptr;
    for (int i = 0; i < items.GetCount(); ++i) {
        CItemBase* item = items.GetItem(i);
        if (item && item->GetType() == CItemBase::kRssContents) {
            const CItemBase* parent = items.GetItem(item->GetParentIndex());
            if (parent && parent != lastHolder)
                holders.insert(parent);
            lastHolder = parent;
            continue;
        }
        if (!item || item->GetType() != CItemBase::kRss || item->GetReference().empty() ||
            m_document.IsInTrash(*item) || IsDownloading(item))
            continue;
        if (kind == Kind::due) {
            const CAutoRefresh setting = GetAutoRefresh(*item);
            if (!setting.enabled)
                continue;
            // A feed refreshes once soon after the document opens, then
            // every interval after its last download.
            const auto last = m_feedRefreshTimes.find(item);
            if (last != m_feedRefreshTimes.end() &&
                now - last->second < static_cast<CTime>(setting.minutes) * 60)
                continue;
        }
        feeds.push_back(static_cast<CItemRss*>(item));
    }
    if (feeds.empty()) {
        if (kind == Kind::all)
            UIServices().ShowStatusText(std::string("更新するフィードがありません"));
        return;
    }
    if (!IsBusy())
        m_refreshCounts = {};
    for (CItemRss* feed : feeds)
        StartFeedDownload(feed, kind, now, &holders);
    if (IsBusy())
        UIServices().ReportProgress(m_refreshCounts.done, m_refreshCounts.total);
    else
        OnDownloadsIdle(false);
}

void CFeedRefresher::OnDownloadsIdle(bool cancelled) {
    if (m_pFetchCache && m_bFetchCacheChanged) {
        (void)m_pFetchCache->Save(CFetchCache::DefaultPath());
        m_bFetchCacheChanged = false;
    }
    m_pFetchCache.reset();
    const CRefreshCounts counts = std::exchange(m_refreshCounts, {});
    if (cancelled) {
        UIServices().ReportProgress(0, 0);
        UIServices().ShowStatusText(std::string("ダウンロードを中止しました"));
        return;
    }
    if (counts.total == 0 && counts.done == 0)
        return;
    UIServices().ShowStatusText(
        counts.failed == 0 ? Format("フィード更新終了(新着%d件)", counts.added)
                           : Format("フィード更新終了(新着%d件、失敗%d件)",
                                    counts.added, counts.failed));
}

void CFeedRefresher::StartFirstDownload(CItemBase* item) {
    const int type = item ? item->GetType() : -1;
    if (type != CItemBase::kHtml && type != CItemBase::kRss)
        return;
    auto* page = dynamic_cast<CItemHTML*>(item);
    if (!page || !page->TakeFirstDownloadRequest())
        return;
    if (type == CItemBase::kRss) {
        DownloadFeed(static_cast<CItemRss*>(page), Kind::first, TimeNow());
        return;
    }
    Downloads().Start(page, page->NewPageDownload(),
                      [this, page](std::unique_ptr<CURLCtrl> download, int fetched) {
                          std::string ignored;
                          m_document.EndTyping();
                          page->TakePage(std::move(download), fetched, ignored);
                          m_document.UpdateAllViews(nullptr, HINT_ITEM_TEXTS, page);
                          m_document.UpdateAllViews(nullptr, HINT_STORE_ROWS);
                      });
}

void CFeedRefresher::FetchPage(CItemHTML* page, std::string tag, PageDone done) {
    if (!page || IsDownloading(page))
        return;
    Downloads().Start(page, page->NewPageDownload(),
                      [this, page, tag = std::move(tag), done = std::move(done)](
                          std::unique_ptr<CURLCtrl> download, int fetched) mutable {
                          m_document.EndTyping();
                          std::vector<std::string> anchors;
                          m_document.NoteItemChanging(*page);
                          page->TakeFetchedPage(std::move(download), fetched, tag, anchors);
                          // Whatever follows, the page's row and a memo pane
                          // showing it show what came.
                          m_document.UpdateAllViews(nullptr, HINT_ITEM_TEXTS, page);
                          done(*page, tag, anchors);
                      });
}

void CFeedRefresher::Forget(const std::unordered_set<CItemBase*>& items) {
    if (m_pDownloads)
        m_pDownloads->Forget(items);
    for (CItemBase* item : items)
        m_feedRefreshTimes.erase(item);
}

void CFeedRefresher::ForgetAll() {
    // A cancellation: the batch's end tells the status bar that nothing of
    // it will show.
    if (m_pDownloads)
        m_pDownloads->CancelAll();
    m_feedRefreshTimes.clear();
}
