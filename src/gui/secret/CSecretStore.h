#pragma once

#include <chrono>
#include <string>

// What a secret-store call came to. `detail` is the store's own words (for a
// log or a second line), never the secret.
struct CSecretResult {
    enum class Status {
        ok,
        notFound,    // nothing stored for the pair (a read of an unlocked store)
        unavailable, // no secret service answers (none running, no session bus)
        denied,      // the store is locked or the user refused
        timedOut,    // no answer within the patience; the store may still act later
        failed,      // anything else the store reported
    };
    Status status = Status::failed;
    std::string password; // a read's secret, UTF-8; empty otherwise
    std::string detail;

    [[nodiscard]] bool Ok() const { return status == Status::ok; }
};

// The password of one CalDAV account, a (server address, user name) pair, in
// the desktop's secret store (the Secret Service on Linux, through
// QtKeychain). Never anywhere else: nothing is written to a settings file,
// and no insecure fallback is allowed.
//
// Every call is synchronous to its caller: it runs a local event loop until
// the store answers or the patience is over, so a store that hangs (a
// prompt nobody answers, a bus that does not reply) costs at most that long
// and comes back as `timedOut`. Calls need a QCoreApplication on the calling
// thread; when there is none (the command-line companion) one is made for
// the rest of the process.
class CSecretStore final {
public:
    static constexpr std::chrono::milliseconds kDefaultPatience = std::chrono::seconds(10);

    explicit CSecretStore(std::chrono::milliseconds patience = kDefaultPatience);

    [[nodiscard]] CSecretResult Read(const std::string& url, const std::string& user) const;
    // Stores `password` for the pair, replacing what was there.
    [[nodiscard]] CSecretResult Write(const std::string& url, const std::string& user,
                                      const std::string& password) const;
    // Removes the pair's password; also `ok` when there was none.
    [[nodiscard]] CSecretResult Remove(const std::string& url, const std::string& user) const;

    // The service name the pair's entry is kept under (the entry's "server"
    // attribute; its "user" attribute is the user name), so that another
    // reader of the store can find it.
    [[nodiscard]] static std::string ServiceName(const std::string& url);
    // The user's words for a failed call, in Japanese: what went wrong and
    // what to do.
    [[nodiscard]] static std::string MessageFor(const CSecretResult& result);

private:
    std::chrono::milliseconds m_patience;
};
