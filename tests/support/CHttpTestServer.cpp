/*
 * Serves prepared HTTP answers on the loopback address from one background thread, which takes
 * connections one after another: it reads the request head, records it, looks up the answer by
 * path and sends it, possibly slowly, cut short or not at all. Tests register answers from their
 * own thread and hold an endpoint object whose destruction removes the path again. One mutex
 * guards the endpoints, the recorded requests and the connection count. Waits and pauses also
 * watch a stop pipe, so the destructor can end them. A held connection keeps later ones waiting.
 */
#include "CHttpTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <strings.h>

namespace {
// Checked before each read, so a head can pass it by one buffer: at exactly 65536 bytes another
// 4096 may still be added.
constexpr std::size_t kMaxRequestBytes = 64 * 1024;

// Closes an accepted connection however the answer ends.
class CSocketGuard final {
public:
    explicit CSocketGuard(int fd) : m_fd(fd) {}
    ~CSocketGuard() { ::close(m_fd); }
    // A copy would close the same descriptor twice, and by then the number may belong to another
    // connection.
    CSocketGuard(const CSocketGuard&) = delete;
    CSocketGuard& operator=(const CSocketGuard&) = delete;

private:
    int m_fd;
};

// Returns a socket that is bound but not yet listening, and the caller must close it. The port
// goes out through the parameter.
int OpenLoopbackSocket(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("test server: socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, so programs running side by side do not collide.
    // The choice is read back with getsockname.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("test server: bind failed");
    }
    port = ntohs(address.sin_port);
    return fd;
}

// One send may take only part of the bytes, so the rest is offered again: if 4096 of 10000 are
// taken, 5904 remain. False means the connection is of no further use.
bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // Without this flag, writing to a client that has left would raise SIGPIPE and by default
        // end the whole test program.
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

const char* ReasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// The path of a request target: a proxy receives whole addresses.
std::string PathOf(const std::string& target) {
    const std::size_t scheme = target.find("://");
    // Origin targets come back unchanged even if their query contains "://". An empty target has
    // no "://", so front() is not reached for it.
    if (scheme == std::string::npos || target.front() == '/')
        return target;
    const std::size_t slash = target.find('/', scheme + 3);
    return slash == std::string::npos ? "/" : target.substr(slash);
}

std::optional<CHttpTestServer::CRequest> ParseRequest(const std::string& head) {
    CHttpTestServer::CRequest request;
    std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const std::size_t firstSpace = requestLine.find(' ');
    // Without a first space the start wraps round to 0, which does no harm because both positions
    // are checked before use.
    const std::size_t secondSpace = requestLine.find(' ', firstSpace + 1);
    if (firstSpace == std::string::npos || secondSpace == std::string::npos)
        return std::nullopt;
    request.method = requestLine.substr(0, firstSpace);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 6 - 3 - 1 = 2
    // characters from position 4.
    request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    while (lineEnd != std::string::npos) {
        const std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        // On the last pass lineEnd is npos and the length becomes huge; substr cuts it to what is
        // left.
        const std::string line = head.substr(start, lineEnd - start);
        const std::size_t colon = line.find(':');
        if (line.empty() || colon == std::string::npos)
            continue;
        std::string value = line.substr(colon + 1);
        // A value of nothing but spaces finds no other character, and erasing up to npos leaves it
        // empty.
        value.erase(0, value.find_first_not_of(' '));
        request.headers.emplace_back(line.substr(0, colon), value);
    }
    return request;
}
} // namespace

std::string CHttpTestServer::CRequest::Header(std::string_view name) const {
    for (const auto& [headerName, value] : headers) {
        // The lengths must agree first, or a search for "Content" would match "Content-Type". Of
        // repeated headers the first one wins.
        if (headerName.size() == name.size() &&
            ::strncasecmp(headerName.data(), name.data(), name.size()) == 0)
            return value;
    }
    return {};
}

CHttpTestServer::CEndpoint::CEndpoint(CHttpTestServer& server, std::string path)
    : m_server(&server), m_path(std::move(path)) {}

CHttpTestServer::CEndpoint::~CEndpoint() {
    // A moved-from endpoint has no server, so a path is unregistered once, by its last holder. The
    // server must outlive its endpoints.
    if (m_server)
        m_server->Unregister(m_path);
}

CHttpTestServer::CEndpoint::CEndpoint(CEndpoint&& other) noexcept
    : m_server(std::exchange(other.m_server, nullptr)), m_path(std::move(other.m_path)) {}

CHttpTestServer::CHttpTestServer() {
    m_listenFd = OpenLoopbackSocket(m_port);
    int stopPipe[2];
    // The destructor does not run when a constructor throws, so the socket is closed here. A
    // failed pipe2 leaves no descriptors behind.
    if (::listen(m_listenFd, 16) != 0 || ::pipe2(stopPipe, O_CLOEXEC) != 0) {
        ::close(m_listenFd);
        throw std::runtime_error("test server: listen failed");
    }
    m_stopRead = stopPipe[0];
    m_stopWrite = stopPipe[1];
    // Started last, because the thread uses the socket and the pipe at once.
    m_thread = std::thread([this] { Run(); });
}

CHttpTestServer::~CHttpTestServer() {
    const char stop = 's';
    // Nobody reads this byte, so the pipe stays readable and each later wait sees the stop as
    // well.
    [[maybe_unused]] const ssize_t written = ::write(m_stopWrite, &stop, 1);
    // The thread must have ended before the descriptors are closed, or it could poll numbers
    // already given to something else.
    m_thread.join();
    ::close(m_listenFd);
    ::close(m_stopRead);
    ::close(m_stopWrite);
}

std::string CHttpTestServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

CHttpTestServer::CEndpoint CHttpTestServer::Serve(std::string path, CResponse response) {
    std::lock_guard lock(m_mutex);
    // The key is a copy because the path is still needed below. A path already taken keeps its
    // first answer.
    if (!m_endpoints.emplace(path, std::move(response)).second)
        throw std::logic_error("test server: path registered twice: " + path);
    // Dropping the returned endpoint unregisters the path immediately.
    return CEndpoint(*this, std::move(path));
}

std::vector<CHttpTestServer::CRequest> CHttpTestServer::Requests() const {
    std::lock_guard lock(m_mutex);
    // A copy, so the caller can look through it while the server thread adds more.
    return m_requests;
}

CHttpTestServer::CResponse CHttpTestServer::Page(std::string body, int status) {
    CResponse response;
    response.status = status;
    response.headers = {{"Content-Type", "text/html"}};
    response.body = std::move(body);
    return response;
}

CHttpTestServer::CResponse CHttpTestServer::Redirect(std::string location, int status) {
    CResponse response;
    response.status = status;
    response.headers = {{"Location", std::move(location)}};
    response.body = "<html><head><title>Moved</title></head></html>";
    return response;
}

int CHttpTestServer::Connections() const {
    std::lock_guard lock(m_mutex);
    // Counts accepted connections, so it can exceed the number of requests when a client sends no
    // complete head.
    return m_connections;
}

void CHttpTestServer::Unregister(const std::string& path) {
    std::lock_guard lock(m_mutex);
    m_endpoints.erase(path);
}

std::optional<CHttpTestServer::CResponse> CHttpTestServer::Find(const std::string& target) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_endpoints.find(PathOf(target));
    if (found == m_endpoints.end())
        return std::nullopt;
    // Copied under the lock, so an answer being sent is not affected when its endpoint goes away.
    return found->second;
}

// Waits until `fd` can be read; false when the server is stopping or the
// time ran out (a negative timeout waits for ever).
bool CHttpTestServer::WaitReadable(int fd, int timeoutMs) const {
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_stopRead, POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(fds, 2, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        // A stop takes precedence even when the descriptor is readable too.
        if (ready <= 0 || fds[1].revents != 0)
            return false;
        return true;
    }
}

// Sleeps for `pause`; false when the server is stopping meanwhile.
bool CHttpTestServer::Pause(std::chrono::milliseconds pause) const {
    pollfd stop{m_stopRead, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&stop, 1, static_cast<int>(pause.count()));
    } while (ready < 0 && errno == EINTR);
    // Only a full timeout counts as success. A pause of 0 does not sleep but still notices a stop.
    return ready == 0;
}

void CHttpTestServer::Run() {
    while (WaitReadable(m_listenFd, -1)) {
        const int client = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        CSocketGuard guard(client);
        {
            // Counted before the answer, so a connection that is left hanging is already included.
            std::lock_guard lock(m_mutex);
            ++m_connections;
        }
        Answer(client);
    }
}

void CHttpTestServer::Answer(int client) {
    std::string head;
    // The whole head is searched after each read, since the blank line may arrive split between
    // two of them.
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (head.size() > kMaxRequestBytes || !WaitReadable(client, -1))
            return;
        char buffer[4096];
        const ssize_t received = ::recv(client, buffer, sizeof buffer, 0);
        if (received <= 0)
            return;
        head.append(buffer, static_cast<std::size_t>(received));
    }
    std::optional<CRequest> request = ParseRequest(head);
    if (!request)
        return;
    {
        std::lock_guard lock(m_mutex);
        // Recorded before anything is sent, so a client that has its answer can rely on the
        // request being listed.
        m_requests.push_back(*request);
    }

    CResponse response;
    if (std::optional<CResponse> found = Find(request->target)) {
        response = std::move(*found);
    } else {
        response.status = 404;
        response.headers = {{"Content-Type", "text/plain"}};
        response.body = "no such endpoint";
    }
    if (response.silent) {
        HoldUntilClientLeaves(client);
        return;
    }

    std::string header = "HTTP/1.1 " + std::to_string(response.status) + " " +
                         ReasonPhrase(response.status) + "\r\n";
    // The length is that of the whole body even if less will be sent, which lets a client notice a
    // cut. With neither framing, the end of the connection ends the body.
    if (response.framing == Framing::ContentLength)
        header += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    else if (response.framing == Framing::Chunked)
        header += "Transfer-Encoding: chunked\r\n";
    header += "Connection: close\r\n";
    for (const auto& [name, value] : response.headers)
        header += name + ": " + value + "\r\n";
    header += "\r\n";
    if (!SendAll(client, header))
        return;
    if (!SendBody(client, response))
        return;
    ::shutdown(client, SHUT_WR);
}

// Sends the body as the response asks; false when the answer ends here (cut
// short, stalled, the client left or the server is stopping).
bool CHttpTestServer::SendBody(int client, const CResponse& response) {
    const std::string_view body = response.body;
    const std::size_t stallAt = response.stallAfterBodyBytes.value_or(std::string::npos);
    const std::size_t closeAt = response.closeAfterBodyBytes.value_or(std::string::npos);
    // With a body of 10 bytes, a stall at 4 and a close at 7, just 4 bytes go out. An unset point
    // is npos and so does not lower the limit.
    const std::size_t limit = std::min({body.size(), stallAt, closeAt});
    const std::size_t pieceBytes =
        response.pieceBytes == 0 ? std::max<std::size_t>(limit, 1) : response.pieceBytes;
    const bool chunked = response.framing == Framing::Chunked;

    bool first = true;
    do {
        // A limit of 10 in pieces of 4 sends 4, 4 and 2 bytes.
        for (std::size_t offset = 0; offset < limit; offset += pieceBytes) {
            // The pause lies between pieces, also across repeats of the body, but not before the
            // very first one.
            if (!first && response.piecePause.count() > 0 && !Pause(response.piecePause))
                return false;
            first = false;
            const std::string_view piece =
                body.substr(offset, std::min(pieceBytes, limit - offset));
            char size[32];
            // Chunk sizes are hexadecimal: 26 bytes are announced as "1a". A piece has at least
            // one byte here, so none is taken for the closing zero chunk.
            std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
            if (chunked && !SendAll(client, size))
                return false;
            if (!SendAll(client, piece) || (chunked && !SendAll(client, "\r\n")))
                return false;
        }
        // An endless answer ends when the client hangs up (the next send
        // fails) or the server stops.
    } while (response.repeatBody && limit > 0 && Pause(std::chrono::milliseconds(0)));
    // A point beyond the body has no effect, and when both points are equal the stall wins.
    if (stallAt <= body.size() && stallAt <= closeAt) {
        HoldUntilClientLeaves(client);
        return false;
    }
    // Even a close exactly at the end of the body leaves out the final chunk, so a chunked answer
    // stays incomplete.
    if (closeAt <= body.size())
        return false;
    return !chunked || SendAll(client, "0\r\n\r\n");
}

// Keeps the connection open without a word until the client closes it.
void CHttpTestServer::HoldUntilClientLeaves(int client) {
    while (WaitReadable(client, -1)) {
        char buffer[512];
        // Whatever the client still sends is thrown away; zero or an error means it has gone.
        if (::recv(client, buffer, sizeof buffer, 0) <= 0)
            return;
    }
}

CRefusingPort::CRefusingPort() {
    // Bound without listening, so connections are refused, while the port stays reserved and no
    // other program can answer on it.
    m_fd = OpenLoopbackSocket(m_port);
}

CRefusingPort::~CRefusingPort() {
    ::close(m_fd);
}

std::string CRefusingPort::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}
