#include "CalDavClient.h"

#include "CHttpTestServer.h"
#include "CRadicaleServer.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

// The CalDAV requests against a real server: Radicale on a loopback port.
class CalDavClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Running()) << "Radicale (scripts/setup installs it) did not start";
        tasks = server.MakeCalendar("tasks");
        (void)server.MakeCalendar("events", "VEVENT");
    }

    static std::string Task(const std::string& uid, const std::string& summary) {
        return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//test//EN\r\nBEGIN:VTODO\r\nUID:" +
               uid + "\r\nSUMMARY:" + summary + "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    }
    CCalendarCollection Tasks() {
        std::optional<std::vector<CCalendarCollection>> found = client.Discover(tasks);
        EXPECT_TRUE(found && found->size() == 1);
        return found && !found->empty() ? found->front() : CCalendarCollection{};
    }

    CRadicaleServer server;
    std::string tasks;
    CCalDavClient client{CRadicaleServer::kUser, CRadicaleServer::kPassword};
};

TEST_F(CalDavClientTest, FindsTheTaskCalendarsFromTheServerThePrincipalOrTheCalendarItself) {
    const struct {
        const char* name;
        std::string start;
    } cases[] = {
        {"the server", server.Root()},
        {"the principal", server.Principal()},
        {"the calendar", tasks},
        {"the calendar without its slash", tasks.substr(0, tasks.size() - 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::vector<CCalendarCollection>> found = client.Discover(c.start);
        ASSERT_TRUE(found) << client.LastFailure().detail;
        ASSERT_EQ(found->size(), 1u) << "the calendar of events takes no tasks";
        EXPECT_EQ(found->front().url, tasks);
        EXPECT_EQ(found->front().name, "tasks");
        EXPECT_FALSE(found->front().syncToken.empty());
    }
    // A calendar of events alone is no calendar of tasks.
    EXPECT_FALSE(client.Discover(server.Principal() + "events/"));
    EXPECT_EQ(client.LastFailure().kind, CDavFailure::Kind::notCalendar);
}

TEST_F(CalDavClientTest, WritesAreConditionalOnTheEntityTagTheClientLastSaw) {
    const CCalendarCollection calendar = Tasks();
    const std::string url = calendar.url + "a.ics";
    const std::string original = Task("a", "打ち合わせ 😀 Café");
    std::optional<std::string> created = client.Create(url, original);
    ASSERT_TRUE(created) << client.LastFailure().detail;
    ASSERT_FALSE(created->empty());
    EXPECT_FALSE(client.Create(url, Task("a", "again"))) << "a second create replaces nothing";
    EXPECT_EQ(client.LastFailure().kind, CDavFailure::Kind::precondition);

    std::optional<std::vector<CDavObject>> fetched = client.Fetch(calendar, {url});
    ASSERT_TRUE(fetched && fetched->size() == 1);
    EXPECT_EQ(fetched->front().url, url);
    EXPECT_EQ(fetched->front().etag, *created);
    EXPECT_NE(fetched->front().data.find("打ち合わせ 😀 Café"), std::string::npos);

    EXPECT_FALSE(client.Update(url, Task("a", "stale"), "\"not-the-tag\""));
    EXPECT_EQ(client.LastFailure().kind, CDavFailure::Kind::precondition);
    std::optional<std::string> updated = client.Update(url, Task("a", "updated"), *created);
    ASSERT_TRUE(updated) << client.LastFailure().detail;
    EXPECT_NE(*updated, *created);

    std::optional<std::vector<CDavObject>> listed = client.List(calendar);
    ASSERT_TRUE(listed && listed->size() == 1);
    EXPECT_EQ(listed->front().url, url);
    EXPECT_EQ(listed->front().etag, *updated);

    EXPECT_FALSE(client.Delete(url, *created)) << "deleting what changed meanwhile";
    EXPECT_EQ(client.LastFailure().kind, CDavFailure::Kind::precondition);
    EXPECT_TRUE(client.Delete(url, *updated));
    listed = client.List(calendar);
    ASSERT_TRUE(listed);
    EXPECT_TRUE(listed->empty());
}

TEST_F(CalDavClientTest, ASyncTokenNamesWhatChangedAndWhatWentInOneRequest) {
    const CCalendarCollection calendar = Tasks();
    const std::string a = calendar.url + "a.ics";
    const std::string c = calendar.url + "c.ics";
    const std::optional<std::string> tagA = client.Create(a, Task("a", "A"));
    const std::optional<std::string> tagC = client.Create(c, Task("c", "C"));
    ASSERT_TRUE(tagA && tagC);
    std::optional<CCalDavClient::CChanges> all = client.ChangesSince(calendar, "");
    ASSERT_TRUE(all) << client.LastFailure().detail;
    EXPECT_EQ(all->changed.size(), 2u);
    ASSERT_FALSE(all->token.empty());

    const int before = client.RequestCount();
    std::optional<CCalDavClient::CChanges> none = client.ChangesSince(calendar, all->token);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->changed.empty());
    EXPECT_TRUE(none->removed.empty());
    EXPECT_EQ(client.RequestCount() - before, 1) << "nothing changed: one request";

    const std::string b = calendar.url + "b.ics";
    ASSERT_TRUE(client.Create(b, Task("b", "B")));
    const std::optional<std::string> newA = client.Update(a, Task("a", "A2"), *tagA);
    ASSERT_TRUE(newA);
    ASSERT_TRUE(client.Delete(c, *tagC));
    std::optional<CCalDavClient::CChanges> changes = client.ChangesSince(calendar, none->token);
    ASSERT_TRUE(changes) << client.LastFailure().detail;
    std::vector<std::string> changed;
    for (const CDavObject& object : changes->changed)
        changed.push_back(object.url);
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(changed, (std::vector<std::string>{a, b}));
    EXPECT_EQ(changes->removed, std::vector<std::string>{c});
    for (const CDavObject& object : changes->changed) {
        if (object.url == a)
            EXPECT_EQ(object.etag, *newA);
    }

    EXPECT_FALSE(client.ChangesSince(calendar, "http://radicale.org/ns/sync/forgotten"));
    EXPECT_EQ(client.LastFailure().kind, CDavFailure::Kind::tokenInvalid);
}

TEST_F(CalDavClientTest, FailuresSayWhatWentWrongAndSendNothingInTheClear) {
    CCalDavClient wrong(CRadicaleServer::kUser, "not the password");
    EXPECT_FALSE(wrong.Discover(tasks));
    EXPECT_EQ(wrong.LastFailure().kind, CDavFailure::Kind::unauthorized);

    const struct {
        const char* url;
        bool refused;
    } addresses[] = {
        {"http://calendar.example.com/dav/", true},
        {"http://10.0.0.5/dav/", true},
        {"ftp://127.0.0.1/dav/", true},
        {"not an address", true},
        {"https://alice:hunter2@calendar.example.com/dav/", true},
        {"http://alice:hunter2@127.0.0.1:5232/", true},
        {"https://alice@calendar.example.com/dav/", false},
        {"https://calendar.example.com/dav/", false},
        {"http://localhost:5232/", false},
        {"http://127.0.0.1:5232/", false},
        {"http://[::1]:5232/", false},
    };
    for (const auto& address : addresses) {
        SCOPED_TRACE(address.url);
        const std::optional<CDavFailure> refusal = CCalDavClient::RefusalOf(address.url);
        EXPECT_EQ(refusal.has_value(), address.refused);
        if (refusal)
            EXPECT_EQ(refusal->detail.find("hunter2"), std::string::npos) << "nor shown anywhere";
    }
    CCalDavClient plain(CRadicaleServer::kUser, CRadicaleServer::kPassword);
    EXPECT_FALSE(plain.Discover("http://calendar.example.com/dav/"));
    EXPECT_EQ(plain.LastFailure().kind, CDavFailure::Kind::refused);
    EXPECT_EQ(plain.RequestCount(), 0) << "the password never left";

    std::atomic<bool> cancel{true};
    client.SetCancelFlag(&cancel);
    EXPECT_FALSE(client.Discover(tasks));
    EXPECT_EQ(client.LastFailure().kind, CDavFailure::Kind::cancelled);
    client.SetCancelFlag(nullptr);

    server.Stop();
    EXPECT_FALSE(client.Discover(tasks));
    EXPECT_EQ(client.LastFailure().kind, CDavFailure::Kind::transport);
}

// A server that answers with anything at all: the client fails cleanly,
// expands no entity and reads no more than it may.
TEST(CalDavHostileServerTest, WhateverTheAnswerTheClientFailsCleanlyAndReadsNoFile) {
    CHttpTestServer server;
    CHttpTestServer::CResponse notXml;
    notXml.status = 207;
    notXml.body = "this is not a multistatus";
    CHttpTestServer::CResponse entity;
    entity.status = 207;
    entity.body = "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>"
                  "<D:multistatus xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\">"
                  "<D:response><D:href>/cal/</D:href><D:propstat><D:prop>"
                  "<D:resourcetype><D:collection/><C:calendar/></D:resourcetype>"
                  "<D:displayname>&secret;</D:displayname></D:prop>"
                  "<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response></D:multistatus>";
    CHttpTestServer::CResponse endless;
    endless.status = 207;
    endless.body = std::string(1 << 20, 'x');
    endless.framing = CHttpTestServer::Framing::Chunked;
    endless.repeatBody = true;
    auto a = server.Serve("/not-xml/", notXml);
    auto b = server.Serve("/entity/", entity);
    auto c = server.Serve("/endless/", endless);

    CCalDavClient client("user", "password");
    EXPECT_FALSE(client.Discover(server.Url("/not-xml/")));
    EXPECT_EQ(client.LastFailure().kind, CDavFailure::Kind::malformed);

    std::optional<std::vector<CCalendarCollection>> found = client.Discover(server.Url("/entity/"));
    ASSERT_TRUE(found && found->size() == 1);
    EXPECT_EQ(found->front().name.find("root:"), std::string::npos) << "no file was read";

    EXPECT_FALSE(client.Discover(server.Url("/endless/")));
    EXPECT_EQ(client.LastFailure().kind, CDavFailure::Kind::malformed);
}

TEST(CalDavCertificateTest, AServerWhoseCertificateNoAuthoritySignedIsRefusedBeforeAnythingIsSent) {
    CRadicaleServer server(true);
    ASSERT_TRUE(server.Running()) << "Radicale over https (openssl makes its certificate) did not start";
    const std::string calendar = server.MakeCalendar("tasks");
    ASSERT_EQ(calendar.rfind("https://", 0), 0u);
    // The server itself answers, to whoever trusts its certificate.
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, calendar.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PROPFIND");
    curl_easy_setopt(curl, CURLOPT_USERNAME, CRadicaleServer::kUser);
    curl_easy_setopt(curl, CURLOPT_PASSWORD, CRadicaleServer::kPassword);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t count, void*) { return size * count; });
    long status = 0;
    ASSERT_EQ(curl_easy_perform(curl), CURLE_OK);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    EXPECT_EQ(status, 207);

    CCalDavClient client(CRadicaleServer::kUser, CRadicaleServer::kPassword);
    EXPECT_FALSE(client.Discover(calendar));
    EXPECT_EQ(client.LastFailure().kind, CDavFailure::Kind::transport);
    EXPECT_NE(client.LastFailure().detail.find("certificate"), std::string::npos)
        << client.LastFailure().detail;
}
