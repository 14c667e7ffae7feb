#pragma once

#include "CTempDir.h"

#include <string>
#include <sys/types.h>

// A real CalDAV server for a test: Debian's Radicale on a free loopback port,
// with its own storage folder and a password file of one user, started with
// the test and stopped with it. `Running()` says whether it came up (it
// needs /usr/bin/python3 with the radicale package, which scripts/setup
// installs).
class CRadicaleServer final {
public:
    static constexpr const char* kUser = "alice";
    static constexpr const char* kPassword = "s3cret pass&<";

    // With `selfSigned`, over https with a certificate of its own that no
    // authority signed, as a server set up carelessly (or an impostor) has.
    explicit CRadicaleServer(bool selfSigned = false);
    ~CRadicaleServer();
    CRadicaleServer(const CRadicaleServer&) = delete;
    CRadicaleServer& operator=(const CRadicaleServer&) = delete;

    [[nodiscard]] bool Running() const { return m_pid > 0; }
    // "http://127.0.0.1:PORT/" (https for a self-signed server).
    [[nodiscard]] std::string Root() const;
    // The user's principal, "…/alice/".
    [[nodiscard]] std::string Principal() const { return Root() + kUser + "/"; }
    // Makes a calendar collection below the principal for the component
    // (VTODO: tasks); its address.
    [[nodiscard]] std::string MakeCalendar(const std::string& name,
                                           const std::string& component = "VTODO");
    [[nodiscard]] int Port() const { return m_nPort; }
    // Stops the server, as a server that went down does.
    void Stop();

private:
    CTempDir m_dir;
    int m_nPort = 0;
    bool m_bTls = false;
    pid_t m_pid = -1;
};
