// The one rule for feed addresses, wherever they come from: what a feed can
// be downloaded from, and what a feed link stands for.
#include "FeedAddress.h"

#include <gtest/gtest.h>

namespace {
TEST(FeedAddressTest, OnlyAddressesAFeedCanComeFromAreUsable) {
    const struct {
        const char* address;
        bool usable;
    } cases[] = {
        {"http://example.com/rss", true},
        {"HTTPS://Example.com:8443/feed?x=1#top", true},
        {"http://user@127.0.0.1:8080/a", true},
        {"http://[::1]:80/a", true},
        {"example.com/rss.xml", true},                     // the fetcher's default is http
        {"example.com/redirect?to=http://other/", true},   // "://" in the query is no scheme
        {"http://\xE6\x97\xA5\xE6\x9C\xAC.jp/", true},     // an internationalised name
        {"", false},
        {"ftp://example.com/rss", false},
        {"file:///home/u/news.rss", false},
        {"/home/u/news.rss", false},
        {"javascript:alert(1)", false},
        {"http://", false},
        {"http:///path", false},
        {"http://example.com:0/", false},
        {"http://example.com:99999/", false},
        {"http://exa mple.com/", false},
        {" http://example.com/", false},
        {"http://example.com/\nsecond line", false},
        {"http://[::1/", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.address);
        EXPECT_EQ(IsUsableFeedAddress(row.address), row.usable);
    }
}

TEST(FeedAddressTest, AFeedLinkStandsForItsAddress) {
    const struct {
        const char* link;
        const char* address;
    } cases[] = {
        {"feed://example.com/rss", "http://example.com/rss"},
        {"Feed://example.com/rss", "http://example.com/rss"},
        {"feed:https://example.com/atom", "https://example.com/atom"},
        {"feed:http://example.com/", "http://example.com/"},
        {"feed:example.com/rss", "example.com/rss"},
        {"https://example.com/", "https://example.com/"}, // no feed link: unchanged
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.link);
        EXPECT_EQ(AddressOfFeedLink(row.link), row.address);
    }
    EXPECT_FALSE(IsFeedLink("feeds.tdt"));
}
} // namespace
