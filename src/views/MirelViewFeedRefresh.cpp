// The item view's feed downloads: executing a feed, refreshing every feed,
// and the feeds that refresh themselves. Transfers run in the background;
// their results reach the items here, on the user-interface thread, so an
// edit made meanwhile is never overwritten.

#include "CMirelView.h"

#include "CBackgroundDownloads.h"
#include "CDataArray.h"
#include "CFeedParser.h"
#include "CFetchCache.h"
#include "CItemHTML.h"
#include "CItemRss.h"
#include "CMirelDoc.h"
#include "CRssCtrl.h"
#include "CommandIds.h"
#include "CommandTable.h"
#include "FeedAutoRefresh.h"
#include "IUIServices.h"
#include "Messages.h"
#include "PoliteFetch.h"
#include "TextUtil.h"

#include <memory>
#include <utility>

bool CMirelView::OnFeedRefreshCommand(UINT id, CCmdUI* update) {
    using Entry = CCommandEntry<CMirelView>;
    static const Entry kCommands[] = {
        {ID_FEED_REFRESH_ALL, ID_FEED_REFRESH_ALL,
         [](CMirelView& view, UINT) { view.RefreshFeeds(FeedRefresh::all, TimeNow()); },
         [](CMirelView& view, CCmdUI& state) { state.Enable(view.m_pDocument != nullptr); }},
    };
    return DispatchCommand<CMirelView>(kCommands, *this, id, update);
}

CBackgroundDownloads& CMirelView::Downloads() {
    if (!m_pDownloads) {
        m_pDownloads = std::make_unique<CBackgroundDownloads>();
        m_pDownloads->SetIdleHandler([this](bool cancelled) { OnDownloadsIdle(cancelled); });
    }
    return *m_pDownloads;
}

bool CMirelView::IsFeedDownloading(const CItemBase* feed) const {
    return m_pDownloads && m_pDownloads->IsDownloading(feed);
}

void CMirelView::DownloadFeed(CItemRss* feed, FeedRefresh kind, CTime now) {
    if (!feed || feed->GetReference().empty() || IsFeedDownloading(feed))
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
    const bool holdsAnswers = HasChildEntry(feed->GetTreeItem(), [](const CItemBase& child) {
        return child.GetType() == CItemBase::kRssContents;
    });
    if (!PrepareFetch(*m_pFetchCache, address, *download, now, holdsAnswers)) {
        // The server asked for a pause: nothing new until then, no failure.
        return;
    }
    // Several feeds at once cannot share the status bar's byte count; the
    // batch counts feeds instead.
    const bool batch = kind == FeedRefresh::all || kind == FeedRefresh::due;
    download->SetReportsProgress(!batch);
    if (batch)
        ++m_refreshCounts.total;
    Downloads().Start(feed, std::move(download),
                      [this, feed, kind, now](std::unique_ptr<CURLCtrl> finished, int fetched) {
                          std::unique_ptr<CRssCtrl> fetcher(static_cast<CRssCtrl*>(finished.release()));
                          OnFeedDownloaded(feed, std::move(fetcher), fetched, kind, now);
                      });
}

void CMirelView::OnFeedDownloaded(CItemRss* feed, std::unique_ptr<CRssCtrl> fetcher, int fetched,
                                  FeedRefresh kind, CTime started) {
    const std::string address(feed->GetReference());
    if (m_pFetchCache) {
        RememberAnswer(*m_pFetchCache, fetcher->GetURL(), *fetcher, fetched, started);
        m_bFetchCacheChanged = true;
    }
    const bool batch = kind == FeedRefresh::all || kind == FeedRefresh::due;
    if (batch) {
        ++m_refreshCounts.done;
        UIServices().ReportProgress(m_refreshCounts.done, m_refreshCounts.total);
    }
    if (batch && (!fetched || (!fetcher->IsNotModified() &&
                                                  !fetcher->GetFeed().isFeed))) {
        // A batch does not stop for a message per feed; its end says how
        // many failed.
        ++m_refreshCounts.failed;
        return;
    }
    // Unchanged since the last answer: nothing new and nothing wrong.
    if (fetched && fetcher->IsNotModified())
        return;
    const std::string nameBefore(feed->GetName());
    const int countBefore = m_pDocument && m_pDocument->GetItems() ? m_pDocument->GetItems()->GetCount() : 0;
    feed->TakeDownload(std::move(fetcher), fetched);
    if (feed->GetName() != nameBefore) {
        if (HTREEITEM feedRow = feed->GetTreeItem())
            SetColumnText(feedRow, 0, feed->GetName());
        MarkModified();
    }
    if (kind == FeedRefresh::first) {
        // The first download names a new feed; its entries wait.
        m_pDocument->UpdateAllViews(nullptr, HINT_STORE_ROWS);
        return;
    }
    // Only the feed the user executed takes the selection and opens.
    AddFeedEntries(feed, kind == FeedRefresh::one);
    if (m_pDocument && m_pDocument->GetItems())
        m_refreshCounts.added += m_pDocument->GetItems()->GetCount() - countBefore;
}

void CMirelView::RefreshFeeds(FeedRefresh kind, CTime now) {
    if (!m_pDocument || !m_pDocument->GetItems())
        return;
    const CDataArray& items = *m_pDocument->GetItems();
    std::vector<CItemRss*> feeds;
    for (int i = 0; i < items.GetCount(); ++i) {
        CItemBase* item = items.GetItem(i);
        if (!item || item->GetType() != CItemBase::kRss || item->GetReference().empty() ||
            m_pDocument->IsInTrash(*item) || IsFeedDownloading(item))
            continue;
        if (kind == FeedRefresh::due) {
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
        if (kind == FeedRefresh::all)
            UIServices().ShowStatusText(Sjis("更新するフィードがありません"));
        return;
    }
    if (!Downloads().IsBusy())
        m_refreshCounts = {};
    for (CItemRss* feed : feeds)
        DownloadFeed(feed, kind, now);
    if (Downloads().IsBusy())
        UIServices().ReportProgress(m_refreshCounts.done, m_refreshCounts.total);
    else
        OnDownloadsIdle(false);
}

void CMirelView::OnDownloadsIdle(bool cancelled) {
    if (m_pFetchCache && m_bFetchCacheChanged) {
        (void)m_pFetchCache->Save(CFetchCache::DefaultPath());
        m_bFetchCacheChanged = false;
    }
    m_pFetchCache.reset();
    const CRefreshCounts counts = std::exchange(m_refreshCounts, {});
    if (cancelled) {
        UIServices().ReportProgress(0, 0);
        UIServices().ShowStatusText(Sjis("ダウンロードを中止しました"));
        return;
    }
    if (counts.total == 0 && counts.done == 0)
        return;
    UIServices().ShowStatusText(
        counts.failed == 0
            ? Format(Sjis("フィード更新終了(新着%d件)").c_str(), counts.added)
            : Format(Sjis("フィード更新終了(新着%d件、失敗%d件)").c_str(), counts.added,
                     counts.failed));
}

void CMirelView::ForgetFeedDownloads(const std::unordered_set<CItemBase*>& items) {
    if (m_pDownloads)
        m_pDownloads->Forget(items);
    for (CItemBase* item : items)
        m_feedRefreshTimes.erase(item);
}

void CMirelView::ForgetAllFeedDownloads() {
    if (m_pDownloads)
        m_pDownloads->CancelAll();
    m_feedRefreshTimes.clear();
}

void CMirelView::StartFirstDownload(CItemBase* item) {
    const int type = item ? item->GetType() : -1;
    if (type != CItemBase::kHtml && type != CItemBase::kRss)
        return;
    auto* page = dynamic_cast<CItemHTML*>(item);
    if (!page || !page->TakeFirstDownloadRequest())
        return;
    if (type == CItemBase::kRss) {
        DownloadFeed(static_cast<CItemRss*>(page), FeedRefresh::first, TimeNow());
        return;
    }
    Downloads().Start(page, page->NewPageDownload(),
                      [this, page](std::unique_ptr<CURLCtrl> download, int fetched) {
                          std::string ignored;
                          page->TakePage(std::move(download), fetched, ignored);
                          UpdateRowTexts(page->GetTreeItem(), page);
                          if (m_pDocument)
                              m_pDocument->UpdateAllViews(nullptr, HINT_STORE_ROWS);
                      });
}

void CMirelView::FetchItemPage(
    CItemBase* item, std::string tag,
    std::function<void(CItemBase& item, std::string& tag, std::vector<std::string>& anchors)> then) {
    auto* page = dynamic_cast<CItemHTML*>(item);
    if (!page) {
        std::vector<std::string> anchors;
        item->FetchPage(tag, anchors);
        then(*item, tag, anchors);
        return;
    }
    // One download per item at a time; asking again while it runs waits for it.
    if (Downloads().IsDownloading(page))
        return;
    Downloads().Start(page, page->NewPageDownload(),
                      [page, tag = std::move(tag), then = std::move(then)](
                          std::unique_ptr<CURLCtrl> download, int fetched) mutable {
                          std::vector<std::string> anchors;
                          page->TakeFetchedPage(std::move(download), fetched, tag, anchors);
                          then(*page, tag, anchors);
                      });
}
