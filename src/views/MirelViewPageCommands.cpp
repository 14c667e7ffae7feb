// The item view's page analysis commands: they download the selected item's
// page and keep its source, list its links so that chosen ones become web
// page or feed items below it, or show the downloaded text for saving.
//
// The page downloads in the document's background transfers, and the view
// that asked may be remade before it is back (a view switch, a pane opening
// or closing): what follows the download works on the document's item view
// of that moment, never on the one that asked.

#include "CMirelView.h"

#include "CItemBase.h"
#include "CItemHTML.h"
#include "CItemRss.h"
#include "CMirelDoc.h"
#include "CommandIds.h"
#include "CommandTable.h"
#include "IItemDialogs.h"
#include "IUIServices.h"
#include "Messages.h"
#include "TextUtil.h"
#include "TimeUtil.h"

#include <string>
#include <tuple>
#include <vector>

namespace {
// What a download may change in an item and the next save keeps.
auto StoredPageState(CItemBase& item) {
    return std::make_tuple(std::string(item.GetName()), item.GetMemo(), item.GetSize());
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

void CMirelView::FetchItemPage(CMirelDoc& document, CItemBase* item, std::string tag,
                               PageShown then) {
    CFeedRefresher::PageDone done = [&document, before = StoredPageState(*item),
                                     then = std::move(then)](CItemBase& fetched, std::string& text,
                                                             std::vector<std::string>& anchors) {
        if (StoredPageState(fetched) != before)
            document.SetModifiedFlag(true);
        CMirelView* view = ItemViewOf(document);
        if (!view) {
            UIServices().ShowStatusText(Sjis("ダウンロードしたページはアイテムに保存しました"));
            return;
        }
        then(*view, fetched, text, anchors);
    };
    auto* page = dynamic_cast<CItemHTML*>(item);
    if (!page) {
        std::vector<std::string> anchors;
        item->FetchPage(tag, anchors);
        done(*item, tag, anchors);
        return;
    }
    document.GetFeedRefresher().FetchPage(page, std::move(tag), std::move(done));
}

void CMirelView::OnDownloadSource() {
    CItemBase* selected = GetSelectedItem();
    if (!selected || !m_pDocument)
        return;
    FetchItemPage(*m_pDocument, selected, std::string(),
                  [](CMirelView& view, CItemBase& item, std::string&, std::vector<std::string>&) {
                      view.UpdateRowTexts(item.GetTreeItem(), &item);
                      // The other views rebuild from the stored tree, so it is written first.
                      view.m_pDocument->UpdateAllViews(nullptr, HINT_STORE_ROWS);
                      view.m_pDocument->UpdateAllViews(&view, HINT_REBUILD_ROWS);
                  });
}

void CMirelView::OnAnalyzeLinks(bool feeds) {
    CItemBase* selected = GetSelectedItem();
    if (!selected || !m_pDocument)
        return;
    FetchItemPage(*m_pDocument, selected, "A HREF",
                  [feeds](CMirelView& view, CItemBase& item, std::string&,
                          std::vector<std::string>& anchors) {
                      view.ChooseAnalyzedLinks(item, anchors, feeds);
                  });
}

void CMirelView::ChooseAnalyzedLinks(CItemBase& item, const std::vector<std::string>& anchors,
                                     bool feeds) {
    const std::optional<std::vector<IItemDialogs::CLinkChoice>> chosen =
        GetItemDialogs().ChooseLinks(std::string(item.GetReference()), anchors,
                                     feeds ? LinkListMode::feed : LinkListMode::link);
    if (chosen) {
        // The links land below the analysed item, wherever the selection
        // went while its page downloaded.
        if (HTREEITEM row = item.GetTreeItem())
            SelectRow(row);
        // AddItem selects the analysed row again after each item, so every
        // new item lands as its last child, in the order chosen.
        for (const IItemDialogs::CLinkChoice& link : *chosen) {
            CItemBase* added =
                AddItem(feeds ? CItemBase::kRss : CItemBase::kHtml, link.name, link.address);
            auto* feed = added && feeds ? dynamic_cast<CItemRss*>(added) : nullptr;
            if (feed)
                m_pDocument->GetFeedRefresher().DownloadFeed(feed, FeedRefresh::first, TimeNow());
        }
        if (feeds)
            SendMessage(WM_COMMAND, ID_VIEW_REFRESH_BELOW, 0);
    }
    // A rebuild may have given the item a new row.
    UpdateRowTexts(item.GetTreeItem(), &item);
}

void CMirelView::OnKeywordSearch() {
    CItemBase* selected = GetSelectedItem();
    if (!selected || !m_pDocument) {
        GetItemDialogs().ShowKeywordText(std::string());
        return;
    }
    FetchItemPage(
        *m_pDocument, selected, std::string(),
        [](CMirelView& view, CItemBase& item, std::string& text, std::vector<std::string>&) {
            // Web pages and feeds keep what they downloaded as their
            // memo instead of handing it back; showing it makes the
            // dialog useful for them too.
            const int type = item.GetType();
            std::string shown = text;
            if (shown.empty() && (type == CItemBase::kHtml || type == CItemBase::kRss))
                shown = item.GetMemo();
            view.GetItemDialogs().ShowKeywordText(shown);
        });
}
