#include "CFeedParser.h"

#include "FeedDate.h"
#include "Cp932.h"
#include "FeedEncoding.h"
#include "TextUtil.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/uri.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace {
// ---------------------------------------------------------------- XML

struct CXmlFree {
    void operator()(void* pointer) const { xmlFree(pointer); }
};
struct CXmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct CXmlParserFree {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};
using CXmlString = std::unique_ptr<xmlChar, CXmlFree>;

std::string Take(xmlChar* text) {
    CXmlString owned(text);
    return owned ? std::string(reinterpret_cast<const char*>(owned.get())) : std::string();
}

const xmlChar* Xml(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

bool IsNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
}

// The code point of an entity name XML predefines or HTML defines.
std::optional<uint32_t> KnownEntity(const std::string& name) {
    static const std::pair<const char*, uint32_t> kPredefined[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [known, codePoint] : kPredefined) {
        if (name == known)
            return codePoint;
    }
    if (const htmlEntityDesc* html = htmlEntityLookup(Xml(name.c_str())))
        return html->value;
    return std::nullopt;
}

// Writes every reference to a predefined or HTML entity as a character
// reference. Feeds use HTML's names (&nbsp;, &copy;) without declaring them;
// and once a document has shown any error, libxml2 drops entity references
// (even &amp;) while it still expands character references. Names the
// document declares itself, and the text of CDATA sections, comments and
// processing instructions, are left alone.
std::string WithCharacterReferences(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::string declared;
    for (size_t at = 0; at < text.size();) {
        const std::string_view rest = text.substr(at);
        const auto copyThrough = [&](std::string_view end) {
            const size_t found = rest.find(end);
            const size_t length =
                found == std::string_view::npos ? rest.size() : found + end.size();
            out.append(rest.substr(0, length));
            at += length;
        };
        if (rest.starts_with("<![CDATA[")) {
            copyThrough("]]>");
        } else if (rest.starts_with("<!--")) {
            copyThrough("-->");
        } else if (rest.starts_with("<?")) {
            copyThrough("?>");
        } else if (rest.starts_with("<!DOCTYPE")) {
            const size_t open = rest.find_first_of("[>");
            const bool subset = open != std::string_view::npos && rest[open] == '[';
            const size_t before = out.size();
            copyThrough(subset ? "]>" : ">");
            declared = out.substr(before);
        } else if (rest.starts_with("&#X")) {
            // XML wants a lower-case x; readers take either.
            out += "&#x";
            at += 3;
        } else if (rest[0] == '&') {
            size_t end = 1;
            while (end < rest.size() && end < 40 && IsNameCharacter(rest[end]))
                ++end;
            const std::string name(rest.substr(1, end - 1));
            const std::optional<uint32_t> codePoint =
                end > 1 && end < rest.size() && rest[end] == ';' ? KnownEntity(name) : std::nullopt;
            if (codePoint && declared.find("<!ENTITY " + name) == std::string::npos) {
                out += "&#" + std::to_string(*codePoint) + ";";
                at += end + 1;
            } else {
                out += '&';
                ++at;
            }
        } else {
            out += rest[0];
            ++at;
        }
    }
    return out;
}

// External entities and DTDs are never read, whatever the document declares.
xmlParserInput* RefuseExternalEntity(void*, const xmlChar*, const xmlChar*) {
    return nullptr;
}
void IgnoreExternalSubset(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}

using CXmlDocument = std::unique_ptr<xmlDoc, CXmlDocFree>;

CXmlDocument ReadXml(const std::string& utf8, const std::string& addressUtf8) {
    std::unique_ptr<xmlParserCtxt, CXmlParserFree> context(xmlNewParserCtxt());
    if (!context || !context->sax)
        return nullptr;
    context->sax->resolveEntity = &RefuseExternalEntity;
    context->sax->externalSubset = &IgnoreExternalSubset;
    // Recover: a slightly broken feed still gives its entries. Entities are
    // left as references (no NOENT), so external ones are never loaded; no
    // DTD is loaded or checked; no network. The text is UTF-8 already, so the
    // declaration's encoding is ignored.
    const int options = XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR |
                        XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC | XML_PARSE_NOCDATA;
    const std::string text = WithCharacterReferences(utf8);
    if (text.size() > static_cast<size_t>(INT32_MAX))
        return nullptr;
    return CXmlDocument(xmlCtxtReadMemory(context.get(), text.data(), static_cast<int>(text.size()),
                                          addressUtf8.empty() ? nullptr : addressUtf8.c_str(),
                                          "UTF-8", options));
}

// ---------------------------------------------------------------- feed structure

constexpr const char* kAtomNamespace = "http://www.w3.org/2005/Atom";
constexpr const char* kAtom03Namespace = "http://purl.org/atom/ns#";
constexpr const char* kDublinCoreNamespace = "http://purl.org/dc/elements/1.1/";
constexpr const char* kContentNamespace = "http://purl.org/rss/1.0/modules/content/";
constexpr const char* kXhtmlNamespace = "http://www.w3.org/1999/xhtml";
constexpr const char* kMediaNamespace = "http://search.yahoo.com/mrss/";
constexpr const char* kMediaNamespaceWithoutSlash = "http://search.yahoo.com/mrss";

bool EqualsIgnoringCase(const xmlChar* text, const char* name) {
    return text && xmlStrcasecmp(text, Xml(name)) == 0;
}

// An element whose prefix the feed never declared keeps the whole
// "prefix:name" as its name and has no namespace. Feeds do that with the
// usual prefixes, which are then taken to mean what they always mean.
const char* UndeclaredPrefixNamespace(const xmlNode* node) {
    const char* name = reinterpret_cast<const char*>(node->name);
    const char* colon = name ? std::strchr(name, ':') : nullptr;
    if (node->ns || !colon)
        return "";
    static const std::pair<std::string_view, const char*> kPrefixes[] = {
        {"dc", kDublinCoreNamespace},
        {"content", kContentNamespace},
        {"atom", kAtomNamespace},
        {"media", kMediaNamespace}};
    const std::string_view prefix(name, static_cast<size_t>(colon - name));
    for (const auto& [known, uri] : kPrefixes) {
        if (prefix == known)
            return uri;
    }
    return "";
}

const char* NamespaceOf(const xmlNode* node) {
    if (node->ns && node->ns->href)
        return reinterpret_cast<const char*>(node->ns->href);
    return UndeclaredPrefixNamespace(node);
}

const xmlChar* LocalName(const xmlNode* node) {
    const xmlChar* colon = node->ns || !node->name ? nullptr : xmlStrchr(node->name, ':');
    return colon ? colon + 1 : node->name;
}

bool InNamespace(const xmlNode* node, const char* uri) {
    return std::string_view(NamespaceOf(node)) == uri;
}

bool IsAtomNamespace(const xmlNode* node) {
    return InNamespace(node, kAtomNamespace) || InNamespace(node, kAtom03Namespace);
}

// Element names are compared without regard to case: old channel formats
// write CHANNEL and ITEM.
bool IsElement(const xmlNode* node, const char* localName) {
    return node && node->type == XML_ELEMENT_NODE && EqualsIgnoringCase(LocalName(node), localName);
}

// An entry's own fields are in the entry's namespace or in none (RSS 2.0
// items in an RSS 1.0 namespace and the like); fields of other vocabularies
// (media:title, itunes:summary) are not taken for them.
bool IsOwnField(const xmlNode* field, const xmlNode* entry, const char* localName) {
    if (!IsElement(field, localName))
        return false;
    const std::string_view space = NamespaceOf(field);
    return space.empty() || space == NamespaceOf(entry) || IsAtomNamespace(field);
}

const xmlNode* FirstChild(const xmlNode* parent, const char* localName) {
    for (const xmlNode* child = parent ? parent->children : nullptr; child; child = child->next) {
        if (IsElement(child, localName))
            return child;
    }
    return nullptr;
}

// No text of a feed is made longer than this. A document can declare a long
// entity and refer to it many times; expanded without a limit that takes
// gigabytes from a few hundred kilobytes.
constexpr size_t kMaxTextBytes = 1024 * 1024;
// Entities within entities, deeper than any feed needs.
constexpr int kMaxEntityDepth = 8;

void AppendText(const xmlNode* node, std::string& out, int entityDepth) {
    for (; node && out.size() < kMaxTextBytes; node = node->next) {
        switch (node->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            if (node->content) {
                const std::string_view text(reinterpret_cast<const char*>(node->content));
                out.append(text.substr(0, kMaxTextBytes - out.size()));
            }
            break;
        case XML_ELEMENT_NODE:
            AppendText(node->children, out, entityDepth);
            break;
        case XML_ENTITY_REF_NODE: {
            const xmlEntity* entity = xmlGetDocEntity(node->doc, node->name);
            if (!entity || entityDepth >= kMaxEntityDepth ||
                entity->etype != XML_INTERNAL_GENERAL_ENTITY)
                break;
            if (entity->children) {
                AppendText(entity->children, out, entityDepth + 1);
            } else if (entity->content) {
                const std::string_view text(reinterpret_cast<const char*>(entity->content));
                out.append(text.substr(0, kMaxTextBytes - out.size()));
            }
            break;
        }
        default:
            break;
        }
    }
}

// The text of an element, references expanded, at most kMaxTextBytes.
std::string TextOf(const xmlNode* node) {
    std::string text;
    AppendText(node->children, text, 0);
    return text;
}

// The attribute as the element wrote it; defaults a DTD declares are not
// looked at. Nothing when the element has no such attribute.
const xmlAttr* FindAttribute(const xmlNode* node, const char* name) {
    for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
        if (attribute->type == XML_ATTRIBUTE_NODE && EqualsIgnoringCase(attribute->name, name))
            return attribute;
    }
    return nullptr;
}

std::string Attribute(const xmlNode* node, const char* name) {
    const xmlAttr* attribute = FindAttribute(node, name);
    std::string text;
    if (attribute)
        AppendText(attribute->children, text, 0);
    return text;
}

bool HasElementChildren(const xmlNode* node) {
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            return true;
    }
    return false;
}

// The element's text. Markup written unescaped inside it (Atom's xhtml
// content, careless RSS descriptions) is kept as markup, as the entry text
// shows it; otherwise character and entity references come out decoded.
std::string ContentOf(const xmlNode* node) {
    if (!HasElementChildren(node))
        return TextOf(node);
    std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), &xmlBufferFree);
    if (!buffer)
        return {};
    const xmlNode* start = node->children;
    // Atom wraps xhtml in one div of the XHTML namespace that is not part of it.
    if (EqualsIgnoringCase(reinterpret_cast<const xmlChar*>(Attribute(node, "type").c_str()),
                           "xhtml")) {
        for (const xmlNode* child = node->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE) {
                if (IsElement(child, "div") && InNamespace(child, kXhtmlNamespace))
                    start = child->children;
                break;
            }
        }
    }
    for (const xmlNode* child = start; child; child = child->next)
        xmlNodeDump(buffer.get(), node->doc, const_cast<xmlNode*>(child), 0, 0);
    return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                       static_cast<size_t>(xmlBufferLength(buffer.get())));
}

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string Trimmed(std::string_view text) {
    size_t start = 0;
    size_t end = text.size();
    while (start < end && IsXmlSpace(text[start]))
        ++start;
    while (end > start && IsXmlSpace(text[end - 1]))
        --end;
    return std::string(text.substr(start, end - start));
}

// Runs of white space (line breaks included) become one space; a name is
// shown on one line.
std::string OneLine(std::string_view text) {
    std::string line;
    bool space = false;
    for (char c : text) {
        if (IsXmlSpace(c)) {
            space = !line.empty();
            continue;
        }
        if (space)
            line += ' ';
        space = false;
        line += c;
    }
    return line;
}

// Elements that break a line or a block: where they stood, words are apart.
bool SeparatesWords(std::string_view tag) {
    static constexpr std::string_view kSeparating[] = {
        "br", "p", "div", "li", "ul", "ol", "dl", "dt", "dd", "tr", "td", "th", "table", "hr",
        "h1", "h2", "h3", "h4", "h5", "h6", "blockquote", "pre", "section", "article", "header",
        "footer", "figure", "figcaption"};
    std::string name;
    for (const char c : tag) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            break;
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return std::find(std::begin(kSeparating), std::end(kSeparating), name) != std::end(kSeparating);
}

// Where HTML reads a character reference to a C1 control, it means the
// windows-1252 character of that byte, as feeds written on Windows intend.
uint32_t HtmlCharacterOfReference(uint32_t codePoint) {
    static constexpr uint16_t kWindows1252[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    if (codePoint >= 0x80 && codePoint <= 0x9F)
        return kWindows1252[codePoint - 0x80];
    return codePoint;
}

// The character a reference ("&amp;", "&#36;", "&#x24;") at the start of
// `text` stands for, and its length; nothing when it is none.
std::optional<std::pair<uint32_t, size_t>> HtmlReference(std::string_view text) {
    size_t end = 1;
    while (end < text.size() && end < 40 && (IsNameCharacter(text[end]) || text[end] == '#'))
        ++end;
    if (end >= text.size() || text[end] != ';' || end < 2)
        return std::nullopt;
    const std::string name(text.substr(1, end - 1));
    if (name[0] == '#') {
        const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
        const std::string digits = name.substr(hex ? 2 : 1);
        if (digits.empty() || digits.size() > 8)
            return std::nullopt;
        char* stop = nullptr;
        const unsigned long value = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
        if (!stop || *stop != '\0' || value == 0 || value > 0x10FFFF)
            return std::nullopt;
        return std::pair(HtmlCharacterOfReference(static_cast<uint32_t>(value)), end + 1);
    }
    if (const std::optional<uint32_t> known = KnownEntity(name))
        return std::pair(*known, end + 1);
    return std::nullopt;
}

// Where a tag starts: "<" before a letter, "/", "!" or "?". Any other "<" is
// a character of the text ("a < b").
bool StartsTag(std::string_view text) {
    if (text.size() < 2)
        return false;
    const char next = text[1];
    return std::isalpha(static_cast<unsigned char>(next)) || next == '/' || next == '!' ||
           next == '?';
}

// The text of HTML with its tags removed and its references decoded (HTML
// names included), on one line; what a reader shows for HTML in a name.
std::string HtmlToPlainText(std::string_view html) {
    std::string text;
    for (size_t at = 0; at < html.size();) {
        const std::string_view rest = html.substr(at);
        if (rest[0] == '<' && StartsTag(rest)) {
            const size_t end = rest.find('>');
            if (end != std::string_view::npos) {
                if (SeparatesWords(rest.substr(rest[1] == '/' ? 2 : 1)))
                    text += ' ';
                at += end + 1;
                continue;
            }
        }
        if (rest[0] == '&') {
            if (const auto reference = HtmlReference(rest)) {
                // A no-break space is a space for a name.
                const uint32_t character = reference->first == 0xA0 ? ' ' : reference->first;
                AppendUtf8(text, character);
                at += reference->second;
                continue;
            }
        }
        text += rest[0];
        ++at;
    }
    return OneLine(text);
}

// Whether a title that says nothing of its format is HTML, as feed readers
// judge RSS titles: it holds an end tag or a reference, every tag is an HTML
// element, and every named reference is one HTML knows. Plain text that
// merely holds a "<" or a "&" ("a < b", "R&D") stays as it is.
bool LooksLikeHtml(std::string_view text) {
    static constexpr std::string_view kElements[] = {
        "a", "abbr", "acronym", "address", "area", "article", "aside", "audio", "b", "bdi",
        "bdo", "big", "blink", "blockquote", "br", "button", "canvas", "caption", "center",
        "cite", "code", "col", "colgroup", "command", "datagrid", "datalist", "dd", "del",
        "details", "dfn", "dialog", "dir", "div", "dl", "dt", "em", "event-source", "fieldset",
        "figcaption", "figure", "font", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6",
        "header", "hr", "i", "img", "input", "ins", "kbd", "keygen", "label", "legend", "li",
        "m", "map", "mark", "menu", "meter", "multicol", "nav", "nextid", "noscript", "ol",
        "optgroup", "option", "output", "p", "pre", "progress", "q", "s", "samp", "section",
        "select", "small", "sound", "source", "spacer", "span", "strike", "strong", "sub",
        "summary", "sup", "table", "tbody", "td", "textarea", "tfoot", "th", "thead", "time",
        "tr", "tt", "u", "ul", "var", "video"};
    const auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    bool hasEndTagOrReference = false;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '<') {
            size_t start = at + 1;
            const bool endTag = start < text.size() && text[start] == '/';
            if (endTag)
                ++start;
            size_t end = start;
            while (end < text.size() && isWord(text[end]))
                ++end;
            if (end == start)
                continue;
            std::string name(text.substr(start, end - start));
            for (char& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (std::find(std::begin(kElements), std::end(kElements), name) == std::end(kElements))
                return false;
            hasEndTagOrReference |= endTag && end < text.size() && text[end] == '>';
        } else if (text[at] == '&') {
            size_t start = at + 1;
            const bool numeric = start < text.size() && text[start] == '#';
            if (numeric)
                ++start;
            size_t end = start;
            while (end < text.size() && isWord(text[end]))
                ++end;
            if (end == start || end >= text.size() || text[end] != ';')
                continue;
            if (!numeric && !KnownEntity(std::string(text.substr(start, end - start))))
                return false;
            hasEndTagOrReference = true;
        }
    }
    return hasEndTagOrReference;
}

// The first `count` characters of UTF-8 text, "…" appended when cut.
std::string FirstCharacters(const std::string& text, int count) {
    size_t at = 0;
    for (int i = 0; i < count && at < text.size(); ++i)
        at += std::max<size_t>(1, Utf8SequenceLength(std::string_view(text).substr(at)));
    if (at >= text.size())
        return text;
    // A word cut in two reads worse than a slightly shorter name; text
    // without spaces (Japanese) is cut where the count ends.
    if (text[at] != ' ') {
        const size_t space = text.rfind(' ', at);
        if (space != std::string::npos && at - space <= 10)
            at = space;
    }
    return Trimmed(text.substr(0, at)) + "\xE2\x80\xA6";
}

std::string ResolveLink(const std::string& link, const xmlNode* node) {
    if (link.empty())
        return link;
    const std::string base = Take(xmlNodeGetBase(node->doc, node));
    if (base.empty())
        return link;
    std::string resolved = Take(xmlBuildURI(Xml(link.c_str()), Xml(base.c_str())));
    // An address libxml2 cannot parse (spaces, raw non-ASCII) stays as given.
    return resolved.empty() ? link : resolved;
}

// An Atom link that points at the entry's page: rel "alternate" or none.
bool IsAlternateLink(const xmlNode* link) {
    if (!FindAttribute(link, "href"))
        return false;
    const std::string rel = Trimmed(Attribute(link, "rel"));
    return rel.empty() || EqualsIgnoringCase(Xml(rel.c_str()), "alternate");
}

std::string LinkOf(const xmlNode* entry) {
    std::string rssLink;
    std::string atomLink;
    std::string permaLink;
    for (const xmlNode* field = entry->children; field; field = field->next) {
        if (IsOwnField(field, entry, "link")) {
            if (FindAttribute(field, "href")) {
                if (atomLink.empty() && IsAlternateLink(field))
                    atomLink = ResolveLink(Trimmed(Attribute(field, "href")), field);
            } else if (rssLink.empty() && !IsAtomNamespace(field)) {
                rssLink = ResolveLink(Trimmed(TextOf(field)), field);
            }
        } else if (IsOwnField(field, entry, "guid") && permaLink.empty()) {
            const std::string isPermaLink = Trimmed(Attribute(field, "isPermaLink"));
            if (!EqualsIgnoringCase(Xml(isPermaLink.c_str()), "false"))
                permaLink = Trimmed(TextOf(field));
            if (!permaLink.starts_with("http://") && !permaLink.starts_with("https://"))
                permaLink.clear();
        }
    }
    if (!rssLink.empty())
        return rssLink;
    if (!atomLink.empty())
        return atomLink;
    return permaLink;
}

// The first child matching one of the names in order of preference: the
// entry's own field of that name, or a Dublin Core / content module one.
struct CFieldName {
    const char* localName;
    const char* namespaceUri; // nullptr: the entry's own field
};

const xmlNode* PreferredField(const xmlNode* entry, std::initializer_list<CFieldName> names) {
    for (const CFieldName& name : names) {
        for (const xmlNode* field = entry->children; field; field = field->next) {
            const bool matches = name.namespaceUri ? IsElement(field, name.localName) &&
                                                         InNamespace(field, name.namespaceUri)
                                                   : IsOwnField(field, entry, name.localName);
            if (matches)
                return field;
        }
    }
    return nullptr;
}

bool IsMediaNamespace(const xmlNode* node) {
    return InNamespace(node, kMediaNamespace) || InNamespace(node, kMediaNamespaceWithoutSlash);
}

bool TypeIsOneOf(const std::string& type, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(),
                       [&](const char* name) { return EqualsIgnoringCase(Xml(type.c_str()), name); });
}

// A title as a reader shows it: Atom says its format (text as it is, html
// decoded and stripped, xhtml the text of its div; Atom 0.3 escapes html
// with mode "escaped"); Media RSS says "plain" or "html"; RSS says nothing,
// and its titles are HTML when they look like it.
std::string TitleText(const xmlNode* title) {
    if (!title)
        return {};
    const std::string text = TextOf(title);
    const std::string type = Trimmed(Attribute(title, "type"));
    if (IsAtomNamespace(title)) {
        const bool escaped = EqualsIgnoringCase(Xml(Trimmed(Attribute(title, "mode")).c_str()), "escaped");
        if (TypeIsOneOf(type, {"html", "text/html"}) ||
            (escaped && !TypeIsOneOf(type, {"text", "text/plain"})))
            return HtmlToPlainText(text);
        return OneLine(text);
    }
    if (IsMediaNamespace(title)) {
        if (TypeIsOneOf(type, {"html", "text/html"}))
            return HtmlToPlainText(text);
        if (TypeIsOneOf(type, {"plain", "text", "text/plain"}))
            return OneLine(text);
    }
    return LooksLikeHtml(text) ? HtmlToPlainText(text) : OneLine(text);
}

// The first Media RSS title of the entry, its own or that of a group or of
// a content element in it: video sites name entries there only.
const xmlNode* MediaTitle(const xmlNode* parent, int depth = 0) {
    for (const xmlNode* child = parent->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE || !IsMediaNamespace(child))
            continue;
        if (IsElement(child, "title"))
            return child;
        if (depth == 0 && (IsElement(child, "group") || IsElement(child, "content"))) {
            if (const xmlNode* title = MediaTitle(child, depth + 1))
                return title;
        }
    }
    return nullptr;
}

// A title as it was meant: a UTF-8 text read once more as ISO-8859-1
// (every character below U+0100, and their bytes well-formed UTF-8) is read
// back, and C1 controls, which no one means, are the windows-1252 characters
// of those bytes; readers mend both.
std::string Mended(const std::string& title) {
    std::string bytes;
    bool onlyLatin1 = true;
    bool mended = false;
    for (size_t at = 0; at < title.size() && onlyLatin1;) {
        const char32_t character = NextCodePoint(title, at);
        onlyLatin1 = character < 0x100;
        mended |= character >= 0x80;
        bytes.push_back(static_cast<char>(character));
    }
    if (onlyLatin1 && mended && IsValidUtf8(bytes))
        return bytes;
    std::string out;
    out.reserve(title.size());
    for (size_t at = 0; at < title.size();) {
        const size_t start = at;
        const char32_t character = NextCodePoint(title, at);
        if (character >= 0x80 && character <= 0x9F)
            AppendUtf8(out, HtmlCharacterOfReference(character));
        else
            out.append(title, start, at - start);
    }
    return out;
}

std::string EntryTitle(const xmlNode* entry) {
    std::string title =
        TitleText(PreferredField(entry, {{"title", nullptr}, {"title", kDublinCoreNamespace}}));
    if (title.empty())
        title = TitleText(MediaTitle(entry));
    return Mended(title);
}

std::optional<CFeedEntry> ReadEntry(const xmlNode* entry) {
    const std::string title = EntryTitle(entry);
    const std::string link = LinkOf(entry);
    const xmlNode* descriptionField =
        PreferredField(entry, {{"description", nullptr},
                               {"summary", nullptr},
                               {"encoded", kContentNamespace},
                               {"content", nullptr},
                               {"description", kDublinCoreNamespace}});
    const std::string description = descriptionField ? ContentOf(descriptionField) : std::string();
    const xmlNode* dateField = PreferredField(entry, {{"date", kDublinCoreNamespace},
                                                      {"pubDate", nullptr},
                                                      {"updated", nullptr},
                                                      {"published", nullptr},
                                                      {"modified", nullptr},
                                                      {"issued", nullptr},
                                                      {"created", nullptr}});

    std::string name = title;
    if (name.empty())
        name = FirstCharacters(HtmlToPlainText(description), kDerivedTitleLength);
    if (name.empty())
        name = link;
    // Nothing to show it by and nothing to open: a title-less entry whose
    // description holds no text (only an image, or nothing) and no link.
    if (name.empty())
        return std::nullopt;

    CFeedEntry result;
    result.title = name;
    result.link = link;
    result.description = description;
    result.updated = dateField ? ParseFeedDate(TextOf(dateField)) : 0;
    return result;
}

void AppendEntries(const xmlNode* parent, const char* entryName, CFeedDocument& feed) {
    for (const xmlNode* child = parent ? parent->children : nullptr; child; child = child->next) {
        if (!IsElement(child, entryName))
            continue;
        if (std::optional<CFeedEntry> entry = ReadEntry(child))
            feed.entries.push_back(std::move(*entry));
    }
}

// RSS items in document order anywhere below `node`, not looking inside an
// item: in recover mode an element left open (a category without its end
// tag) takes the items after it as its children.
void AppendItemsBelow(const xmlNode* node, const xmlNode* channel, CFeedDocument& feed) {
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (IsOwnField(child, channel, "item")) {
            if (std::optional<CFeedEntry> entry = ReadEntry(child))
                feed.entries.push_back(std::move(*entry));
            continue;
        }
        AppendItemsBelow(child, channel, feed);
    }
}

const xmlNode* FindElementDepthFirst(const xmlNode* node, const char* localName) {
    for (; node; node = node->next) {
        if (IsElement(node, localName))
            return node;
        if (const xmlNode* found = FindElementDepthFirst(node->children, localName))
            return found;
    }
    return nullptr;
}

std::string ChannelTitle(const xmlNode* channel) {
    return Mended(TitleText(FirstChild(channel, "title")));
}

std::string SelfAddress(const xmlNode* channel) {
    for (const xmlNode* field = channel->children; field; field = field->next) {
        if (!IsElement(field, "link") || !IsAtomNamespace(field) || !FindAttribute(field, "href"))
            continue;
        const std::string rel = Trimmed(Attribute(field, "rel"));
        if (EqualsIgnoringCase(Xml(rel.c_str()), "self"))
            return ResolveLink(Trimmed(Attribute(field, "href")), field);
    }
    // RSS 1.0 names the channel by the feed's address.
    return Trimmed(Attribute(channel, "about"));
}

CFeedDocument ReadFeed(const xmlDoc& doc) {
    CFeedDocument feed;
    const xmlNode* root = xmlDocGetRootElement(&doc);
    if (!root)
        return feed;
    if (IsElement(root, "feed")) {
        feed.isFeed = true;
        feed.title = ChannelTitle(root);
        feed.selfAddress = SelfAddress(root);
        AppendEntries(root, "entry", feed);
        return feed;
    }
    // RSS 0.9x and 2.0 keep their items in the channel, RSS 0.90 and 1.0 next
    // to it; a channel found anywhere (a feed wrapped in something else) is
    // read the same way.
    const xmlNode* channel = FirstChild(root, "channel");
    if (!channel)
        channel = FindElementDepthFirst(root, "channel");
    if (!channel)
        return feed;
    feed.isFeed = true;
    feed.title = ChannelTitle(channel);
    feed.selfAddress = SelfAddress(channel);
    // RSS 2.0 keeps its items inside the channel, RSS 1.0 beside it.
    const xmlNode* parent = channel->parent;
    AppendItemsBelow(parent && parent->type == XML_ELEMENT_NODE ? parent : channel, channel, feed);
    return feed;
}

} // namespace

CFeedDocument ParseFeed(std::string_view bytes, std::string_view address) {
    std::string utf8 = FeedBytesToUtf8(bytes);
    // An XML declaration after a blank line is an error that costs nothing
    // to avoid.
    utf8.erase(0, std::min(utf8.size(), utf8.find_first_not_of(" \t\r\n")));
    if (utf8.empty())
        return {};
    const CXmlDocument doc = ReadXml(utf8, std::string(address));
    if (!doc)
        return {};
    return ReadFeed(*doc);
}

void InitFeedParser() { xmlInitParser(); }
