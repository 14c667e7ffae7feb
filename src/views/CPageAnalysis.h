#pragma once

#include "Types.h"

#include <functional>
#include <string>
#include <vector>

class CCmdUI;
class CItemBase;
class CMirelDoc;
class IItemTree;

// The page analysis commands of the item view: download the selected item's
// page and keep its source, list its links so that chosen ones become web
// page or feed items below it, or show the downloaded text for saving.
//
// The page downloads in the document's background transfers, and the view
// that asked may be remade before it is back (a view switch, a pane opening
// or closing): what follows the download works on the document's item tree
// of that moment (ItemTreeOf), never on the one that asked.
class CPageAnalysis final {
public:
    explicit CPageAnalysis(IItemTree& tree) : m_tree(tree) {}

    // Runs or describes the four page commands; false for any other.
    bool OnCmdMsg(UINT id, CCmdUI* update);

private:
    // What a command does once the page is back, in the tree of that moment.
    using PageShown = std::function<void(IItemTree& tree, CItemBase& item, std::string& tag,
                                         std::vector<std::string>& anchors)>;

    void DownloadSource();
    void AnalyzeLinks(bool feeds);
    void KeywordSearch();
    // Downloads the item's page (web items in the document's background
    // transfers; other items answer at once), marks the document modified
    // when the page changed what a save keeps, and then runs `then` in the
    // document's item tree. Without one the page stays in the item and the
    // status bar says so. Nothing runs when the item leaves meanwhile or the
    // user cancels.
    static void FetchItemPage(CMirelDoc& document, CItemBase* item, std::string tag,
                              PageShown then);
    // The link list for the analysed item's anchors; the chosen links become
    // its last children (feeds download their names).
    static void ChooseLinks(IItemTree& tree, CItemBase& item,
                            const std::vector<std::string>& anchors, bool feeds);

    IItemTree& m_tree;
};
