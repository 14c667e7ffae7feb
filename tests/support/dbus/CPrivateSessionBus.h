#pragma once

#include "CTempDir.h"

#include <QDBusConnection>
#include <QProcess>
#include <QString>

#include <optional>

// A session bus of the test's own (dbus-daemon with the session bus's rules,
// where nothing is started on demand). While it lives,
// DBUS_SESSION_BUS_ADDRESS names it, so that the program and the services a
// test starts find it as they find the desktop's. With kNoBus the variable
// names a socket nobody listens on instead. The daemon is a child that dies
// with the test even when the test crashes, and is ended and waited for on
// destruction.
class CPrivateSessionBus final {
public:
    enum class Kind { kNoBus, kBus };

    explicit CPrivateSessionBus(Kind kind = Kind::kBus);
    ~CPrivateSessionBus();
    CPrivateSessionBus(const CPrivateSessionBus&) = delete;
    CPrivateSessionBus& operator=(const CPrivateSessionBus&) = delete;

    // The bus is up (or, for kNoBus, the variable set); false, the test told
    // why, otherwise.
    [[nodiscard]] bool IsReady() const { return m_bReady; }
    [[nodiscard]] const QString& Address() const { return m_strAddress; }
    // The test's own connection to the bus (not the program's session bus).
    [[nodiscard]] QDBusConnection Connection() const;
    // Waits (running events) until `service` has an owner on the bus.
    [[nodiscard]] bool WaitForService(const QString& service, int patienceMs) const;

    // Generous: a loaded machine running the sanitizer build starts slowly.
    static constexpr int kStartPatience = 30000;

    // Makes `process` die with the test, however the test ends.
    static void DieWithParent(QProcess& process);
    // Ends `process` (terminate, then kill) and waits for it.
    static void Stop(QProcess& process);

private:
    CTempDir m_dir;
    QProcess m_daemon;
    QString m_strAddress;
    QString m_strConnectionName;
    std::optional<CScopedEnv> m_address;
    bool m_bReady = false;
};
