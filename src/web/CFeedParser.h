#pragma once

#include "TimeUtil.h"

#include <string>
#include <string_view>
#include <vector>

// One entry of a feed, every text in UTF-8. The title is plain text on one
// line, as a feed reader shows it (markup of an HTML title stripped, its
// references decoded); the link is absolute where the feed allowed resolving it; the description is the entry's text as the feed
// gave it, markup included.
struct CFeedEntry {
    std::string title;
    std::string link;
    std::string description;
    // 0 when the feed gives no readable date.
    CTime updated = 0;
};

// What a downloaded feed holds. `isFeed` is false for a text that is no
// RSS 0.9x/1.0/2.0 or Atom document at all (a web page, an empty answer).
struct CFeedDocument {
    bool isFeed = false;
    std::string title;
    // The address the feed gives as its own (an Atom link with rel "self",
    // in an Atom feed or an RSS channel, or an RSS 1.0 channel's rdf:about);
    // empty when it names none. What a saved copy of a feed is subscribed by.
    std::string selfAddress;
    // In the order of the feed.
    std::vector<CFeedEntry> entries;
};

// Reads a feed from the bytes as downloaded, in whatever encoding they carry
// (byte order mark, XML declaration, or a guess among UTF-8, Shift_JIS and
// EUC-JP when the declaration is missing or wrong). `address` (UTF-8) is the
// feed's own address, against which relative entry links resolve.
//
// Markup errors do not stop it: whatever entries can be recovered are
// returned. Nothing is ever loaded from outside the bytes: no DTD, no external
// entity, no network access. HTML named entities ("&nbsp;", "&copy;") are
// understood although XML does not define them.
//
// Every entry has a name: an entry without a title of its own takes its
// Media RSS title (media:title, also in media:group); one without either is
// named after the start of its description as plain text
// (kDerivedTitleLength characters, "…" when cut, a word that would be cut in
// two left out), or else after its link; one without title, link or any text
// in its description is left out.
[[nodiscard]] CFeedDocument ParseFeed(std::string_view bytes, std::string_view address);

// How many characters of its description name an entry without a title.
inline constexpr int kDerivedTitleLength = 40;

// Readies the XML library for parsing on several threads at once; call it on
// the main thread before worker threads read feeds. Calling it again does
// nothing.
void InitFeedParser();
