/*
 * Takes the link text and target out of one HTML anchor and turns the target into an absolute
 * address. The constructor cuts both strings from the anchor's text. SetBaseURL then stores the
 * page address and its site root, which GetAbsoluteURL combines with the target each time it is
 * called, so call it first: without a page address the target comes back as written.
 */
#include "CLinkInfo.h"

#include "TextSearch.h"

#include <vector>

namespace {
constexpr size_t npos = std::string_view::npos;

// Removes "." and ".." steps from the path that follows `rootLength` bytes
// (the scheme and host), never climbing above the root.
std::string RemoveDotSegments(const std::string& address, size_t rootLength) {
    std::string_view path = std::string_view(address).substr(rootLength);
    // The query and fragment are set aside first, so slashes and dots inside them are not taken
    // for path steps.
    size_t tailStart = path.find_first_of("?#");
    std::string_view tail = tailStart == npos ? std::string_view() : path.substr(tailStart);
    path = path.substr(0, tailStart);

    std::vector<std::string_view> segments;
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        std::string_view segment = path.substr(start, slash == npos ? npos : slash - start);
        bool last = slash == npos;
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (segment != ".") {
            segments.push_back(segment);
        }
        if (last) {
            // "dir/.." and "dir/." name a folder: keep the trailing "/".
            if ((segment == "." || segment == "..") && !segments.empty())
                segments.emplace_back();
            break;
        }
        start = slash + 1;
    }
    std::string result = address.substr(0, rootLength);
    for (size_t i = 0; i < segments.size(); ++i) {
        if (i > 0)
            result += '/';
        result += segments[i];
    }
    result += tail;
    return result;
}

// The length of "scheme://host/" at the start of an address, or 0.
size_t RootLength(std::string_view address) {
    size_t slashes = address.find("//");
    if (slashes == npos)
        return 0;
    size_t slash = address.find('/', slashes + 2);
    return slash == npos ? address.size() : slash + 1;
}
} // namespace

CLinkInfo::CLinkInfo(std::string anchor) : CTagText(std::move(anchor)) {
    const std::string& text = GetText();
    size_t close = FindTextNoCase(text, "</A>");
    // An "</A>" at position 0 is handled apart because close - 1 would wrap round and search the
    // whole text.
    if (close != npos) {
        // ">" never occurs inside a UTF-8 character, so a plain reverse
        // search is safe.
        size_t lastTagEnd = close == 0 ? npos : text.rfind('>', close - 1);
        // The name starts after the last tag before "</A>": an anchor ending in "<img>News</a>"
        // gives "News".
        size_t nameStart = lastTagEnd == npos ? 0 : lastTagEnd + 1;
        m_strName = text.substr(nameStart, close - nameStart);
    }
    size_t firstQuote = text.find('"');
    if (firstQuote != npos) {
        size_t secondQuote = text.find('"', firstQuote + 1);
        if (secondQuote != npos)
            m_strHref = text.substr(firstQuote + 1, secondQuote - firstQuote - 1);
    }
}

void CLinkInfo::SetBaseURL(std::string_view address) {
    m_strPageAddress = address;
    size_t slashes = address.find("//");
    if (slashes == npos)
        return;
    size_t slash = address.find('/', slashes + 2);
    if (slash == npos)
        m_strSiteRoot = std::string(address) + "/";
    else
        m_strSiteRoot = address.substr(0, slash + 1);
}

std::string CLinkInfo::GetName() const {
    return LowerLatinLetters(m_strName);
}

std::string CLinkInfo::GetAbsoluteURL() const {
    if (m_strPageAddress.empty())
        return m_strHref;
    if (m_strHref.starts_with(".")) {
        std::string joined = m_strPageAddress;
        if (!joined.ends_with("/"))
            joined += '/';
        joined += m_strHref;
        return RemoveDotSegments(joined, RootLength(joined));
    }
    if (m_strHref.starts_with("//")) {
        size_t colon = m_strPageAddress.find(':');
        size_t slashes = m_strPageAddress.find("//");
        if (colon != npos && slashes == colon + 1)
            return m_strPageAddress.substr(0, colon + 1) + m_strHref;
        return m_strHref;
    }
    // The site root already ends in "/", so the target's own is dropped.
    if (m_strHref.starts_with("/"))
        return m_strSiteRoot + m_strHref.substr(1);
    return m_strHref;
}

bool CLinkInfo::IsHttp() const {
    return FindTextNoCase(GetAbsoluteURL(), "http") != npos;
}
