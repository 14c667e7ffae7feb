#pragma once

#include "TimeUtil.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CBackgroundDownloads;
class CFetchCache;
class CItemBase;
class CItemHTML;
class CItemRss;
class CMirelDoc;
class CRssCtrl;

// The document's background transfers: feeds executed, refreshed all at
// once or refreshing themselves, the first download of a new web page or
// feed, and the pages the page commands analyse. It lives as long as the
// document, so a view switch or a pane opening or closing never ends a
// transfer nor resets the automatic-refresh clock; views only show what
// arrives.
//
// Results land in the items on the user-interface thread; the views hear of
// them through the document's update (HINT_ITEM_TEXTS and the HINT_FEED_*
// hints, the item as the hint object). A transfer ends without a result
// when its item leaves the document (Forget), when the document's items are
// replaced (new, open, undo: ForgetAll) or when the user cancels; an early
// end the user did not ask for item by item is told in the status bar.
class CFeedRefresher final {
public:
    // Why feeds are downloaded: the user executed one (its failure is told,
    // its row selected and opened), the user refreshes them all, or their
    // automatic refresh is due (both quiet but for a line at the end). A new
    // feed (`first`) only takes its name; its entries come when it is
    // executed.
    enum class Kind { one, all, due, first };
    // What a page command does with the downloaded page, on the
    // user-interface thread: the item, and what FetchPage gives back.
    using PageDone =
        std::function<void(CItemBase& item, std::string& tag, std::vector<std::string>& anchors)>;

    explicit CFeedRefresher(CMirelDoc& document);
    // Ends what still runs; nothing of it lands and nothing is told.
    ~CFeedRefresher();
    CFeedRefresher(const CFeedRefresher&) = delete;
    CFeedRefresher& operator=(const CFeedRefresher&) = delete;

    // Downloads the feed in the background; when it ends, its name and
    // entries land in it and the views are told. Nothing happens while it is
    // downloading already, or while its server asked for a pause.
    void DownloadFeed(CItemRss* feed, Kind kind, CTime now);
    // Every feed outside the trash (`all`), or those whose automatic refresh
    // is due at `now` (`due`): a feed refreshes soon after the document
    // opens, then every interval after its last download.
    void RefreshFeeds(Kind kind, CTime now);
    // A web page or feed given its address on insertion downloads it (once:
    // the item says whether it asked).
    void StartFirstDownload(CItemBase* item);
    // Downloads the page's text in the background, keeps it in the page
    // (its memo, name and size) and then runs `done`. One download per page
    // at a time: asking again while one runs does nothing. `done` never runs
    // when the page leaves meanwhile or the transfer is cancelled.
    void FetchPage(CItemHTML* page, std::string tag, PageDone done);

    [[nodiscard]] bool IsDownloading(const CItemBase* item) const;
    [[nodiscard]] bool IsBusy() const;

    // The items leave the document: their transfers end unseen and their
    // refresh times are forgotten.
    void Forget(const std::unordered_set<CItemBase*>& items);
    // Every item leaves (the document's items are replaced): every transfer
    // ends, told in the status bar, and every refresh time is forgotten.
    void ForgetAll();

private:
    CBackgroundDownloads& Downloads();
    // DownloadFeed, with the feeds that keep an entry below them already
    // known (`holders`) or, when null, found by a walk over the items.
    void StartFeedDownload(CItemRss* feed, Kind kind, CTime now,
                           const std::unordered_set<const CItemBase*>* holders);
    void OnFeedDownloaded(CItemRss* feed, std::unique_ptr<CRssCtrl> fetcher, int fetched, Kind kind,
                          CTime started);
    void OnDownloadsIdle(bool cancelled);
    // Whether the document keeps an entry below the feed.
    [[nodiscard]] bool HoldsEntries(const CItemRss& feed) const;

    CMirelDoc& m_document;
    std::unique_ptr<CBackgroundDownloads> m_pDownloads;
    // The polite-refresh cache while downloads run; read afresh for each batch.
    std::unique_ptr<CFetchCache> m_pFetchCache;
    bool m_bFetchCacheChanged = false;
    // When each feed was last asked for, for the automatic refresh. Only
    // compared by address; items that leave are forgotten before they go.
    std::unordered_map<const CItemBase*, CTime> m_feedRefreshTimes;
    // The batch of feed downloads running: feeds asked for, ended, failed,
    // and the entries they added.
    struct CRefreshCounts {
        int total = 0;
        int done = 0;
        int failed = 0;
        int added = 0;
    };
    CRefreshCounts m_refreshCounts;
};
