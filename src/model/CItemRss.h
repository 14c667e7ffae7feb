#pragma once

#include "CFeedParser.h"
#include "CItemHTML.h"

#include <memory>
#include <vector>

class CRssCtrl;

// A feed: its reference is the feed's address, its name the channel title.
// Downloading keeps the feed's entries; executing the item (through the view)
// turns the new ones into feed entry children. Registered with
// CItemBase as its base class, so IsKindOf(CItemHTML) answers no although it
// shares the web item's code.
class CItemRss final : public CItemHTML {
    DECLARE_SERIAL(CItemRss)

public:
    // At most this many entries are kept from one download.
    static constexpr int kMaxEntriesPerDownload = 51;

    CItemRss();
    ~CItemRss() override;

    // A new feed without an address asks for one and waits for its first
    // download (TakeFirstDownloadRequest), which names it after its channel.
    // The answer is taken as it is (a download from an address no feed can
    // come from fails and says so); cancelling leaves the feed without an
    // address. Feeds do not count in their parent.
    int OnInserted(CTreeCtrl& tree) override;
    // Downloads the feed the first time only (also when that failed).
    int Execute(CWnd* view) override;

    // Downloads the reference and appends its entries, in feed order; the
    // item takes the feed's title as its name (unless the feed has none). A
    // text that is no feed changes nothing. A failure tells the user.
    void DownloadFeed();
    // What DownloadFeed does once its download (`fetched`: what Fetch
    // answered) is done, for downloads run elsewhere, e.g. on a worker thread.
    void TakeDownload(std::unique_ptr<CRssCtrl> fetcher, int fetched);

    [[nodiscard]] int GetEntryCount() const { return static_cast<int>(m_arrEntries.size()); }
    // Every entry of every download while the item exists; only grows.
    [[nodiscard]] const std::vector<CFeedEntry>& GetEntries() const { return m_arrEntries; }
    [[nodiscard]] CRssCtrl* GetFeedFetcher() const { return m_pFeedFetcher.get(); }

private:
    std::vector<CFeedEntry> m_arrEntries;
    std::unique_ptr<CRssCtrl> m_pFeedFetcher;
};
