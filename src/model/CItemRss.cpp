#include "CItemRss.h"

#include "CRssCtrl.h"
#include "TextUtil.h"

#include <algorithm>

IMPLEMENT_SERIAL(CItemRss, CItemBase, 1)

CItemRss::CItemRss() {
    SetName("RSSアイテム");
    m_texts.Set(CItemTexts::kReference, {});
    m_nType = kRss;
}

CItemRss::~CItemRss() = default;

int CItemRss::OnInserted(CTreeCtrl&) {
    // A dismissed dialog leaves the reference empty, so the next insertion asks again.
    if (!GetReference().empty())
        return 0;
    std::string address;
    if (!AskForAddress(address))
        return 0;
    m_texts.Set(CItemTexts::kReference, address);
    m_bFirstDownloadWanted = true;
    return 0;
}

int CItemRss::Execute(CWnd*) {
    if (!m_pFeedFetcher)
        DownloadFeed();
    return 0;
}

void CItemRss::DownloadFeed() {
    auto fetcher = std::make_unique<CRssCtrl>(std::string(GetReference()));
    const int fetched = fetcher->Fetch();
    TakeDownload(std::move(fetcher), fetched);
}

void CItemRss::TakeDownload(std::unique_ptr<CRssCtrl> fetcher, int fetched) {
    m_pFeedFetcher = std::move(fetcher);
    if (!fetched) {
        ShowNetworkFailure();
        return;
    }
    const CFeedDocument& feed = m_pFeedFetcher->GetFeed();
    if (!feed.isFeed)
        return;
    // A feed without a title keeps the name the user knows it by.
    if (!feed.title.empty())
        SetName(feed.title);
    // Of 60 entries the first 51 are kept. They are appended without comparison, so a repeated
    // download can add the same entries again.
    const size_t count = std::min<size_t>(feed.entries.size(), kMaxEntriesPerDownload);
    m_arrEntries.insert(m_arrEntries.end(), feed.entries.begin(),
                        feed.entries.begin() + static_cast<std::ptrdiff_t>(count));
}
