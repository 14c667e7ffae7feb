#pragma once

#include <string>
#include <vector>

// The rows the link list dialog shows for a page's anchors, and which of them
// start checked. Kept apart from the dialog so that the commands' tests see
// the same rows as the user.

// Which links the list checks at first.
enum class LinkListMode { link = 0, feed = 1 };

struct CLinkRow {
    std::string name;     // the link text, lower-cased (CLinkInfo::GetName)
    std::string href;     // the address as the page wrote it
    std::string absolute; // the address made absolute against the page's folder
    bool checked = false;
};

// The page's address up to, not including, its last "/"; empty without one.
[[nodiscard]] std::string PageFolder(const std::string& pageAddress);

// One row per anchor (each a whole "<A HREF ...>...</A>" as written), in
// order. Link mode checks links with a text whose address holds "http"; feed
// mode checks those whose absolute address holds ".xml" or ".rdf".
[[nodiscard]] std::vector<CLinkRow> BuildLinkRows(const std::string& pageAddress,
                                                  const std::vector<std::string>& anchors,
                                                  LinkListMode mode);
