#include "CItemRss.h"

#include "CRssCtrl.h"
#include "TextUtil.h"

IMPLEMENT_SERIAL(CItemRss, CItemBase, 1)

CItemRss::CItemRss() {
    m_strName = Sjis("RSSアイテム");
    m_strReference.clear();
    m_nType = kRss;
}

CItemRss::~CItemRss() = default;

int CItemRss::OnInserted(CTreeCtrl& tree) {
    if (!m_strReference.empty())
        return 0;
    std::string address;
    if (!AskForAddress(address))
        return 0;
    m_strReference = address;
    DownloadFeed();
    if (m_hTreeItem)
        tree.SetItemText(m_hTreeItem, m_strName);
    return 0;
}

int CItemRss::Execute(CWnd*) {
    if (!m_pFeedFetcher)
        DownloadFeed();
    return 0;
}

void CItemRss::DownloadFeed() {
    m_pFeedFetcher = std::make_unique<CRssCtrl>(m_strReference);
    if (!m_pFeedFetcher->Fetch()) {
        ShowNetworkFailure();
        return;
    }
    m_tagDocument = m_pFeedFetcher->GetDocument();
    m_tagChannel = m_pFeedFetcher->GetChannel();
    m_strChannel = m_tagChannel.GetText();
    if (m_strChannel.empty())
        return;

    int position = 0;
    m_strName = m_tagChannel.FindElement("TITLE", position).GetText();
    // The offset left by the title search is one into the channel text, used
    // on the whole document: in an RSS 1.0 feed this finds the ITEMS table of
    // contents, whose name would otherwise match the search for entries.
    m_tagDocument.FindElement("ITEMS", position);
    if (position == -1)
        position = 0;
    for (int count = 0;;) {
        CTagText entry = m_tagDocument.FindElement("ITEM", position);
        if (position == -1 || count >= kMaxEntriesPerDownload)
            break;
        ++count;
        m_arrEntries.push_back(std::make_unique<CTagText>(std::move(entry)));
    }
}
