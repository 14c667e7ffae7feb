#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

// A loopback HTTP/1.1 server owned by a test. It listens on 127.0.0.1 at a
// free port and answers one connection at a time on its own thread, closing
// each connection after one answer. Endpoints are registered per test and
// disappear with their handle; a path nobody registered gets a plain 404.
// The answers can be cut short, stalled or paced to show how a client copes
// with servers that misbehave.
class CHttpTestServer final {
public:
    enum class Framing {
        ContentLength,  // Content-Length with the full body size
        Chunked,        // Transfer-Encoding: chunked, one chunk per piece
        CloseDelimited, // no length at all: the body ends when the connection closes
    };

    struct CResponse {
        int status = 200;
        // Sent as given, after the status line and the framing header.
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        Framing framing = Framing::ContentLength;
        // The body goes out in pieces of this many bytes (0: in one piece)
        // with a pause between them.
        std::size_t pieceBytes = 0;
        std::chrono::milliseconds piecePause{0};
        // The body is sent again and again and the answer never ends, until
        // the client leaves or the server stops. For Chunked and
        // CloseDelimited framing: a length would say when to stop.
        bool repeatBody = false;
        // After this many body bytes the server sends nothing more and holds
        // the connection until the client gives up or the server stops.
        std::optional<std::size_t> stallAfterBodyBytes;
        // After this many body bytes the server closes the connection.
        std::optional<std::size_t> closeAfterBodyBytes;
        // The server reads the request and never answers at all.
        bool silent = false;
    };

    // One request as the server received it.
    struct CRequest {
        std::string method;
        std::string target; // as sent: a path, or a whole address when sent to a proxy
        std::vector<std::pair<std::string, std::string>> headers;
        // The value of the first header of that name (case-insensitive), empty when absent.
        [[nodiscard]] std::string Header(std::string_view name) const;
    };

    // Keeps an endpoint registered for its lifetime.
    class CEndpoint final {
    public:
        CEndpoint(CHttpTestServer& server, std::string path);
        ~CEndpoint();
        CEndpoint(const CEndpoint&) = delete;
        CEndpoint& operator=(const CEndpoint&) = delete;
        CEndpoint(CEndpoint&& other) noexcept;
        CEndpoint& operator=(CEndpoint&&) = delete;

    private:
        CHttpTestServer* m_server;
        std::string m_path;
    };

    // Starts listening; a failure to bind or listen throws std::runtime_error.
    CHttpTestServer();
    // Stops the server, also in the middle of a stalled answer.
    ~CHttpTestServer();
    CHttpTestServer(const CHttpTestServer&) = delete;
    CHttpTestServer& operator=(const CHttpTestServer&) = delete;

    [[nodiscard]] int Port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by `path`.
    [[nodiscard]] std::string Url(std::string_view path) const;

    // Answers requests for `path` (with its query, if any) with `response`
    // until the handle goes. Registering a path twice throws std::logic_error.
    [[nodiscard]] CEndpoint Serve(std::string path, CResponse response);

    // Every request received so far, in order.
    [[nodiscard]] std::vector<CRequest> Requests() const;
    // Connections accepted so far, also those that never sent a request.
    [[nodiscard]] int Connections() const;

    // An HTML page with the given status.
    [[nodiscard]] static CResponse Page(std::string body, int status = 200);
    // A redirect to `location` with the given status.
    [[nodiscard]] static CResponse Redirect(std::string location, int status = 302);

private:
    void Run();
    void Answer(int client);
    [[nodiscard]] bool SendBody(int client, const CResponse& response);
    void HoldUntilClientLeaves(int client);
    [[nodiscard]] bool WaitReadable(int fd, int timeoutMs) const;
    [[nodiscard]] bool Pause(std::chrono::milliseconds pause) const;
    [[nodiscard]] std::optional<CResponse> Find(const std::string& target) const;
    void Unregister(const std::string& path);

    int m_listenFd = -1;
    int m_stopRead = -1;
    int m_stopWrite = -1;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::map<std::string, CResponse> m_endpoints;
    std::vector<CRequest> m_requests;
    int m_connections = 0;
    std::thread m_thread;
};

// A loopback port that refuses connections: a socket bound to it that never
// listens, held for the object's lifetime so no one else takes the port.
class CRefusingPort final {
public:
    CRefusingPort();
    ~CRefusingPort();
    CRefusingPort(const CRefusingPort&) = delete;
    CRefusingPort& operator=(const CRefusingPort&) = delete;

    [[nodiscard]] int Port() const { return m_port; }
    [[nodiscard]] std::string Url(std::string_view path) const;

private:
    int m_fd = -1;
    int m_port = 0;
};
