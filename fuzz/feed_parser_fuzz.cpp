// Feeds arbitrary bytes to the feed parser, with and without the feed's own
// address, and to the date readers, checking what the feed reader relies on:
// every entry has a name, every name is well-formed UTF-8, and no text grows
// beyond the parser's bound however the document nests its entities.

#include "CFeedParser.h"
#include "Cp932.h"
#include "FeedDate.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string raw(reinterpret_cast<const char*>(data), size);
    (void)ParseFeedDate(raw);
    (void)ParseW3cDate(raw);
    (void)ParseRfc822Date(raw);

    // With an address relative links resolve against it; without one (a
    // feed item whose address is empty) only the feed's own xml:base counts.
    // Which entries there are does not depend on it.
    const CFeedDocument feed = ParseFeed(raw, "http://example.com/feed/index.xml");
    const CFeedDocument withoutAddress = ParseFeed(raw, "");
    if (withoutAddress.entries.size() != feed.entries.size())
        std::abort();
    for (const CFeedDocument* document : {&feed, &withoutAddress}) {
        constexpr std::size_t kBound = 1024 * 1024;
        if (document->title.size() > kBound || !IsValidUtf8(document->title))
            std::abort();
        for (const CFeedEntry& entry : document->entries) {
            if (entry.title.empty() || entry.title.size() > kBound || !IsValidUtf8(entry.title))
                std::abort();
            if (entry.description.size() > 8 * kBound)
                std::abort();
        }
    }
    return 0;
}
