#pragma once

#include "CPrivateSessionBus.h"
#include "CTempDir.h"

#include <QProcess>
#include <QStringList>

#include <optional>
#include <string>

// A real Secret Service for a test: gnome-keyring-daemon (secrets only) on a
// private session bus, with its keyrings in a folder of the test's own and
// its login keyring created unlocked. libsecret-tools' secret-tool reads it
// as a second, independent client.
//
// A process keeps the session bus its secret-store client first reached
// (libsecret even ends the process when that bus goes), so a test program
// keeps one bus for its whole run and starts a service on it per test.
class CSecretServiceDaemon final {
public:
    // On `bus`, which must outlive the service.
    explicit CSecretServiceDaemon(const CPrivateSessionBus& bus);
    // The service of the test program, on a bus of its own that the
    // program's session bus is from the first call on: started at the first
    // call, it lives as long as the process (a test program that uses the
    // secret store calls it before anything reaches the session bus).
    [[nodiscard]] static CSecretServiceDaemon& Shared();
    ~CSecretServiceDaemon();
    CSecretServiceDaemon(const CSecretServiceDaemon&) = delete;
    CSecretServiceDaemon& operator=(const CSecretServiceDaemon&) = delete;

    // The bus and the service are up; false, the test told why, otherwise.
    [[nodiscard]] bool IsReady() const { return m_bReady; }
    // The secret secret-tool finds for the attributes (name, value, ...);
    // nothing when it finds none.
    [[nodiscard]] std::optional<std::string> LookUp(const QStringList& attributes) const;
    // Ends the service; the bus stays, so that callers find nobody there.
    void Stop();
    // Locks the login keyring, as the desktop does on a timeout or at the
    // screen lock; false when the service refused.
    bool Lock() const;
    // Stops the service's process (it keeps its name on the bus, so calls
    // wait for an answer that does not come) or lets it go on.
    void Pause(bool paused);

private:
    // secret-tool's standard output, or nothing when it failed.
    [[nodiscard]] std::optional<QByteArray> RunSecretTool(const QStringList& arguments,
                                                          const QByteArray& input) const;

    CTempDir m_home;
    const CPrivateSessionBus& m_bus;
    QProcess m_daemon;
    bool m_bReady = false;
};
