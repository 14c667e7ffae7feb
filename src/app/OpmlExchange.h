#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CDataArray;
class CItemBase;

// Feed subscriptions in and out of the item tree as OPML, the list format
// feed readers exchange. Texts are UTF-8 on both sides and pass unchanged,
// except for what XML cannot hold (control characters) and what a row
// cannot (line breaks and tabs in a name). No file access here: the
// document reads and writes the bytes.

// One outline the import keeps: a feed (address set) or a folder (address
// empty) with the outlines below it, in file order.
struct COpmlOutline {
    std::string name;
    std::string address;
    std::vector<COpmlOutline> children;
};

// Why an OPML import was refused.
struct COpmlError {
    enum class Cause { notXml, notOpml };
    Cause cause = Cause::notXml;
    int line = 0; // where the XML went wrong; 0 when unknown
};

// An OPML 2.0 document (UTF-8) listing every feed of the tree that has an
// address. Folders and books with at least one such feed below them become
// nested outlines named after them; other items are left out, but feeds
// below them still appear, in the nearest folder or book written. The trash
// and everything below it are left out. `title` goes into the head.
// The tree is read from the items' parent positions.
[[nodiscard]] std::string WriteOpml(const CDataArray& items, std::string_view title);

// Reads an OPML 1.0 or 2.0 document. Outlines with an xmlUrl are feeds,
// named after their title, else their text, else the address; outlines
// without one are folders when a feed lies below them and are dropped
// otherwise. Nothing outside `bytes` is ever read: no DTD, no external
// entity, no network. On failure `error` says why and nullopt comes back.
[[nodiscard]] std::optional<std::vector<COpmlOutline>> ReadOpml(std::string_view bytes,
                                                                COpmlError& error);

// Adds the outlines as new items owned by `items`: feeds and folders in
// file order, the top-level ones after every top-level item of the tree,
// before `trash` (may be null) and what lies below it. Returns the number
// of items added.
int InsertOpmlOutlines(CDataArray& items, const CItemBase* trash,
                       const std::vector<COpmlOutline>& outlines);
