#pragma once

#include "StartRequest.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class QLocalServer;
class QLocalSocket;

// The local socket through which a later start of the same user hands its
// command line to the running program (InstanceFolder.h says where it lives
// and who may use it). A start sends one request and waits for the running
// program's "ok", which comes as soon as the request has arrived, before it
// is carried out: a question the running program asks does not keep the
// second start waiting.
class CInstanceServer final : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(const CStartRequest&)>;

    ~CInstanceServer() override;

    // Listens at `socketPath`, replacing a socket of this user that nobody
    // answers at any more (a program that crashed); a path held by anything
    // else is left alone. Null, with `problem` saying why, when it cannot.
    [[nodiscard]] static std::unique_ptr<CInstanceServer> Listen(const std::string& socketPath,
                                                                 std::string& problem);

    // Where requests go, after the event that brought them is over.
    void SetHandler(Handler handler) { m_handler = std::move(handler); }

private:
    explicit CInstanceServer(std::unique_ptr<QLocalServer> server);
    void OnNewConnection();
    void OnReadyRead(QLocalSocket& socket);

    std::unique_ptr<QLocalServer> m_pServer;
    Handler m_handler;
};

enum class HandOverResult {
    handedOver, // the running program has the request
    noneRunning, // nobody listens: this start is the program
    refused,     // the socket is not this user's, or did not answer: start alone
};

// Hands `request` to the program listening at `socketPath`. Never connects
// to a socket that another user owns, and drops a connection whose other end
// runs as another user. `problem` says why when refused.
[[nodiscard]] HandOverResult HandOverStart(const std::string& socketPath,
                                           const CStartRequest& request, std::string& problem);
