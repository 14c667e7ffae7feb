#include "CPageAnalysis.h"

#include "CCmdTarget.h"
#include "CFeedRefresher.h"
#include "CItemBase.h"
#include "CItemHTML.h"
#include "CItemRss.h"
#include "CMirelDoc.h"
#include "CommandIds.h"
#include "CommandTable.h"
#include "IItemDialogs.h"
#include "IItemTree.h"
#include "IUIServices.h"
#include "TextUtil.h"
#include "TimeUtil.h"

#include <tuple>

namespace {
// What a download may change in an item and the next save keeps.
auto StoredPageState(CItemBase& item) {
    return std::make_tuple(std::string(item.GetName()), item.GetMemo(), item.GetSize());
}
} // namespace

bool CPageAnalysis::OnCmdMsg(UINT id, CCmdUI* update) {
    using Entry = CCommandEntry<CPageAnalysis>;
    // Every item kind can be asked: those without a page simply find nothing.
    static const Entry kCommands[] = {
        {ID_WEB_DOWNLOAD_SOURCE, ID_WEB_DOWNLOAD_SOURCE,
         [](CPageAnalysis& pages, UINT) { pages.DownloadSource(); }},
        {ID_WEB_ANALYZE_LINKS, ID_WEB_ANALYZE_LINKS,
         [](CPageAnalysis& pages, UINT) { pages.AnalyzeLinks(false); }},
        {ID_WEB_KEYWORD_SEARCH, ID_WEB_KEYWORD_SEARCH,
         [](CPageAnalysis& pages, UINT) { pages.KeywordSearch(); }},
        {ID_WEB_EXTRACT_FEEDS, ID_WEB_EXTRACT_FEEDS,
         [](CPageAnalysis& pages, UINT) { pages.AnalyzeLinks(true); }},
    };
    return DispatchCommand<CPageAnalysis>(kCommands, *this, id, update);
}

void CPageAnalysis::FetchItemPage(CMirelDoc& document, CItemBase* item, std::string tag,
                                  PageShown then) {
    CFeedRefresher::PageDone done = [&document, before = StoredPageState(*item),
                                     then = std::move(then)](CItemBase& fetched, std::string& text,
                                                             std::vector<std::string>& anchors) {
        if (StoredPageState(fetched) != before)
            document.SetModifiedFlag(true);
        IItemTree* tree = ItemTreeOf(document);
        if (!tree) {
            UIServices().ShowStatusText("ダウンロードしたページはアイテムに保存しました");
            return;
        }
        then(*tree, fetched, text, anchors);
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

void CPageAnalysis::DownloadSource() {
    CItemBase* selected = m_tree.GetSelectedItem();
    CMirelDoc* document = m_tree.GetDocument();
    if (!selected || !document)
        return;
    FetchItemPage(*document, selected, std::string(),
                  [](IItemTree& tree, CItemBase& item, std::string&, std::vector<std::string>&) {
                      tree.UpdateRowTexts(item.GetTreeItem(), &item);
                      tree.RebuildOtherViews();
                  });
}

void CPageAnalysis::AnalyzeLinks(bool feeds) {
    CItemBase* selected = m_tree.GetSelectedItem();
    CMirelDoc* document = m_tree.GetDocument();
    if (!selected || !document)
        return;
    FetchItemPage(
        *document, selected, "A HREF",
        [feeds](IItemTree& tree, CItemBase& item, std::string&, std::vector<std::string>& anchors) {
            ChooseLinks(tree, item, anchors, feeds);
        });
}

void CPageAnalysis::ChooseLinks(IItemTree& tree, CItemBase& item,
                                const std::vector<std::string>& anchors, bool feeds) {
    const std::optional<std::vector<IItemDialogs::CLinkChoice>> chosen =
        tree.GetItemDialogs().ChooseLinks(std::string(item.GetReference()), anchors,
                                          feeds ? LinkListMode::feed : LinkListMode::link);
    if (chosen) {
        // The links land below the analysed item, wherever the selection
        // went while its page downloaded.
        if (HTREEITEM row = item.GetTreeItem())
            tree.SelectRow(row);
        // AddItem selects the analysed row again after each item, so every
        // new item lands as its last child, in the order chosen.
        for (const IItemDialogs::CLinkChoice& link : *chosen) {
            CItemBase* added =
                tree.AddItem(feeds ? CItemBase::kRss : CItemBase::kHtml, link.name, link.address);
            auto* feed = added && feeds ? dynamic_cast<CItemRss*>(added) : nullptr;
            if (feed && tree.GetDocument())
                tree.GetDocument()->GetFeedRefresher().DownloadFeed(
                    feed, CFeedRefresher::Kind::first, TimeNow());
        }
        if (feeds)
            tree.RunCommand(ID_VIEW_REFRESH_BELOW);
    }
    // A rebuild may have given the item a new row.
    tree.UpdateRowTexts(item.GetTreeItem(), &item);
}

void CPageAnalysis::KeywordSearch() {
    CItemBase* selected = m_tree.GetSelectedItem();
    CMirelDoc* document = m_tree.GetDocument();
    if (!selected || !document) {
        m_tree.GetItemDialogs().ShowKeywordText(std::string());
        return;
    }
    FetchItemPage(
        *document, selected, std::string(),
        [](IItemTree& tree, CItemBase& item, std::string& text, std::vector<std::string>&) {
            // Web pages and feeds keep what they downloaded as their
            // memo instead of handing it back; showing it makes the
            // dialog useful for them too.
            const int type = item.GetType();
            std::string shown = text;
            if (shown.empty() && (type == CItemBase::kHtml || type == CItemBase::kRss))
                shown = item.GetMemo();
            tree.GetItemDialogs().ShowKeywordText(shown);
        });
}
