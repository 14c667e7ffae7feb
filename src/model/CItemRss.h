#pragma once

#include "CItemHTML.h"
#include "CTagText.h"

#include <memory>
#include <vector>

class CRssCtrl;

// A feed: its reference is the feed's address, its name the channel title.
// Downloading keeps the feed's entry elements; executing the item (through
// the view) turns the new ones into feed entry children. Registered with
// CItemBase as its base class, so IsKindOf(CItemHTML) answers no although it
// shares the web item's code.
class CItemRss final : public CItemHTML {
    DECLARE_SERIAL(CItemRss)

public:
    // At most this many entry elements are kept from one download.
    static constexpr int kMaxEntriesPerDownload = 51;

    CItemRss();
    ~CItemRss() override;

    // A new feed without an address asks for one, downloads it and shows the
    // channel title in its row. Feeds do not count in their parent.
    int OnInserted(CTreeCtrl& tree) override;
    // Downloads the feed the first time only (also when that failed).
    int Execute(CWnd* view) override;

    // Downloads the reference and appends its entry elements; a feed without
    // a CHANNEL element changes nothing. A failure tells the user.
    void DownloadFeed();

    [[nodiscard]] int GetEntryCount() const { return static_cast<int>(m_arrEntries.size()); }
    [[nodiscard]] const std::vector<std::unique_ptr<CTagText>>& GetEntries() const { return m_arrEntries; }
    [[nodiscard]] CRssCtrl* GetFeedFetcher() const { return m_pFeedFetcher.get(); }
    [[nodiscard]] const std::string& GetChannelText() const { return m_strChannel; }

private:
    std::vector<std::unique_ptr<CTagText>> m_arrEntries;
    std::string m_strChannel;
    CTagText m_tagDocument;
    CTagText m_tagChannel;
    std::unique_ptr<CRssCtrl> m_pFeedFetcher;
};
