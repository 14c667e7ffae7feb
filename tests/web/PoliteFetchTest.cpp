/*
 * Drives the polite-refresh functions against a loopback HTTP server and looks at both the
 * requests that arrive and the cache entry left behind. Each refresh calls PrepareFetch, then
 * Fetch, then RememberAnswer, and the cache carries validators and pauses from one refresh to the
 * next. Time is passed in as a number, so pauses are tested without waiting.
 */
#include "PoliteFetch.h"

#include "CFetchCache.h"
#include "CHttpTestServer.h"
#include "CScriptedUIServices.h"
#include "CTempDir.h"
#include "CURLCtrl.h"

#include <gtest/gtest.h>

namespace {
using Response = CHttpTestServer::CResponse;

// The given headers replace whatever Page set, so an answer carries a validator or Retry-After
// only if the test lists it.
Response Answer(int status, std::vector<std::pair<std::string, std::string>> headers) {
    Response response = CHttpTestServer::Page("<rss/>", status);
    response.headers = std::move(headers);
    return response;
}

class PoliteFetchTest : public ::testing::Test {
protected:
    // One refresh as the program does it: ask politely, download, remember.
    // False when the refresh was held back.
    bool Refresh(const Response& response, CTime now) {
        const auto endpoint = m_server.Serve("/feed", response);
        CURLCtrl download(m_server.Url("/feed"));
        // Returning before Fetch means that a held-back refresh sends nothing.
        if (!PrepareFetch(cache, m_server.Url("/feed"), download, now))
            return false;
        // Fetch runs while the arguments are evaluated, so the transfer is over before
        // RememberAnswer begins.
        RememberAnswer(cache, m_server.Url("/feed"), download, download.Fetch(), now);
        return true;
    }
    // Needs at least one earlier request, since back() on an empty list is undefined. A header
    // that was not sent reads as an empty string.
    std::string LastIfNoneMatch() const { return m_server.Requests().back().Header("If-None-Match"); }

    static constexpr CTime kNow = 1700000000;
    CScriptedUIServices m_ui;
    CScopedEnv m_noProxy{"no_proxy", "127.0.0.1,localhost"};
    CHttpTestServer m_server;
    CFetchCache cache;
};
} // namespace

TEST_F(PoliteFetchTest, ValidatorsGoBackToTheServerAndA304KeepsThem) {
    ASSERT_TRUE(Refresh(Answer(200, {{"ETag", "\"v1\""}}), kNow));
    EXPECT_EQ(LastIfNoneMatch(), "");
    EXPECT_EQ(cache.Find(m_server.Url("/feed"))->etag, "\"v1\"");

    ASSERT_TRUE(Refresh(Answer(304, {}), kNow + 60));
    EXPECT_EQ(LastIfNoneMatch(), "\"v1\"");
    EXPECT_EQ(cache.Find(m_server.Url("/feed"))->etag, "\"v1\"") << "a 304 keeps what was";

    // The request goes out before the new answer is known, so it still carries v1 while the cache
    // ends up with v2.
    ASSERT_TRUE(Refresh(Answer(200, {{"ETag", "\"v2\""}, {"Last-Modified", "Thu, 16 Nov 2023 00:00:00 GMT"}}),
                        kNow + 120));
    EXPECT_EQ(LastIfNoneMatch(), "\"v1\"");
    EXPECT_EQ(cache.Find(m_server.Url("/feed")),
              (CFetchCache::CEntry{"\"v2\"", "Thu, 16 Nov 2023 00:00:00 GMT", 0}));

    ASSERT_TRUE(Refresh(Answer(200, {}), kNow + 180));
    EXPECT_FALSE(cache.Find(m_server.Url("/feed"))) << "an answer without validators leaves nothing to ask with";
}

TEST_F(PoliteFetchTest, ABusyServerIsLeftAloneUntilTheTimeItNamed) {
    ASSERT_TRUE(Refresh(Answer(200, {{"ETag", "\"v1\""}}), kNow));
    for (int status : {503, 429}) {
        SCOPED_TRACE(status);
        // Counted before the busy answer: that request adds one, and the refresh held back at kNow
        // + 119 must add none.
        const std::size_t asked = m_server.Requests().size();
        ASSERT_TRUE(Refresh(Answer(status, {{"Retry-After", "120"}}), kNow));
        EXPECT_FALSE(Refresh(Answer(200, {}), kNow + 119));
        EXPECT_EQ(m_server.Requests().size(), asked + 1) << "held back without a request";
        EXPECT_EQ(cache.Find(m_server.Url("/feed"))->etag, "\"v1\"") << "the validators outlive the pause";
        // One second past the 120 second pause. This refresh must also leave no pause behind,
        // because the next one goes back to kNow, where a pause until kNow + 120 would still hold
        // it back.
        ASSERT_TRUE(Refresh(Answer(304, {}), kNow + 121));
        EXPECT_EQ(LastIfNoneMatch(), "\"v1\"");
    }
    // A 503 without Retry-After asks for no pause.
    ASSERT_TRUE(Refresh(Answer(503, {}), kNow));
    EXPECT_TRUE(Refresh(Answer(304, {}), kNow + 1));
}

TEST_F(PoliteFetchTest, AFailedTransferChangesNothing) {
    ASSERT_TRUE(Refresh(Answer(200, {{"ETag", "\"v1\""}}), kNow));
    CRefusingPort refusing;
    // The download goes to a port that refuses connections, while the cache is asked under the
    // address that already has an entry, so any change made by the failure would show there.
    CURLCtrl download("http://127.0.0.1:" + std::to_string(refusing.Port()) + "/feed");
    const std::string address = m_server.Url("/feed");
    ASSERT_TRUE(PrepareFetch(cache, address, download, kNow));
    RememberAnswer(cache, address, download, download.Fetch(), kNow);
    EXPECT_EQ(cache.Find(address)->etag, "\"v1\"");
}
