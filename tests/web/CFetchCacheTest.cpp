/*
 * Exercises a cache that keeps an entity tag, a date string and a retry time for each address,
 * with a tab-separated text file behind it. Entries go in through Put, reach the disk through Save
 * and come back through Load into a second object, so the checks see what the file really carried.
 * Two further tests cover the default path and the conversion of a Retry-After value into an
 * absolute time.
 */
#include "CFetchCache.h"

#include "CTempDir.h"
#include "TimeUtil.h"

#include <gtest/gtest.h>

#include <fstream>

TEST(FetchCacheTest, EntriesSurviveASaveAndALoadAndNothingIsAnEmptyCache) {
    CTempDir dir;
    const std::string path = dir.File("sub/folder/fetch-cache");
    CFetchCache cache;
    cache.Put("http://a.example/feed.xml", {"\"abc\"", "Wed, 21 Oct 2026 07:28:00 GMT", 0});
    cache.Put("http://b.example/rss", {"", "", 1700000000});
    cache.Put("http://c.example/rss", {"", "", 0}); // nothing worth keeping
    ASSERT_TRUE(cache.Save(path)) << "the folder is made when missing";

    CFetchCache loaded;
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_EQ(loaded.Size(), 2u);
    EXPECT_EQ(loaded.Find("http://a.example/feed.xml"),
              (CFetchCache::CEntry{"\"abc\"", "Wed, 21 Oct 2026 07:28:00 GMT", 0}));
    EXPECT_EQ(loaded.Find("http://b.example/rss")->retryAfter, 1700000000);
    EXPECT_FALSE(loaded.Find("http://c.example/rss"));

    CFetchCache missing;
    EXPECT_TRUE(missing.Load(dir.File("none"))) << "no file yet is no failure";
    EXPECT_EQ(missing.Size(), 0u);
}

TEST(FetchCacheTest, DamagedLinesAndUnsafeValuesAreDropped) {
    CTempDir dir;
    const std::string path = dir.File("fetch-cache");
    {
        std::ofstream file(path);
        file << "# Tolvar2 fetch cache 1\n"
             << "http://ok.example/\t\"e\"\t\t0\n"
             << "half a line\n"
             << "\t\"no address\"\t\t0\n"
             << "http://extra.example/\ta\tb\t0\tmore\n";
    }
    CFetchCache cache;
    // Of the four lines after the header, only the first has both an address and exactly four
    // fields; the others are dropped without making Load fail.
    ASSERT_TRUE(cache.Load(path));
    EXPECT_EQ(cache.Size(), 1u);
    EXPECT_EQ(cache.Find("http://ok.example/")->etag, "\"e\"");

    // A header value with a line break would break the file; it is not kept.
    cache.Put("http://bad.example/", {"\"x\"\n\"y\"", "Mon, 01 Jan 2024 00:00:00 GMT", 0});
    // Only the etag is blanked; the date still makes the entry worth storing, so two entries come
    // back below.
    EXPECT_EQ(cache.Find("http://bad.example/")->etag, "");
    ASSERT_TRUE(cache.Save(path));
    CFetchCache again;
    ASSERT_TRUE(again.Load(path));
    EXPECT_EQ(again.Size(), 2u);

    // A file of another kind is not read at all.
    {
        std::ofstream file(path);
        file << "something else\nhttp://x.example/\ta\tb\t0\n";
    }
    // Load replaces what the object held: its two entries are gone although the file supplied
    // none.
    ASSERT_TRUE(again.Load(path));
    EXPECT_EQ(again.Size(), 0u);
}

TEST(FetchCacheTest, TheFileLivesInTheUsersCacheFolder) {
    CScopedEnv home("HOME", "/home/someone");
    {
        CScopedEnv cache("XDG_CACHE_HOME", "/tmp/xdg-cache");
        EXPECT_EQ(CFetchCache::DefaultPath(), "/tmp/xdg-cache/Tolvar2/fetch-cache");
    }
    CScopedEnv relative("XDG_CACHE_HOME", "relative/is/ignored");
    EXPECT_EQ(CFetchCache::DefaultPath(), "/home/someone/.cache/Tolvar2/fetch-cache");
}

TEST(FetchCacheTest, RetryAfterReadsSecondsAndHttpDates) {
    const CTime now = 1700000000;
    struct Case {
        const char* value;
        CTime expected;
    };
    const Case cases[] = {
        {"120", now + 120},
        {" 0 ", now},
        {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
        {"Wed, 15 Nov 2023 22:13:20 GMT", 1700086400},
        {"Wed, 15 Nov 2023 22:13:20 +0900", 1700054000},
        {"soon", 0},
        {"-5", 0},
        {"", 0},
        {"999999999999", 0},
    };
    // The same clock time one day after now is now + 86400 = 1700086400; at +0900 it falls 32400
    // seconds earlier, at 1700054000. A date long past is returned as it is, while 0 marks a value
    // that cannot be used.
    for (const Case& c : cases)
        EXPECT_EQ(RetryAfterTime(c.value, now), c.expected) << c.value;
}
