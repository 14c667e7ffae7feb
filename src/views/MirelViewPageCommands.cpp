// The item view's page analysis commands: they download the selected item's
// page and keep its source, list its links so that chosen ones become web
// page or feed items below it, or show the downloaded text for saving.

#include "CMirelView.h"

#include "CItemBase.h"
#include "CItemRss.h"
#include "CMirelDoc.h"
#include "CommandIds.h"
#include "CommandTable.h"
#include "IItemDialogs.h"
#include "Messages.h"

#include <string>
#include <tuple>
#include <vector>

namespace {
// What a download may change in an item and the next save keeps.
auto StoredPageState(CItemBase& item) {
    return std::make_tuple(item.GetName(), item.GetMemo(), item.GetSize());
}
} // namespace

bool CMirelView::OnPageCommand(UINT id, CCmdUI* update) {
    using Entry = CCommandEntry<CMirelView>;
    // Every item kind can be asked: those without a page simply find nothing.
    static const Entry kCommands[] = {
        {ID_WEB_DOWNLOAD_SOURCE, ID_WEB_DOWNLOAD_SOURCE,
         [](CMirelView& view, UINT) { view.OnDownloadSource(); }},
        {ID_WEB_ANALYZE_LINKS, ID_WEB_ANALYZE_LINKS,
         [](CMirelView& view, UINT) { view.OnAnalyzeLinks(false); }},
        {ID_WEB_KEYWORD_SEARCH, ID_WEB_KEYWORD_SEARCH,
         [](CMirelView& view, UINT) { view.OnKeywordSearch(); }},
        {ID_WEB_EXTRACT_FEEDS, ID_WEB_EXTRACT_FEEDS,
         [](CMirelView& view, UINT) { view.OnAnalyzeLinks(true); }},
    };
    return DispatchCommand<CMirelView>(kCommands, *this, id, update);
}

void CMirelView::OnDownloadSource() {
    CItemBase* item = GetSelectedItem();
    if (!item || !m_pDocument)
        return;
    const auto before = StoredPageState(*item);
    std::string noTags;
    std::vector<std::string> noAnchors;
    item->FetchPage(noTags, noAnchors);
    if (StoredPageState(*item) != before)
        MarkModified();
    UpdateRowTexts(item->GetTreeItem(), item);
    // The other views rebuild from the stored tree, so it is written first.
    m_pDocument->UpdateAllViews(nullptr, HINT_STORE_ROWS);
    m_pDocument->UpdateAllViews(this, HINT_REBUILD_ROWS);
}

void CMirelView::OnAnalyzeLinks(bool feeds) {
    CItemBase* item = GetSelectedItem();
    if (!item || !m_pDocument)
        return;
    const auto before = StoredPageState(*item);
    std::string tag = "A HREF";
    std::vector<std::string> anchors;
    item->FetchPage(tag, anchors);
    if (StoredPageState(*item) != before)
        MarkModified();

    const std::optional<std::vector<IItemDialogs::CLinkChoice>> chosen =
        GetItemDialogs().ChooseLinks(item->GetReference(), anchors,
                                     feeds ? LinkListMode::feed : LinkListMode::link);
    if (chosen) {
        // AddItem selects the analysed row again after each item, so every
        // new item lands as its last child, in the order chosen.
        for (const IItemDialogs::CLinkChoice& link : *chosen) {
            CItemBase* added =
                AddItem(feeds ? CItemBase::kRss : CItemBase::kHtml, link.name, link.address);
            auto* feed = added && feeds ? dynamic_cast<CItemRss*>(added) : nullptr;
            if (!feed)
                continue;
            feed->DownloadFeed();
            if (HTREEITEM feedRow = feed->GetTreeItem())
                SetColumnText(feedRow, 0, feed->GetName());
        }
        if (feeds)
            SendMessage(WM_COMMAND, ID_VIEW_REFRESH_BELOW, 0);
    }
    // A rebuild may have given the item a new row.
    UpdateRowTexts(item->GetTreeItem(), item);
}

void CMirelView::OnKeywordSearch() {
    std::string text;
    if (CItemBase* item = GetSelectedItem()) {
        const auto before = StoredPageState(*item);
        std::vector<std::string> noAnchors;
        item->FetchPage(text, noAnchors);
        if (StoredPageState(*item) != before)
            MarkModified();
        // Web pages and feeds keep what they downloaded as their memo instead
        // of handing it back; showing it makes the dialog useful for them too.
        const int type = item->GetType();
        if (text.empty() && (type == CItemBase::kHtml || type == CItemBase::kRss))
            text = item->GetMemo();
    }
    GetItemDialogs().ShowKeywordText(text);
}
