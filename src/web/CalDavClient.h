#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What a CalDAV server told, or why nothing came.
struct CDavFailure {
    enum class Kind {
        none,
        refused,      // the address may not be used (credentials in the clear)
        transport,    // no answer: no server, a broken connection, a timeout
        unauthorized, // the user name or the password was not accepted
        notCalendar,  // no calendar of tasks where the address points
        precondition, // the object changed on the server since it was read
        tokenInvalid, // the server forgot the sync token: list everything again
        server,       // any other answer that is not a success
        malformed,    // an answer that does not read as WebDAV
        cancelled,
    };
    Kind kind = Kind::none;
    long status = 0;
    std::string detail; // libcurl's words, the status line or what did not read
};

// A calendar collection that holds tasks.
struct CCalendarCollection {
    std::string url; // absolute, ends with "/"
    std::string name;
    std::string syncToken; // empty when the server offers no sync-collection report
};

// One calendar object: where it lives, its entity tag, and its iCalendar text
// when it was fetched.
struct CDavObject {
    std::string url;
    std::string etag;
    std::string data;
};

// The requests a CalDAV client needs to keep tasks in step with a server
// (RFC 4791, RFC 6578), over libcurl. One client serves one thread. Every
// request authenticates with the user's name and password; an address with
// plain http:// is refused unless it is a loopback one, since the password
// would cross the network readable, and https:// certificates are verified.
// Answers are bounded in size and time, and XML is read without entities
// or network access, whatever the server sends.
class CCalDavClient final {
public:
    CCalDavClient(std::string user, std::string password);
    ~CCalDavClient();
    CCalDavClient(const CCalDavClient&) = delete;
    CCalDavClient& operator=(const CCalDavClient&) = delete;

    // Why `url` may not be used; nothing when it may.
    [[nodiscard]] static std::optional<CDavFailure> RefusalOf(const std::string& url);

    // The task calendars at `url`: the collection itself when it is one,
    // else those in the calendar home of the principal the server names for
    // the user there.
    [[nodiscard]] std::optional<std::vector<CCalendarCollection>> Discover(const std::string& url);
    // Every calendar object of the collection with its entity tag.
    [[nodiscard]] std::optional<std::vector<CDavObject>> List(const CCalendarCollection& calendar);

    struct CChanges {
        std::vector<CDavObject> changed; // url and etag
        std::vector<std::string> removed;
        std::string token;
    };
    // What changed since `token` (empty: everything there is), by the
    // sync-collection report. A token the server no longer knows fails with
    // tokenInvalid.
    [[nodiscard]] std::optional<CChanges> ChangesSince(const CCalendarCollection& calendar,
                                                       const std::string& token);
    // The objects at `urls`, with their data (calendar-multiget).
    [[nodiscard]] std::optional<std::vector<CDavObject>>
    Fetch(const CCalendarCollection& calendar, const std::vector<std::string>& urls);
    // Stores a new object at `url`, only if none is there; the new entity
    // tag (empty when the server gave none).
    [[nodiscard]] std::optional<std::string> Create(const std::string& url, const std::string& data);
    // Replaces the object at `url`, only if it still has `etag`.
    [[nodiscard]] std::optional<std::string> Update(const std::string& url, const std::string& data,
                                                    const std::string& etag);
    // Removes the object at `url`, only if it still has `etag`.
    bool Delete(const std::string& url, const std::string& etag);

    [[nodiscard]] const CDavFailure& LastFailure() const { return m_failure; }
    // Requests sent so far.
    [[nodiscard]] int RequestCount() const { return m_nRequests; }
    // While set, requests end as soon as libcurl notices and fail with cancelled.
    void SetCancelFlag(const std::atomic<bool>* cancel) { m_pCancel = cancel; }
    // At most this long for any one request (the default is a minute).
    void SetTimeout(long milliseconds) { m_nTimeout = milliseconds; }

    // Answers above this size are cut off and fail.
    static constexpr std::size_t kMaxAnswer = 64u * 1024 * 1024;

private:
    struct CAnswer {
        long status = 0;
        std::string body;
        std::string etag;
    };
    std::optional<CAnswer> Send(const char* method, const std::string& url,
                                const std::string& body, const std::vector<std::string>& headers);
    // Send, and a failure for an answer that is not a success.
    std::optional<CAnswer> SendForSuccess(const char* method, const std::string& url,
                                          const std::string& body,
                                          const std::vector<std::string>& headers);
    // A multistatus answer, read (its document and its responses).
    struct CMultistatus;
    // Sends an XML request and reads the multistatus that answers it; null,
    // the failure recorded, for any other answer. `failure` may name the
    // failure of an answer that is not one (true when it did).
    std::unique_ptr<CMultistatus> AskMultistatus(
        const char* method, const std::string& url, const std::string& body, const char* depth,
        const std::function<bool(const CAnswer&)>& failure = {});
    bool Fail(CDavFailure::Kind kind, long status, std::string detail);
    // A failure for an answer that is not a success.
    bool FailFor(const CAnswer& answer);

    std::string m_user;
    std::string m_password;
    CDavFailure m_failure;
    int m_nRequests = 0;
    long m_nTimeout = 60000;
    const std::atomic<bool>* m_pCancel = nullptr;
};
