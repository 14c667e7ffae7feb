// Feeds arbitrary bytes to the feed parser and the date readers, checking
// what the feed reader relies on: every entry has a name, and no text grows
// beyond the parser's bound however the document nests its entities.

#include "CFeedParser.h"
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

    const CFeedDocument feed = ParseFeed(raw, "http://example.com/feed/index.xml");
    constexpr std::size_t kBound = 1024 * 1024;
    if (feed.title.size() > kBound)
        std::abort();
    for (const CFeedEntry& entry : feed.entries) {
        if (entry.title.empty() || entry.title.size() > kBound)
            std::abort();
        if (entry.description.size() > 8 * kBound)
            std::abort();
    }
    return 0;
}
