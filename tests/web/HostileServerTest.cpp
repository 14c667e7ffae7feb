#include "CURLCtrl.h"

#include "CHttpTestServer.h"
#include "CScriptedUIServices.h"
#include "CTempDir.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <chrono>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Servers that mean harm, one to a row: each download must end, soon, as an
// ordinary failure with nothing of the answer kept, and no row may make us
// read a local file or hold more memory than a normal page takes.

namespace {
using Response = CHttpTestServer::CResponse;
using Framing = CHttpTestServer::Framing;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMiB = 1024 * 1024;
// Well beyond every limit the rows set, far below a hang.
constexpr auto kEndsWithin = std::chrono::seconds(10);
// A few times what a normal download takes under the sanitizers; a limit
// that gave way would take gibibytes.
constexpr std::size_t kPeakMemoryBound = 512 * kMiB;
// What a local file the rows point at holds; none of it may come back.
constexpr const char* kLocalSecret = "tolvar-local-secret-5e0c1d";
constexpr const char* kPasswdLine = "root:x:0:0";

// Short enough that every row ends within seconds; a row names in its
// reason the limit that must end it.
CFetchLimits TestLimits() {
    CFetchLimits limits;
    limits.connectTimeout = std::chrono::seconds(2);
    limits.stallTimeout = std::chrono::seconds(1);
    limits.transferTimeout = std::chrono::seconds(4);
    limits.maxBodyBytes = kMiB;
    return limits;
}

CFetchLimits WithBodyLimit(std::size_t bytes) {
    CFetchLimits limits = TestLimits();
    limits.maxBodyBytes = bytes;
    return limits;
}

std::string Filler(std::size_t size) {
    std::string body = "<html><head><title>Hostile</title></head><body>";
    while (body.size() < size)
        body += static_cast<char>('a' + body.size() % 26);
    return body;
}

Response Endless(Framing framing) {
    Response response = CHttpTestServer::Page(Filler(64 * 1024));
    response.framing = framing;
    response.repeatBody = true;
    return response;
}

// A body that never ends, one byte at a time with `pause` between bytes.
Response Drip(std::chrono::milliseconds pause) {
    Response response = Endless(Framing::CloseDelimited);
    response.pieceBytes = 1;
    response.piecePause = pause;
    return response;
}

Response WithHeaders(std::vector<std::pair<std::string, std::string>> headers) {
    Response response = CHttpTestServer::Page(Filler(100));
    response.headers = std::move(headers);
    return response;
}

std::vector<std::pair<std::string, std::string>> ManyHeaders(int count, std::size_t valueBytes) {
    std::vector<std::pair<std::string, std::string>> headers;
    for (int i = 0; i < count; ++i)
        headers.emplace_back("X-Padding-" + std::to_string(i), std::string(valueBytes, 'h'));
    return headers;
}

// Raw deflate of `text` from a fresh stream; `flush` Z_FULL_FLUSH leaves the
// blocks open and byte-aligned, so that copies of the result follow each
// other in one stream, each referring only to its own bytes.
std::string RawDeflate(std::string_view text, int flush) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY),
              Z_OK);
    std::string out(deflateBound(&stream, text.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_NE(deflate(&stream, flush), Z_STREAM_ERROR);
    EXPECT_EQ(stream.avail_in, 0U);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A valid gzip stream of `mebibytes` MiB of zeros, about a thousandth of
// that on the wire: the same compressed mebibyte again and again.
std::string GzipBomb(std::size_t mebibytes) {
    const std::string zeros(kMiB, '\0');
    const std::string block = RawDeflate(zeros, Z_FULL_FLUSH);
    const std::string last = RawDeflate({}, Z_FINISH);
    const uLong blockCrc = crc32(0L, reinterpret_cast<const Bytef*>(zeros.data()), kMiB);
    uLong crc = crc32(0L, nullptr, 0);
    std::string bomb("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03", 10);
    bomb.reserve(10 + block.size() * mebibytes + last.size() + 8);
    for (std::size_t i = 0; i < mebibytes; ++i) {
        bomb += block;
        crc = crc32_combine(crc, blockCrc, static_cast<z_off_t>(kMiB));
    }
    bomb += last;
    const auto appendLittleEndian = [&bomb](std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            bomb += static_cast<char>((value >> shift) & 0xFF);
    };
    appendLittleEndian(static_cast<std::uint32_t>(crc));
    appendLittleEndian(static_cast<std::uint32_t>(mebibytes * kMiB)); // the size modulo 2^32
    return bomb;
}

// The process's peak resident memory so far, in bytes; 0 when the system
// does not tell. Memory once taken stays counted, so the first row that
// held too much is the one that fails.
std::size_t PeakMemory() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoull(line.substr(6)) * 1024;
    }
    return 0;
}

class HostileServerTest : public ::testing::Test {
protected:
    // Takes the progress the downloads report.
    CScriptedUIServices m_ui;
    // A proxy set on the machine must not take the loopback requests.
    CScopedEnv m_noProxy{"no_proxy", "127.0.0.1,localhost"};
    CTempDir m_dir;
    CHttpTestServer m_witness;
};
} // namespace

TEST_F(HostileServerTest, EachEndsSoonAsAFailureThatKeepsNothing) {
    const std::string secretFile = m_dir.WriteFile("secret.txt", kLocalSecret);
    // The redirects to other schemes name a server of their own, which no
    // refused redirect reaches.
    const std::string here = "127.0.0.1:" + std::to_string(m_witness.Port());
    Response silent;
    silent.silent = true;
    Response bomb = CHttpTestServer::Page(GzipBomb(4096)); // 4 GiB in about 4 MiB
    bomb.headers = {{"Content-Encoding", "gzip"}, {"Content-Type", "text/html"}};
    const auto to = [](std::string location) { return CHttpTestServer::Redirect(location); };

    struct Row {
        const char* name;
        Response answer; // served at /a, which the download asks for
        // A word the failure's reason contains; empty where libcurl's words
        // differ between its versions.
        std::string named;
        int connections = 1; // the server saw this many, no more
        CFetchLimits limits = TestLimits();
        std::optional<Response> other = std::nullopt; // served at /b
    };
    const Row rows[] = {
        {"accepts and never answers", silent, "nothing arrived"},
        {"endless body without a length", Endless(Framing::CloseDelimited), "larger than"},
        {"endless chunked body", Endless(Framing::Chunked), "larger than"},
        // The wire bytes fit the limit; only the decoded ones do not.
        {"4 GiB of zeros gzipped into 4 MiB", bomb, "larger than", 1, WithBodyLimit(8 * kMiB)},
        {"redirect loop A to B to A", to("/b"), "redirects", 11, TestLimits(), to("/a")},
        {"redirect to file:///etc/passwd", to("file:///etc/passwd"), "file"},
        {"redirect to a local file of ours", to("file://" + secretFile), "file"},
        {"redirect to FILE: in capitals", to("FILE://" + secretFile), "file"},
        {"redirect to ftp:", to("ftp://" + here + "/a"), "ftp"},
        {"redirect to gopher:", to("gopher://" + here + "/a"), "gopher"},
        {"redirect to dict:", to("dict://" + here + "/d:x"), "dict"},
        {"redirect to scp:", to("scp://" + here + "/etc/passwd"), "scp"},
        {"redirect to data:", to("data:text/html,<title>injected</title>"), "scheme"},
        {"redirect to javascript:", to("javascript:alert(document.cookie)"), "scheme"},
        {"a header line of a mebibyte", WithHeaders({{"X-Big", std::string(kMiB, 'h')}}), ""},
        {"4 MiB of headers in 4096 lines", WithHeaders(ManyHeaders(4096, 1024)), ""},
        // Never quiet for a whole stall limit, at or above a byte a second:
        // the second is ended by the limit on the whole transfer alone.
        {"a body dripping one byte a second", Drip(std::chrono::milliseconds(1000)), ""},
        {"a body dripping a few bytes a second", Drip(std::chrono::milliseconds(300)), "timed out"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A server of its own: one still busy with the last row would look
        // like a silent one.
        CHttpTestServer server;
        const auto first = server.Serve("/a", row.answer);
        std::optional<CHttpTestServer::CEndpoint> second;
        if (row.other)
            second.emplace(server.Serve("/b", *row.other));
        const std::string url = server.Url("/a");
        CURLCtrl download(url);
        download.SetLimits(row.limits);

        ::testing::internal::CaptureStderr();
        const Clock::time_point start = Clock::now();
        // Fetched on a thread of its own, so that a download that does not
        // end fails this row instead of hanging the test.
        std::future<int> fetched =
            std::async(std::launch::async, [&download] { return download.Fetch(); });
        const bool ended = fetched.wait_for(kEndsWithin) == std::future_status::ready;
        if (!ended)
            download.Cancel();
        const int result = fetched.get();
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        const std::string logged = ::testing::internal::GetCapturedStderr();

        EXPECT_TRUE(ended) << "still running after " << took.count() << " ms";
        EXPECT_EQ(result, 0);
        EXPECT_NE(download.LastErrorText().find(row.named), std::string::npos)
            << download.LastErrorText();
        // Reported as every failed download is: one line naming the address.
        EXPECT_EQ(logged,
                  "tolvar2: download of " + url + " failed: " + download.LastErrorText() + "\n");
        EXPECT_EQ(download.GetText(), "");
        EXPECT_EQ(download.GetPageText(), "");
        EXPECT_EQ(download.GetTitle(), "");
        EXPECT_EQ(server.Connections(), row.connections);
        EXPECT_EQ(m_witness.Connections(), 0);
        const std::string everything = download.GetText() + download.GetPageText() +
                                       download.GetTitle() + download.LastErrorText() + logged;
        EXPECT_EQ(everything.find(kLocalSecret), std::string::npos);
        EXPECT_EQ(everything.find(kPasswdLine), std::string::npos);
        EXPECT_LT(PeakMemory(), kPeakMemoryBound);
    }
}
