// The feed parser on every third-party feed of the shared corpus, against two
// other readings: the byte scanner that read feeds before it (the parser must
// find every entry the scanner found, in the same order, with the same link),
// and Debian's feedparser, an independent reader (every title must arrive as
// it shows it).

#include "CFeedParser.h"
#include "FeedEncoding.h"
#include "CTagText.h"
#include "CTempDir.h"
#include "Cp932.h"
#include "TextEncoding.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <optional>

namespace {
namespace fs = std::filesystem;

const fs::path kFeeds = fs::path(TOLVAR_CORPUS) / "feeds";
constexpr const char* kAddress = "http://example.com/feeds/feed.xml";
constexpr int kMaxEntries = 51;

struct CScannedEntry {
    std::string title;
    std::string link;
};

// What the scanner read from a download: the first CHANNEL element decides
// whether the text is a feed, the ITEMS table of contents is skipped, and
// each of at most 51 ITEM elements gives TITLE, then LINK after it.
std::vector<CScannedEntry> ScanLikeBefore(std::string text) {
    DecodeDownloadedText(text);
    const CTagText document(text);
    int position = 0;
    const CTagText channel = document.FindElement("CHANNEL", position);
    std::vector<CScannedEntry> entries;
    if (channel.GetText().empty())
        return entries;
    position = 0;
    (void)channel.FindElement("TITLE", position);
    document.FindElement("ITEMS", position);
    if (position == -1)
        position = 0;
    while (static_cast<int>(entries.size()) < kMaxEntries) {
        const CTagText item = document.FindElement("ITEM", position);
        if (position == -1)
            break;
        int at = 0;
        CScannedEntry entry;
        entry.title = item.FindElement("TITLE", at).GetText();
        entry.link = item.FindElement("LINK", at).GetText();
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string Utf8Of(unsigned long codePoint) {
    std::string encoded;
    if (codePoint < 0x80) {
        encoded += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        encoded += static_cast<char>(0xC0 | (codePoint >> 6));
        encoded += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        encoded += static_cast<char>(0xE0 | (codePoint >> 12));
        encoded += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        encoded += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        encoded += static_cast<char>(0xF0 | (codePoint >> 18));
        encoded += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        encoded += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        encoded += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return encoded;
}

// One reference at the start of `text` ("&amp;", "&#12354;", "&#x3042;", and
// the HTML names the corpus uses), decoded to UTF-8; nothing when it is none.
std::optional<std::pair<std::string, size_t>> Reference(std::string_view text) {
    const size_t end = text.find(';');
    if (end == std::string_view::npos || end > 10)
        return std::nullopt;
    const std::string name(text.substr(1, end - 1));
    static const std::pair<const char*, unsigned long> kNames[] = {
        {"amp", '&'},       {"lt", '<'},       {"gt", '>'},       {"quot", '"'},
        {"apos", '\''},     {"nbsp", 0xA0},    {"copy", 0xA9},    {"reg", 0xAE},
        {"hellip", 0x2026}, {"mdash", 0x2014}, {"ndash", 0x2013}, {"raquo", 0xBB},
        {"laquo", 0xAB},    {"rsquo", 0x2019}, {"lsquo", 0x2018}, {"rdquo", 0x201D},
        {"ldquo", 0x201C},  {"middot", 0xB7},  {"trade", 0x2122},
    };
    for (const auto& [known, codePoint] : kNames) {
        if (name == known)
            return std::pair(Utf8Of(codePoint), end + 1);
    }
    if (name.size() < 2 || name[0] != '#')
        return std::nullopt;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    char* stop = nullptr;
    const unsigned long codePoint =
        std::strtoul(name.c_str() + (hex ? 2 : 1), &stop, hex ? 16 : 10);
    if (!stop || *stop != '\0' || codePoint == 0 || codePoint > 0x10FFFF)
        return std::nullopt;
    return std::pair(Utf8Of(codePoint), end + 1);
}

// A text as the scanner handed it on (CP932, as the feed wrote it) read the
// way XML reads it: references decoded outside CDATA sections, the CDATA
// markers removed and their content taken as it is.
std::string Decoded(std::string_view cp932) {
    const std::string utf8(cp932);
    const std::string_view text = utf8;
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const std::string_view rest = text.substr(at);
        if (rest.starts_with("<![CDATA[")) {
            const size_t end = rest.find("]]>");
            const size_t length = end == std::string_view::npos ? rest.size() : end;
            out.append(rest.substr(9, length - std::min<size_t>(length, 9)));
            at += end == std::string_view::npos ? rest.size() : end + 3;
            continue;
        }
        if (rest[0] == '&') {
            if (auto reference = Reference(rest)) {
                out += reference->first;
                at += reference->second;
                continue;
            }
        }
        out += rest[0];
        ++at;
    }
    return out;
}

std::string UpperAscii(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A stray "<" made the scanner upper-case the rest of a feed as if it were
// one tag, and it kept tags inside titles; names and links are therefore
// compared with tags removed, white space runs as one space, and without
// regard to ASCII case.
std::string Comparable(std::string_view cp932) {
    std::string text;
    bool inTag = false;
    bool space = false;
    for (char c : cp932) {
        if (c == '<') {
            inTag = true;
            space = !text.empty();
            continue;
        }
        if (inTag) {
            inTag = c != '>';
            continue;
        }
        if (static_cast<unsigned char>(c) < ' ' && c != '\t' && c != '\r' && c != '\n')
            continue; // a control character, which the parser drops
        if (static_cast<unsigned char>(c) <= ' ') {
            space = !text.empty();
            continue;
        }
        if (space)
            text += ' ';
        space = false;
        text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// The parser resolves relative links against the feed's address.
bool SameLink(const std::string& parsed, const std::string& scanned) {
    if (parsed == scanned)
        return true;
    if (scanned.empty() || scanned.find("://") != std::string::npos)
        return false;
    return parsed.ends_with(scanned[0] == '/' ? scanned : "/" + scanned);
}

std::vector<fs::path> CorpusFeeds() {
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(kFeeds, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file())
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}
} // namespace

TEST(FeedCorpusTest, ParserFindsEveryEntryTheScannerFound) {
    ASSERT_TRUE(fs::is_directory(kFeeds)) << "no corpus at " << kFeeds;
    const std::vector<fs::path> files = CorpusFeeds();
    ASSERT_GE(files.size(), 300u);
    size_t scannedTotal = 0;
    size_t parsedTotal = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(fs::relative(file, kFeeds).generic_string());
        const std::string bytes = ReadWholeFile(file.string());
        const std::vector<CScannedEntry> scanned = ScanLikeBefore(bytes);
        const CFeedDocument parsed = ParseFeed(bytes, kAddress);
        scannedTotal += scanned.size();
        parsedTotal += std::min<size_t>(parsed.entries.size(), kMaxEntries);

        for (const CFeedEntry& entry : parsed.entries)
            EXPECT_FALSE(entry.title.empty()) << "every entry has a name: <" << entry.link << ">";

        // In order, as a subsequence: every scanned entry with a link (or,
        // without one, a name) is found after the one found before it. It is
        // not always a prefix: where the scanner found an element without
        // title it read neither link nor name from it (the parser keeps such
        // an entry and names it), and an element with nothing in it is one
        // the parser leaves out.
        auto next = parsed.entries.begin();
        for (const CScannedEntry& old : scanned) {
            const std::string link = Comparable(Decoded(old.link));
            const std::string title = Comparable(Decoded(old.title));
            if (link.empty() && title.empty())
                continue;
            const auto found =
                std::find_if(next, parsed.entries.end(), [&](const CFeedEntry& entry) {
                    if (!link.empty())
                        return SameLink(Comparable(entry.link), link);
                    return Comparable(entry.title) == title;
                });
            if (found == parsed.entries.end()) {
                ADD_FAILURE() << "missing [" << title << "] <" << link << ">";
                continue;
            }
            next = found + 1;
        }
    }
    std::cout << files.size() << " feeds; scanner entries: " << scannedTotal << ", parser entries: " << parsedTotal
              << "\n";
}

namespace {
struct CReferenceEntry {
    std::string link;
    std::string title;
};

struct CReferenceFeed {
    // feedparser could not read the bytes in the encoding they said and
    // guessed another: its titles are then no reference.
    bool guessed = false;
    std::vector<CReferenceEntry> entries;
};

// feedparser's reading of every corpus feed, by path below the corpus
// folder; empty when the reader cannot be run.
std::map<std::string, CReferenceFeed> ReadReference() {
    std::map<std::string, CReferenceFeed> reference;
    const std::string command = std::string(TOLVAR_PYTHON) + " '" TOLVAR_REFERENCE_READER "' '" +
                                kFeeds.string() + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    if (!pipe)
        return reference;
    std::string output;
    char buffer[65536];
    for (size_t read; (read = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
        output.append(buffer, read);
    CReferenceFeed* current = nullptr;
    for (const std::string& line : SplitFields(output, '\n')) {
        const std::vector<std::string> fields = SplitFields(line, '\t');
        if (fields.size() == 3 && fields[0] == "F") {
            current = &reference[fields[1]];
            current->guessed = fields[2] == "guessed";
        } else if (fields.size() == 3 && fields[0] == "E" && current) {
            current->entries.push_back({fields[1], fields[2]});
        }
    }
    return reference;
}

// Titles as a reader's list shows them: white space runs as one space, a
// no-break space as a space, control characters not at all. Shift_JIS is read as code page 932 here and as
// JIS X 0208 by feedparser; the few characters the two map apart count as
// the same ("～" for "〜", "∥" for "‖", "－" for "−", "￠", "￡", "￢" for
// "¢", "£", "¬", "―" for "—").
std::string Shown(std::string_view title) {
    static const std::pair<char32_t, char32_t> kCp932Forms[] = {
        {0x301C, 0xFF5E}, {0x2016, 0x2225}, {0x2212, 0xFF0D}, {0x00A2, 0xFFE0},
        {0x00A3, 0xFFE1}, {0x00AC, 0xFFE2}, {0x2014, 0x2015}};
    std::string text;
    bool space = false;
    for (size_t at = 0; at < title.size();) {
        char32_t character = NextCodePoint(title, at);
        if (character == 0xA0 || character == ' ' || character == '\t' || character == '\r' ||
            character == '\n') {
            space = !text.empty();
            continue;
        }
        if (character < 0x20)
            continue; // a control character, which the parser drops
        for (const auto& [jis, cp932] : kCp932Forms)
            character = character == jis ? cp932 : character;
        if (space)
            text += ' ';
        space = false;
        AppendUtf8(text, character);
    }
    return text;
}
} // namespace

TEST(FeedCorpusTest, EveryTitleArrivesAsAnIndependentReaderShowsIt) {
    ASSERT_TRUE(fs::is_directory(kFeeds)) << "no corpus at " << kFeeds;
    const auto reference = ReadReference();
    ASSERT_GE(reference.size(), 300u) << "feedparser (python3-feedparser) did not run";
    size_t compared = 0;
    size_t damaged = 0;
    size_t notComparable = 0;
    for (const auto& [path, feed] : reference) {
        SCOPED_TRACE(path);
        const std::vector<CReferenceEntry>& expected = feed.entries;
        if (feed.guessed) {
            notComparable += expected.size();
            continue;
        }
        const CFeedDocument parsed = ParseFeed(ReadWholeFile((kFeeds / path).string()), kAddress);
        // Entries pair up in order; where the two readers do not find the
        // same entries, by link. Entries feedparser gives no title are named
        // by the parser itself and not compared.
        const bool sameEntries = parsed.entries.size() == expected.size();
        auto next = parsed.entries.begin();
        for (size_t i = 0; i < expected.size(); ++i) {
            const CReferenceEntry& entry = expected[i];
            if (entry.title.empty())
                continue;
            auto found = sameEntries ? parsed.entries.begin() + static_cast<std::ptrdiff_t>(i)
                                     : std::find_if(next, parsed.entries.end(), [&](const CFeedEntry& ours) {
                                           return !entry.link.empty() &&
                                                  (ours.link == entry.link ||
                                                   SameLink(ours.link, entry.link));
                                       });
            if (found == parsed.entries.end())
                continue;
            next = found + 1;
            ++compared;
            if (Shown(found->title) != Shown(entry.title)) {
                ++damaged;
                ADD_FAILURE() << "title\n  ours:       " << found->title
                              << "\n  feedparser: " << entry.title;
            }
        }
    }
    std::cout << "titles compared with feedparser: " << compared << ", different: " << damaged
              << "; not comparable (feedparser guessed the encoding): " << notComparable << "\n";
    EXPECT_GT(compared, 2000u);
}
