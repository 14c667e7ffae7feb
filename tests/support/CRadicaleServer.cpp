/*
 * Runs a Radicale process on a loopback port, waits until it takes connections, and makes
 * calendars on it over HTTP through libcurl. The constructor first puts the certificate and
 * password file into m_dir, because the child process gets them by path, and only then forks.
 * m_pid carries the state between the methods: it turns positive once a connection to the port has
 * succeeded, and Stop sets it back to -1. The port number outlives Stop, so the addresses stay the
 * same while nothing answers there.
 */
#include "CRadicaleServer.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <csignal>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {
// Binding to port 0, left so by the zeroed address, lets the kernel choose a free port, which
// getsockname reads back. Returns 0 when either call fails. The socket is closed again before the
// return, so the port is not reserved for the caller.
int FreePort() {
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(sock);
    return port;
}

// A completed TCP connection counts as ready. No HTTP or TLS is spoken, so the same probe serves
// both kinds of server.
bool Accepts(int port) {
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected =
        ::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(sock);
    return connected;
}

// libcurl treats any other return value than the byte count as a write error and aborts the
// transfer. Without a callback it would write the answer to the test's stdout.
size_t Discard(char*, size_t size, size_t count, void*) {
    return size * count;
}
} // namespace

namespace {
// Runs the program with its arguments and waits for it; whether it succeeded.
bool Run(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    // execv wants mutable char pointers, so they point into this copy. It must be complete before
    // the first pointer is taken and must outlive the call.
    std::vector<std::string> texts = arguments;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (FILE* out = std::freopen("/dev/null", "w", stdout))
            (void)out;
        if (FILE* err = std::freopen("/dev/null", "w", stderr))
            (void)err;
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    // Only a normal exit with code 0 counts. A failed fork, death by a signal and the 127 of a
    // failed execv all give false.
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}
} // namespace

CRadicaleServer::CRadicaleServer(bool selfSigned) : m_bTls(selfSigned) {
    const std::string storage = m_dir.File("storage");
    const std::string certificate = m_dir.File("certificate.pem");
    const std::string key = m_dir.File("key.pem");
    // openssl runs only for TLS. If it fails, the constructor ends with m_pid still -1, so
    // Running() is false. The address stands in subjectAltName because clients connect by IP and
    // check it there.
    if (m_bTls &&
        !Run({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
              "-out", certificate, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
              "subjectAltName=IP:127.0.0.1"}))
        return;
    const std::string users = m_dir.File("users");
    // The temporary stream closes at the end of this statement, so the line is on disk before the
    // child starts.
    std::ofstream(users) << kUser << ":" << kPassword << "\n";
    // Another process can take the port between FreePort and the child's own bind, so each attempt
    // draws a new one. The loop ends as soon as m_pid is set.
    for (int attempt = 0; attempt < 5 && m_pid <= 0; ++attempt) {
        m_nPort = FreePort();
        const std::string hosts = "127.0.0.1:" + std::to_string(m_nPort);
        const std::string log = m_dir.File("radicale.log");
        const pid_t pid = ::fork();
        // The child either becomes python3 or leaves through _exit, which skips the exit handlers
        // and unflushed output it inherited from the test process.
        if (pid == 0) {
            // Its own log; the test's output stays the test's.
            if (FILE* out = std::freopen(log.c_str(), "a", stdout))
                (void)out;
            if (FILE* err = std::freopen(log.c_str(), "a", stderr))
                (void)err;
            if (m_bTls)
                ::execl("/usr/bin/python3", "python3", "-m", "radicale", "--config", "",
                        "--server-hosts", hosts.c_str(), "--storage-filesystem-folder",
                        storage.c_str(), "--auth-type", "htpasswd", "--auth-htpasswd-filename",
                        users.c_str(), "--auth-htpasswd-encryption", "plain", "--rights-type",
                        "owner_only", "--server-ssl", "True", "--server-certificate",
                        certificate.c_str(), "--server-key", key.c_str(), nullptr);
            else
                ::execl("/usr/bin/python3", "python3", "-m", "radicale", "--config", "",
                        "--server-hosts", hosts.c_str(), "--storage-filesystem-folder",
                        storage.c_str(), "--auth-type", "htpasswd", "--auth-htpasswd-filename",
                        users.c_str(), "--auth-htpasswd-encryption", "plain", "--rights-type",
                        "owner_only", nullptr);
            ::_exit(127);
        }
        if (pid < 0)
            return;
        // 200 probes with 25 ms between them give a server about 5 seconds to come up, so five
        // attempts take some 25 seconds at worst.
        for (int wait = 0; wait < 200; ++wait) {
            if (Accepts(m_nPort)) {
                m_pid = pid;
                break;
            }
            int status = 0;
            // With WNOHANG this returns 0 while the child still runs and its pid once it has
            // ended, for example because the port was taken. That cuts the wait short.
            if (::waitpid(pid, &status, WNOHANG) == pid)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        if (m_pid <= 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
}

// The body runs before the members are destroyed, so the server is stopped before m_dir removes
// its storage folder.
CRadicaleServer::~CRadicaleServer() {
    Stop();
}

void CRadicaleServer::Stop() {
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    // SIGTERM gets about 2 seconds (100 waits of 20 ms) to take effect before SIGKILL follows.
    for (int wait = 0; wait < 100 && ::waitpid(m_pid, &status, WNOHANG) == 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, WNOHANG);
    // Makes a later Stop, such as the destructor's after an explicit one, return at once.
    m_pid = -1;
}

std::string CRadicaleServer::Root() const {
    return (m_bTls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(m_nPort) + "/";
}

// Both strings go into the address and the XML as they are, so they must need no escaping in
// either. With "work" the address ends in "/alice/work/". It is returned whatever the server
// answered.
std::string CRadicaleServer::MakeCalendar(const std::string& name, const std::string& component) {
    const std::string url = Principal() + name + "/";
    const std::string body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<C:mkcalendar xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\"><D:set><D:prop>"
        "<D:displayname>" + name + "</D:displayname><C:supported-calendar-component-set>"
        "<C:comp name=\"" + component + "\"/></C:supported-calendar-component-set></D:prop></D:set>"
        "</C:mkcalendar>";
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // This changes only the method word of the request; the body comes from the POSTFIELDS option.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "MKCALENDAR");
    // libcurl keeps this pointer without copying the text, so body has to live until the transfer
    // is done.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, kUser);
    curl_easy_setopt(curl, CURLOPT_PASSWORD, kPassword);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
    // The test's own certificate, which only the test trusts.
    if (m_bTls)
        curl_easy_setopt(curl, CURLOPT_CAINFO, m_dir.File("certificate.pem").c_str());
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return url;
}
