/*
 * Turns the flat item list into OPML text and back. For writing, child lists are built from the
 * parent positions, each reachable node is marked when a feed lies at or below it, and a walk
 * writes only the marked branches. For reading, libxml2 parses the bytes and the outlines under
 * the body become nested COpmlOutline values. Inserting lays these out as one block of new items,
 * whose parents are offsets in the block until the insertion position is known. Reading touches no
 * items, so a refused document leaves the list as it was.
 */
#include "OpmlExchange.h"

#include "ImportPosition.h"

#include "CDataArray.h"
#include "CItemBase.h"
#include "CItemFactory.h"
#include "TextUtil.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <memory>
#include <new>
#include <utility>

namespace {

// ---- Writing ----

bool IsFeed(const CItemBase& item) {
    // A kRss item without an address does not count, so a folder holding only such items is not
    // written.
    return item.GetType() == CItemBase::kRss && !item.GetReference().empty();
}

bool IsContainer(const CItemBase& item) {
    return item.GetType() == CItemBase::kFolder || item.GetType() == CItemBase::kBook;
}

// The tree the parent positions describe, without the trash and what lies
// below it. A parent position outside the list or naming the item itself
// makes a top-level item, as when the view builds its rows; items caught in
// a loop of parents are reached from no top-level item and left out.
class CItemTree final {
public:
    // One slot per item and one more for the top level. With three items where item 1 has parent 0
    // and item 2 has parent 7, slot 0 holds 1 and slot 3 holds 0 and 2. Indices are added in
    // rising order, so siblings keep the order of the list. The list is held by reference and must
    // not change while the tree is in use.
    explicit CItemTree(const CDataArray& items)
        : m_items(items), m_children(static_cast<size_t>(items.GetCount()) + 1) {
        const int count = items.GetCount();
        for (int i = 0; i < count; ++i) {
            const CItemBase* item = items.GetItem(i);
            // The trash gets into no child list. Items below it still go into its slot, but no
            // walk from the root arrives there.
            if (!item || item->GetType() == CItemBase::kTrash)
                continue;
            const int parent = item->GetParentIndex();
            const bool hasParent = parent >= 0 && parent < count && parent != i;
            m_children[static_cast<size_t>(hasParent ? parent : count)].push_back(i);
        }
        CollectFeedsBelow();
    }

    [[nodiscard]] int Root() const { return m_items.GetCount(); }
    [[nodiscard]] const std::vector<int>& Children(int node) const {
        return m_children[static_cast<size_t>(node)];
    }
    // Valid only for nodes taken from a child list: the root has no item, and null items were left
    // out when the lists were built.
    [[nodiscard]] const CItemBase& Item(int node) const { return *m_items.GetItem(node); }
    [[nodiscard]] bool HasFeed(int node) const { return m_hasFeed[static_cast<size_t>(node)] != 0; }

private:
    // Without recursion: a long chain of nested items must not exhaust the stack.
    void CollectFeedsBelow() {
        // Nodes no walk reaches keep the 0 set here.
        m_hasFeed.assign(m_children.size(), 0);
        std::vector<int> order;
        std::vector<int> pending{Root()};
        while (!pending.empty()) {
            const int node = pending.back();
            pending.pop_back();
            order.push_back(node);
            for (int child : Children(node))
                pending.push_back(child);
        }
        // The order lists each parent before its children, so going through it backwards finds the
        // children's marks finished when the parent combines them. Each item stands in at most one
        // child list and is visited at most once.
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            const int node = *it;
            // The root test comes first because the root's number is one past the last item.
            unsigned char found = node != Root() && IsFeed(Item(node));
            for (int child : Children(node))
                found |= m_hasFeed[static_cast<size_t>(child)];
            m_hasFeed[static_cast<size_t>(node)] = found;
        }
    }

    const CDataArray& m_items;
    std::vector<std::vector<int>> m_children; // the last slot holds the top level
    std::vector<unsigned char> m_hasFeed;
};

class COpmlWriter final {
public:
    explicit COpmlWriter(const CItemTree& tree) : m_tree(tree) {}

    // Walks the tree depth first with its own stack, appending to `out`. Each frame remembers the
    // next child to look at, so a folder's end tag is written when its frame runs out of children,
    // after all that lies below it.
    void WriteBody(std::string& out) {
        struct Frame {
            int node;
            size_t nextChild;
            bool opened; // an outline element was opened for the node
        };
        std::vector<Frame> stack{{m_tree.Root(), 0, false}};
        int depth = 2; // inside <opml> and <body>
        while (!stack.empty()) {
            Frame& frame = stack.back();
            const std::vector<int>& children = m_tree.Children(frame.node);
            if (frame.nextChild == children.size()) {
                // Only frames that opened an element close one and step back; this keeps the tags
                // paired and the depth right when feeds or other items lie between folders.
                if (frame.opened) {
                    --depth;
                    out += Indent(depth) + "</outline>\n";
                }
                stack.pop_back();
                continue;
            }
            // The counter moves on before the push at the end of the loop, which may move the
            // stack's storage and leave `frame` dangling.
            const int child = children[frame.nextChild++];
            if (!m_tree.HasFeed(child))
                continue;
            const CItemBase& item = m_tree.Item(child);
            bool opened = false;
            if (IsFeed(item)) {
                const std::string name = EscapeXml(item.GetName());
                out += Indent(depth) + "<outline type=\"rss\" text=\"" + name + "\" title=\"" +
                       name + "\" xmlUrl=\"" + EscapeXml(item.GetReference()) + "\"/>\n";
            } else if (IsContainer(item)) {
                out += Indent(depth) + "<outline text=\"" + EscapeXml(item.GetName()) + "\">\n";
                ++depth;
                opened = true;
            }
            // Feeds kept below other items, even below another feed, still
            // belong to the nearest outline written.
            stack.push_back({child, 0, opened});
        }
    }

private:
    // Two spaces a level: a top-level outline at depth 2 gets four, one inside a folder six.
    static std::string Indent(int depth) {
        return std::string(static_cast<size_t>(depth) * 2, ' ');
    }

    const CItemTree& m_tree;
};

// ---- Reading ----

struct CXmlDocFree {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
struct CXmlParserFree {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};
struct CXmlCharFree {
    void operator()(xmlChar* text) const { xmlFree(text); }
};

// A null input tells libxml2 that there is nothing to load for the entity.
xmlParserInputPtr RefuseEntity(void*, const xmlChar*, const xmlChar*) {
    return nullptr;
}

// Compares the local name with case; a namespace on the element is not looked at.
bool IsElement(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// libxml2 hands out a copy the caller must free, which the pointer does. A missing attribute and
// an empty one both give an empty string.
std::string Property(const xmlNode* node, const char* name) {
    std::unique_ptr<xmlChar, CXmlCharFree> value(
        xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name)));
    return value ? std::string(reinterpret_cast<const char*>(value.get())) : std::string();
}

std::string Trimmed(const std::string& text) {
    const char* const blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    // Both ends are inclusive, hence the 1: for " a b" the ends are 1 and 3, and three characters
    // are kept.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A name for a row: one line, without the tabs that separate a row's columns.
std::string RowName(const std::string& utf8) {
    std::string name = Trimmed(utf8);
    for (char& c : name) {
        // The cast keeps UTF-8 bytes from 0x80 up out of this test; as signed chars they would be
        // negative and turn into spaces. Each control character becomes one space, so the length
        // stays the same.
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    }
    return name;
}

// Adds the outlines below `parent` to `out`. The parser's depth limit keeps
// the recursion short.
void ReadOutlines(const xmlNode* parent, std::vector<COpmlOutline>& out) {
    for (const xmlNode* node = parent->children; node; node = node->next) {
        if (!IsElement(node, "outline"))
            continue;
        const std::string address = Trimmed(Property(node, "xmlUrl"));
        if (!address.empty()) {
            std::string name = Trimmed(Property(node, "title"));
            if (name.empty())
                name = Trimmed(Property(node, "text"));
            out.push_back({RowName(name.empty() ? address : name), address, {}});
            // Outlines kept below a feed go beside it: a feed holds no folders.
            ReadOutlines(node, out);
            continue;
        }
        COpmlOutline folder;
        // The children are gathered first, since whether the folder is kept depends on them. Empty
        // folders inside it have already dropped out, so a chain of folders without a feed
        // vanishes from the inside out.
        ReadOutlines(node, folder.children);
        if (folder.children.empty())
            continue;
        // Folders prefer the text and feeds the title; each falls back on the other.
        std::string name = Trimmed(Property(node, "text"));
        if (name.empty())
            name = Trimmed(Property(node, "title"));
        folder.name = name.empty() ? "フォルダ" : RowName(name);
        out.push_back(std::move(folder));
    }
}

// ---- Inserting ----

struct CNewItem {
    // Points into the caller's outlines, which must stay in place until the items are made.
    const COpmlOutline* outline;
    int parentOffset; // within the block; -1 for the top level
};

// Lists each outline before those below it, with its offset being the size of `out` before it is
// added. A folder with two feeds followed by a lone feed gives offsets 0 to 3 with parents -1, 0,
// 0 and -1.
void Flatten(const std::vector<COpmlOutline>& outlines, int parentOffset,
             std::vector<CNewItem>& out) {
    for (const COpmlOutline& outline : outlines) {
        const int offset = static_cast<int>(out.size());
        out.push_back({&outline, parentOffset});
        Flatten(outline.children, offset, out);
    }
}


} // namespace

std::string WriteOpml(const CDataArray& items, std::string_view title) {
    const CItemTree tree(items);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<opml version=\"2.0\">\n"
                      "  <head>\n"
                      "    <title>" +
                      EscapeXml(title) +
                      "</title>\n"
                      "  </head>\n"
                      "  <body>\n";
    COpmlWriter(tree).WriteBody(out);
    out += "  </body>\n"
           "</opml>\n";
    return out;
}

std::optional<std::vector<COpmlOutline>> ReadOpml(std::string_view bytes, COpmlError& error) {
    // The parser takes the length as an int, so a longer input is refused before the cast below
    // could change it.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        error = {COpmlError::Cause::notXml, 0};
        return std::nullopt;
    }
    std::unique_ptr<xmlParserCtxt, CXmlParserFree> context(xmlNewParserCtxt());
    if (!context)
        throw std::bad_alloc();
    // Without XML_PARSE_NOENT, DTDLOAD or DTDATTR libxml2 reads neither
    // external entities nor the external subset; that is what keeps the
    // import from opening other files. The handler refuses the subset and
    // the entities it is asked to resolve as well.
    context->sax->resolveEntity = RefuseEntity;
    context->sax->externalSubset = nullptr;
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    std::unique_ptr<xmlDoc, CXmlDocFree> document(xmlCtxtReadMemory(
        context.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, options));
    if (!document || !context->wellFormed) {
        const xmlError* last = xmlCtxtGetLastError(context.get());
        error = {COpmlError::Cause::notXml, last ? last->line : 0};
        return std::nullopt;
    }
    const xmlNode* root = xmlDocGetRootElement(document.get());
    const xmlNode* body = nullptr;
    if (root && IsElement(root, "opml")) {
        // The first body directly under the root is used; later ones are ignored.
        for (const xmlNode* node = root->children; node && !body; node = node->next) {
            if (IsElement(node, "body"))
                body = node;
        }
    }
    if (!body) {
        error = {COpmlError::Cause::notOpml, 0};
        return std::nullopt;
    }
    std::vector<COpmlOutline> outlines;
    ReadOutlines(body, outlines);
    return outlines;
}

int InsertOpmlOutlines(CDataArray& items, const CItemBase* trash,
                       const std::vector<COpmlOutline>& outlines) {
    std::vector<CNewItem> flat;
    Flatten(outlines, -1, flat);
    // Needed before the items are made, because their parent positions are counted from it.
    const int position = InsertionPosition(items, trash);
    std::vector<std::unique_ptr<CItemBase>> block;
    block.reserve(flat.size());
    for (const CNewItem& entry : flat) {
        const bool feed = !entry.outline->address.empty();
        std::unique_ptr<CItemBase> item =
            NewItemOfType(feed ? CItemBase::kRss : CItemBase::kFolder);
        item->SetName(entry.outline->name);
        if (feed)
            item->SetReference(entry.outline->address);
        // With the block at position 10, a feed whose folder has offset 0 gets parent 10. This
        // holds only when the block goes in whole and in this order.
        if (entry.parentOffset >= 0)
            item->SetParentIndex(position + entry.parentOffset);
        item->OnCreated();
        block.push_back(std::move(item));
    }
    // Counted before the move, which gives the vector's contents away.
    const int added = static_cast<int>(block.size());
    items.InsertItems(position, std::move(block));
    return added;
}
