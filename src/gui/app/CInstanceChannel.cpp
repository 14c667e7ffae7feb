#include "CInstanceChannel.h"

#include "InstanceFolder.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QVariant>

namespace {
// A command line is a few paths and addresses; anything longer is no
// request of ours.
constexpr qint64 kMaxRequestBytes = 1 << 20;
// How long a start waits for the running program before starting alone; it
// answers from its event loop, which runs even while it shows a dialog.
constexpr int kAnswerPatienceMs = 10000;
const QByteArray kAnswer = QByteArrayLiteral("ok\n");

// The request framed as its length in decimal, a line break and the bytes.
QByteArray Frame(const std::string& bytes) {
    return QByteArray::number(static_cast<qulonglong>(bytes.size())) + '\n' +
           QByteArray::fromStdString(bytes);
}

enum class FrameState { incomplete, complete, bad };

FrameState ReadFrame(const QByteArray& buffer, std::string& payload) {
    const qsizetype newline = buffer.indexOf('\n');
    if (newline < 0)
        return buffer.size() > 20 ? FrameState::bad : FrameState::incomplete;
    bool number = false;
    const qlonglong length = buffer.left(newline).toLongLong(&number);
    if (!number || length < 0 || length > kMaxRequestBytes)
        return FrameState::bad;
    if (buffer.size() - newline - 1 < length)
        return FrameState::incomplete;
    if (buffer.size() - newline - 1 > length)
        return FrameState::bad;
    payload = buffer.mid(newline + 1).toStdString();
    return FrameState::complete;
}
} // namespace

CInstanceServer::CInstanceServer(std::unique_ptr<QLocalServer> server)
    : m_pServer(std::move(server)) {
    connect(m_pServer.get(), &QLocalServer::newConnection, this,
            &CInstanceServer::OnNewConnection);
}

CInstanceServer::~CInstanceServer() = default;

std::unique_ptr<CInstanceServer> CInstanceServer::Listen(const std::string& socketPath,
                                                         std::string& problem) {
    if (PathExists(socketPath)) {
        if (!IsSocketOfThisUser(socketPath)) {
            problem = socketPath + " is not a socket of this user";
            return nullptr;
        }
        QLocalServer::removeServer(QString::fromStdString(socketPath));
    }
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(QString::fromStdString(socketPath))) {
        problem = socketPath + ": " + server->errorString().toStdString();
        return nullptr;
    }
    return std::unique_ptr<CInstanceServer>(new CInstanceServer(std::move(server)));
}

void CInstanceServer::OnNewConnection() {
    while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The folder already keeps others out; the peer's own word is the
        // second lock.
        if (!PeerIsThisUser(static_cast<int>(socket->socketDescriptor()))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(*socket); });
        if (socket->bytesAvailable() > 0)
            OnReadyRead(*socket);
    }
}

void CInstanceServer::OnReadyRead(QLocalSocket& socket) {
    QByteArray buffer = socket.property("request").toByteArray() + socket.readAll();
    std::string payload;
    const FrameState state = ReadFrame(buffer, payload);
    if (state == FrameState::incomplete) {
        socket.setProperty("request", buffer);
        return;
    }
    std::optional<CStartRequest> request =
        state == FrameState::complete ? DecodeStartRequest(payload) : std::nullopt;
    if (!request) {
        socket.abort();
        return;
    }
    socket.setProperty("request", QByteArray());
    socket.write(kAnswer);
    socket.disconnectFromServer();
    // Carried out from a fresh event: opening a document may ask a question,
    // and the socket's signal is no place for a dialog's event loop.
    QTimer::singleShot(0, this, [this, request = std::move(*request)] {
        if (m_handler)
            m_handler(request);
    });
}

HandOverResult HandOverStart(const std::string& socketPath, const CStartRequest& request,
                             std::string& problem) {
    if (!PathExists(socketPath))
        return HandOverResult::noneRunning;
    if (!IsSocketOfThisUser(socketPath)) {
        problem = socketPath + " is not a socket of this user";
        return HandOverResult::refused;
    }
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPath));
    if (!socket.waitForConnected(kAnswerPatienceMs))
        return HandOverResult::noneRunning; // left by a program that ended
    if (!PeerIsThisUser(static_cast<int>(socket.socketDescriptor()))) {
        problem = socketPath + " is held by another user's program";
        return HandOverResult::refused;
    }
    socket.write(Frame(EncodeStartRequest(request)));
    QByteArray answer;
    while (answer.size() < kAnswer.size() && socket.waitForReadyRead(kAnswerPatienceMs))
        answer += socket.readAll();
    answer += socket.readAll();
    if (answer != kAnswer) {
        problem = "the running program at " + socketPath + " did not answer";
        return HandOverResult::refused;
    }
    return HandOverResult::handedOver;
}
