/*
 * Runs downloads against an HTTP server on the loopback address and checks what the caller, the
 * user and the log see of them. A test puts an answer on a path, builds a CURLCtrl for its
 * address, sets limits where a failure is expected, calls Fetch and reads the results. Fetch gives
 * 1 for a complete answer whatever its status, and 0 for one that failed or was cancelled.
 * Progress calls gather in the fixture's m_ui and the server counts on through a test, so table
 * tests clear the calls and compare differences of the count.
 */
#include "CURLCtrl.h"

#include "CHttpTestServer.h"
#include "CIconv.h"
#include "CScriptedUIServices.h"
#include "CTempDir.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {
using Progress = std::vector<std::pair<int, int>>;
using Response = CHttpTestServer::CResponse;
using Framing = CHttpTestServer::Framing;

std::string Utf8ToEuc(std::string_view utf8) {
    static const CIconv converter("EUC-JP", "UTF-8");
    return converter.Convert(utf8, "?", &Utf8SequenceLength);
}

// A body of `size` bytes that shows where each byte came from.
std::string Filler(std::size_t size) {
    std::string body;
    // Each run of 127 bytes, the step in which the download reads, has its own letter: a for bytes
    // 0 to 126, b for 127 to 253, c from 254 on. A step lost or read twice therefore shows in the
    // text. The letters start again after 26 runs, 3302 bytes.
    for (std::size_t i = 0; i < size; ++i)
        body += static_cast<char>('a' + (i / 127) % 26);
    return body;
}

// Works on a copy, so one prepared answer can serve several rows with different framings.
Response WithFraming(Response response, Framing framing) {
    response.framing = framing;
    return response;
}

class CURLCtrlTest : public ::testing::Test {
protected:
    // Gives the progress calls, in order, as pairs of bytes received and total, where -1 stands
    // for an unknown total. They add up over several downloads until ClearCalls is used.
    [[nodiscard]] Progress Reported() const {
        Progress progress;
        for (const auto& call : m_ui.CallsOf(CScriptedUIServices::Kind::Progress))
            progress.emplace_back(call.received, call.total);
        return progress;
    }

    // Short enough that a test of a dead server ends within a few seconds.
    [[nodiscard]] static CFetchLimits ShortLimits() {
        CFetchLimits limits;
        limits.connectTimeout = std::chrono::seconds(2);
        // FailureIsLoggedWithWhatWentWrong looks for "500 ms" in the error text, so a change here
        // has to be made there too.
        limits.stallTimeout = std::chrono::milliseconds(500);
        return limits;
    }

    CScriptedUIServices m_ui;
    // A proxy set on the machine must not take the loopback requests.
    CScopedEnv m_noProxy{"no_proxy", "127.0.0.1,localhost"};
    CHttpTestServer m_server;
};
} // namespace

TEST_F(CURLCtrlTest, ProgressIsReportedBeforeEveryChunkRead) {
    struct Row {
        const char* name;
        Response response;
        Progress expected;
        int length;
    };
    Response pieces = WithFraming(CHttpTestServer::Page(Filler(300)), Framing::Chunked);
    // The pieces are smaller than a read and come with pauses, so the 127-byte steps expected
    // below hold only if the download fills its buffer across several arrivals.
    pieces.pieceBytes = 50;
    pieces.piecePause = std::chrono::milliseconds(20);
    // One report marks the start and one more precedes each read. 300 bytes take reads of 127, 127
    // and 46 and a last one that finds the end, hence 0, 0, 127, 254, 300. 254 bytes are two full
    // reads and the empty one, hence 0, 0, 127, 254.
    const Row rows[] = {
        {"300 bytes with a length: the last read returns nothing",
         CHttpTestServer::Page(Filler(300)),
         {{0, 300}, {0, 300}, {127, 300}, {254, 300}, {300, 300}},
         300},
        {"300 bytes chunked in pieces of 50: still 127-byte steps, no total",
         pieces,
         {{0, -1}, {0, -1}, {127, -1}, {254, -1}, {300, -1}},
         -1},
        {"two whole chunks ended by closing the connection",
         WithFraming(CHttpTestServer::Page(Filler(254)), Framing::CloseDelimited),
         {{0, -1}, {0, -1}, {127, -1}, {254, -1}},
         -1},
        {"empty body", CHttpTestServer::Page(""), {{0, 0}, {0, 0}}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_ui.ClearCalls();
        const auto endpoint = m_server.Serve("/page", row.response);
        CURLCtrl download(m_server.Url("/page"));
        ASSERT_EQ(download.Fetch(), 1);
        EXPECT_EQ(Reported(), row.expected);
        // The length is the one the server announced, so it is -1 for a body that was complete but
        // came without a length.
        EXPECT_EQ(download.GetLength(), row.length);
        // The text can be compared with the body directly because the filler has no tags that
        // would be put in capitals.
        EXPECT_EQ(download.GetText(), row.response.body);
    }
}

TEST_F(CURLCtrlTest, AddressThatCannotBeOpenedFailsWithoutProgress) {
    const CRefusingPort refusing;
    const std::string port = std::to_string(m_server.Port());
    // The escape in the last row is the single byte 0x01, since the g after it is no hex digit. A
    // letter from a to f in that place would become part of the escape.
    const std::pair<const char*, std::string> rows[] = {
        {"nobody listens", refusing.Url("/page")},
        {"ftp", "ftp://127.0.0.1:" + port + "/page"},
        {"local file", "file:///etc/hostname"},
        {"unknown scheme", "gopher://127.0.0.1:" + port + "/page"},
        {"no host", "http://"},
        {"malformed host", "http://[127.0.0.1:" + port + "/page"},
        {"control character", "http://127.0.0.1:" + port + "/pa\x01ge"},
    };
    const auto endpoint = m_server.Serve("/page", CHttpTestServer::Page("<title>T</title>"));
    for (const auto& [name, url] : rows) {
        SCOPED_TRACE(name);
        CURLCtrl download(url);
        download.SetLimits(ShortLimits());
        EXPECT_EQ(download.Fetch(), 0);
        EXPECT_TRUE(Reported().empty());
        EXPECT_EQ(download.GetText(), "");
        // The page served at /page has the title T, so an empty title also shows that none of
        // these addresses brought it in.
        EXPECT_EQ(download.GetTitle(), "");
    }
    // Other schemes are refused before anything is sent, also to a port
    // where an HTTP server listens.
    EXPECT_EQ(m_server.Connections(), 0);
}

TEST_F(CURLCtrlTest, ErrorPageIsDownloadedLikeAnyOther) {
    const std::string body =
        "<html><head><title>Not Found Here</title></head><body>gone</body></html>";
    const auto endpoint = m_server.Serve("/missing", CHttpTestServer::Page(body, 404));
    CURLCtrl download(m_server.Url("/missing"));
    // Fetch reports whether an answer arrived whole, not whether the server was content. A caller
    // that must tell a 404 from a page has to look at the status.
    ASSERT_EQ(download.Fetch(), 1);
    EXPECT_EQ(download.GetTitle(), "Not Found Here");
    EXPECT_EQ(download.GetLength(), static_cast<int>(body.size()));
    // Searched for and not compared with the whole body, because the tags in GetText are in
    // capitals.
    EXPECT_NE(download.GetText().find("gone"), std::string::npos);
}

TEST_F(CURLCtrlTest, TitleIsFoundWhateverCaseItsTagIsWrittenIn) {
    const std::pair<std::string, std::string> rows[] = {
        {"<html><head><title>Hello World</title></head></html>", "Hello World"},
        {"<HTML><TiTle>Mixed Case</tiTLE></HTML>", "Mixed Case"},
        {"<title lang=\"en\">With Attribute</title>", "With Attribute"},
        {"<title>first</title><title>second</title>", "first"},
        {"<html><body>no title here</body></html>", ""},
    };
    for (const auto& [body, title] : rows) {
        SCOPED_TRACE(body);
        const auto endpoint = m_server.Serve("/page", CHttpTestServer::Page(body));
        CURLCtrl download(m_server.Url("/page"));
        ASSERT_EQ(download.Fetch(), 1);
        EXPECT_EQ(download.GetTitle(), title);
    }

    const auto endpoint = m_server.Serve(
        "/case", CHttpTestServer::Page("<title>Top</title><a href=\"Index.html\">Top</a>"));
    CURLCtrl download(m_server.Url("/case"));
    ASSERT_EQ(download.Fetch(), 1);
    // Everything between '<' and '>' is put in capitals, the address in the HREF included, while
    // the text outside stays as sent. Addresses therefore have to be taken from GetPageText.
    EXPECT_EQ(download.GetText(), "<TITLE>Top</TITLE><A HREF=\"INDEX.HTML\">Top</A>");
    EXPECT_EQ(download.GetPageText(), "<title>Top</title><a href=\"Index.html\">Top</a>");
}

TEST_F(CURLCtrlTest, TextArrivesAsUtf8WhateverItsEncoding) {
    // The literals are UTF-8; this turns them into the bytes a server using the given encoding
    // would send.
    const auto encode = [](const char* encoding, std::string_view utf8) {
        const CIconv converter(encoding, "UTF-8");
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(converter.IsOpen()) << encoding;
        return converter.Convert(utf8, "?", &Utf8SequenceLength);
    };
    struct Row {
        const char* name;
        std::string body;
        TextEncoding encoding;
        std::string title;
        std::string content;
    };
    const auto page = [](std::string_view charset, std::string_view title, std::string_view content) {
        return "<html><head><meta charset=\"" + std::string(charset) + "\"><title>" +
               std::string(title) + "</title></head><body>" + std::string(content) +
               "</body></html>";
    };
    const auto feed = [](std::string_view encoding, std::string_view title, std::string_view content) {
        return "<?xml version=\"1.0\" encoding=\"" + std::string(encoding) +
               "\"?><rss><channel><title>" + std::string(title) + "</title><description>" +
               std::string(content) + "</description></channel></rss>";
    };
    // Each text keeps to characters its encoding has, as others could not arrive the way they were
    // written: ① exists in CP932, é and 纊 in EUC-JP by way of JIS X 0212, while Korean, Hebrew and
    // emoji are left to the UTF-8 text.
    const std::string sjisText = "本文です。半角ｶﾅも ～ ① Ωж";
    const std::string eucText = "本文です。半角ｶﾅも 〜～ café 纊";
    const std::string anyText = "本文 café 한국어 中文 עברית 😀 𠮷 ｶﾅ 〜～";
    // The encoding is declared in two ways, by a meta tag in the page and by the XML declaration
    // in the feeds, and both have to be recognised.
    const Row rows[] = {
        {"Shift_JIS page", encode("CP932", page("Shift_JIS", "日本語のタイトル", sjisText)),
         TextEncoding::ShiftJis, "日本語のタイトル", sjisText},
        {"EUC-JP feed", encode("EUC-JP", feed("euc-jp", "日本語のタイトル〜", eucText)),
         TextEncoding::EucJp, "日本語のタイトル〜", eucText},
        {"UTF-8 feed", feed("UTF-8", "タイトル 😀", anyText), TextEncoding::Utf8, "タイトル 😀",
         anyText},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto endpoint = m_server.Serve("/page", CHttpTestServer::Page(row.body));
        CURLCtrl download(m_server.Url("/page"));
        ASSERT_EQ(download.Fetch(), 1);
        EXPECT_EQ(download.GetEncoding(), row.encoding);
        EXPECT_EQ(download.GetTitle(), row.title);
        EXPECT_NE(download.GetText().find(row.content), std::string::npos);
        EXPECT_NE(download.GetPageText().find(row.content), std::string::npos);
        // The length is what the server sent, not the size of the UTF-8 text.
        EXPECT_EQ(download.GetLength(), static_cast<int>(row.body.size()));
    }
}

TEST_F(CURLCtrlTest, RedirectsAreFollowedToThePage) {
    const std::string body = "<title>Final</title>";
    const auto start =
        m_server.Serve("/start", CHttpTestServer::Redirect(m_server.Url("/middle"), 302));
    // The first redirect names a full address and this one only a path, so both forms of target
    // are followed within one download.
    const auto middle = m_server.Serve("/middle", CHttpTestServer::Redirect("/final", 301));
    const auto final = m_server.Serve("/final", CHttpTestServer::Page(body));
    CURLCtrl download(m_server.Url("/start"));
    ASSERT_EQ(download.Fetch(), 1);
    EXPECT_EQ(download.GetTitle(), "Final");
    EXPECT_EQ(download.GetLength(), static_cast<int>(body.size()));
    // Only the page's own answer is reported, not the redirects'.
    const int length = static_cast<int>(body.size());
    // The 20 bytes of the body fit into one read, which leaves three reports: the start, the one
    // before that read, and the one before the read that finds the end.
    EXPECT_EQ(Reported(), (Progress{{0, length}, {0, length}, {length, length}}));
    ASSERT_EQ(m_server.Requests().size(), 3U);
    EXPECT_EQ(m_server.Requests()[2].target, "/final");
}

TEST_F(CURLCtrlTest, OnlyTheFinalAnswerAfterRedirectsIsReported) {
    // The redirect's own body has a length; the page's answer may have none.
    struct Row {
        const char* name;
        Response page;
        int length;
    };
    // A length kept from the redirect's answer would show in the last two rows, where the page
    // announces none and -1 is expected.
    const Row rows[] = {
        {"page with a length", CHttpTestServer::Page(Filler(300)), 300},
        {"chunked page", WithFraming(CHttpTestServer::Page(Filler(300)), Framing::Chunked), -1},
        {"page ended by closing",
         WithFraming(CHttpTestServer::Page(Filler(300)), Framing::CloseDelimited), -1},
    };
    // The redirect stays in place for all rows; only the answer behind it changes.
    const auto start = m_server.Serve("/start", CHttpTestServer::Redirect("/final"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_ui.ClearCalls();
        const auto final = m_server.Serve("/final", row.page);
        CURLCtrl download(m_server.Url("/start"));
        ASSERT_EQ(download.Fetch(), 1);
        EXPECT_EQ(download.GetLength(), row.length);
        EXPECT_EQ(download.GetText(), row.page.body);
        const int length = row.length;
        EXPECT_EQ(
            Reported(),
            (Progress{{0, length}, {0, length}, {127, length}, {254, length}, {300, length}}));
    }

    // A redirect that names no place to go is not followed: it is the page.
    const auto nowhere = m_server.Serve("/nowhere", CHttpTestServer::Redirect(""));
    CURLCtrl download(m_server.Url("/nowhere"));
    ASSERT_EQ(download.Fetch(), 1);
    EXPECT_EQ(download.GetTitle(), "Moved");
    EXPECT_GT(download.GetLength(), 0);
}

TEST_F(CURLCtrlTest, RedirectsOutsideHttpAreRefused) {
    const std::string port = std::to_string(m_server.Port());
    struct Row {
        const char* name;
        std::string location;
        int connections; // the redirects asked for; nothing after them
    };
    // The loop is given up after eleven requests, the first one and ten redirects followed. In the
    // other rows the one connection is the request for /start, and the target is refused without a
    // further one.
    const Row rows[] = {
        {"ftp", "ftp://127.0.0.1:" + port + "/page", 1},
        {"local file", "file:///etc/hostname", 1},
        {"unknown scheme", "gopher://127.0.0.1:" + port + "/page", 1},
        {"redirect loop", "/start", 11},
    };
    // The server's count runs on through the test, so each row is judged by the difference from
    // the count before it.
    int connections = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_ui.ClearCalls();
        const auto start = m_server.Serve("/start", CHttpTestServer::Redirect(row.location));
        CURLCtrl download(m_server.Url("/start"));
        download.SetLimits(ShortLimits());
        EXPECT_EQ(download.Fetch(), 0);
        EXPECT_TRUE(Reported().empty());
        EXPECT_EQ(download.GetText(), "");
        EXPECT_EQ(m_server.Connections() - connections, row.connections);
        connections = m_server.Connections();
    }
}

TEST_F(CURLCtrlTest, AnswerThatBreaksOffIsAFailure) {
    struct Row {
        const char* name;
        Response response;
    };
    // The title stands in the first 16 of 1016 bytes and so arrives before the break at 300. That
    // the title is empty afterwards shows that received data is thrown away, not just that it was
    // missing.
    Response stalled = CHttpTestServer::Page("<title>T</title>" + Filler(1000));
    stalled.stallAfterBodyBytes = 300;
    Response cut = stalled;
    // The copy brings the stall along, which has to be taken out or the answer would have two ways
    // of ending at byte 300.
    cut.stallAfterBodyBytes.reset();
    cut.closeAfterBodyBytes = 300;
    Response headersOnly = stalled;
    headersOnly.stallAfterBodyBytes = 0;
    const Row rows[] = {
        {"stalls after its headers, before the first body byte", headersOnly},
        {"stalls after 300 of 1016 bytes", stalled},
        {"closes after 300 of 1016 bytes", cut},
        {"chunked, stalls after 300 bytes", WithFraming(stalled, Framing::Chunked)},
        {"chunked, closes before the last chunk", WithFraming(cut, Framing::Chunked)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_ui.ClearCalls();
        const auto endpoint = m_server.Serve("/page", row.response);
        CURLCtrl download(m_server.Url("/page"));
        download.SetLimits(ShortLimits());
        EXPECT_EQ(download.Fetch(), 0);
        EXPECT_EQ(download.GetText(), "");
        EXPECT_EQ(download.GetTitle(), "");
        // The download had begun: the user saw it start.
        const Progress progress = Reported();
        // Two is the least once the headers are in: the report of the start and the one before the
        // first read, which the answer without body bytes never completes.
        ASSERT_GE(progress.size(), 2U);
        EXPECT_EQ(progress[0].first, 0);
    }
}

TEST_F(CURLCtrlTest, FailureIsLoggedWithWhatWentWrong) {
    const CRefusingPort refusing;
    const std::string refusedPort = std::to_string(refusing.Port());
    Response cut = CHttpTestServer::Page(Filler(1000));
    cut.closeAfterBodyBytes = 300;
    Response headersOnly = CHttpTestServer::Page(Filler(1000));
    headersOnly.stallAfterBodyBytes = 0;
    Response silent;
    silent.silent = true;
    struct Row {
        const char* name;
        std::optional<Response> response; // served at /fail; none: the address is refused
        std::string named;                // a word the reason must contain
        bool begun;                       // whether the user saw the download start
    };
    // The words looked for come from the set-up: the refused port, the scheme of the redirect, the
    // stall limit, the 700 bytes still missing of 1000, and the body limit of 4000. Rows with a
    // changed size or limit need their word changed as well.
    const Row rows[] = {
        {"nobody listens", std::nullopt, refusedPort, false},
        {"redirect to a port nobody listens on", CHttpTestServer::Redirect(refusing.Url("/page")),
         refusedPort, false},
        {"redirect to ftp", CHttpTestServer::Redirect("ftp://127.0.0.1/page"), "ftp", false},
        {"redirect to a local file", CHttpTestServer::Redirect("file:///etc/hostname"), "file",
         false},
        {"redirect loop", CHttpTestServer::Redirect("/fail"), "redirects", false},
        {"never answers", silent, "500 ms", false},
        // 1000 bytes announced, 300 sent.
        {"cut off after 300 bytes", cut, "700", true},
        {"stalls after its headers", headersOnly, "500 ms", true},
        {"chunked body over the limit",
         WithFraming(CHttpTestServer::Page(Filler(5000)), Framing::Chunked), "4000", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_ui.ClearCalls();
        // Declared outside the if so that it lives until the fetch is over, and left empty for the
        // row that has no server behind it.
        std::optional<CHttpTestServer::CEndpoint> endpoint;
        if (row.response)
            endpoint.emplace(m_server.Serve("/fail", *row.response));
        const std::string url = row.response ? m_server.Url("/fail") : refusing.Url("/page");
        CURLCtrl download(url);
        CFetchLimits limits = ShortLimits();
        // Large enough that the 1000-byte answers fail for their own reasons, and small enough
        // that the chunked 5000 bytes go over it.
        limits.maxBodyBytes = 4000;
        download.SetLimits(limits);

        ::testing::internal::CaptureStderr();
        EXPECT_EQ(download.Fetch(), 0);
        // Ends the capture before the next row begins one, since GoogleTest allows a single
        // capture of stderr at a time.
        const std::string logged = ::testing::internal::GetCapturedStderr();

        EXPECT_NE(download.LastErrorText().find(row.named), std::string::npos)
            << download.LastErrorText();
        // Compares the whole output, so a second message or one without the address would fail
        // too.
        EXPECT_EQ(logged,
                  "tolvar2: download of " + url + " failed: " + download.LastErrorText() + "\n");
        const Progress progress = Reported();
        // Progress begins once the headers of the final answer are in. A stall after the headers
        // therefore counts as begun, while a silent server or a redirect that leads nowhere does
        // not.
        EXPECT_EQ(!progress.empty(), row.begun);
        if (!progress.empty()) {
            EXPECT_EQ(progress.front().first, 0);
        }
    }
}

TEST_F(CURLCtrlTest, SuccessLeavesNoErrorAndLogsNothing) {
    Response silent;
    silent.silent = true;
    CURLCtrl download(m_server.Url("/page"));
    download.SetLimits(ShortLimits());
    {
        // This endpoint ends with the block, which frees the path for the working answer below.
        const auto endpoint = m_server.Serve("/page", silent);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(download.Fetch(), 0);
        EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
        EXPECT_NE(download.LastErrorText(), "");
    }
    // The same download tried again, now that the server answers, forgets
    // the earlier failure.
    const auto endpoint = m_server.Serve("/page", CHttpTestServer::Page("<title>Back</title>"));
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(download.Fetch(), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // The error text belongs to the latest fetch, so a caller may use it after a retry without
    // clearing anything.
    EXPECT_EQ(download.LastErrorText(), "");
    EXPECT_EQ(download.GetTitle(), "Back");
}

TEST_F(CURLCtrlTest, ServerThatNeverAnswersTimesOutWithoutProgress) {
    Response silent;
    silent.silent = true;
    const auto endpoint = m_server.Serve("/silent", silent);
    CURLCtrl download(m_server.Url("/silent"));
    download.SetLimits(ShortLimits());
    EXPECT_EQ(download.Fetch(), 0);
    EXPECT_TRUE(Reported().empty());
    // The request did reach the server, and just once: a download that times out is not repeated
    // on its own.
    EXPECT_EQ(m_server.Requests().size(), 1U);
}

TEST_F(CURLCtrlTest, BodyOverTheLimitIsRefused) {
    struct Row {
        const char* name;
        Response response;
        int expected;
    };
    // The limit itself is still allowed: 1000 bytes pass and 1001 do not. A chunked answer
    // announces no size, so there the excess can be noticed only while the bytes come in.
    const Row rows[] = {
        {"exactly the limit", CHttpTestServer::Page(Filler(1000)), 1},
        {"announced over the limit", CHttpTestServer::Page(Filler(1001)), 0},
        {"chunked, exactly the limit",
         WithFraming(CHttpTestServer::Page(Filler(1000)), Framing::Chunked), 1},
        {"chunked, over the limit",
         WithFraming(CHttpTestServer::Page(Filler(5000)), Framing::Chunked), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto endpoint = m_server.Serve("/big", row.response);
        CURLCtrl download(m_server.Url("/big"));
        CFetchLimits limits = ShortLimits();
        limits.maxBodyBytes = 1000;
        download.SetLimits(limits);
        EXPECT_EQ(download.Fetch(), row.expected);
        EXPECT_EQ(download.GetText().size(), row.expected == 1 ? 1000U : 0U);
    }
}

TEST_F(CURLCtrlTest, ZeroByteCutsTheRestOfItsChunk) {
    std::string body = Filler(300);
    body[10] = '\0';
    body[200] = '\0';
    const auto endpoint = m_server.Serve("/zero", CHttpTestServer::Page(body));
    CURLCtrl download(m_server.Url("/zero"));
    ASSERT_EQ(download.Fetch(), 1);
    // The reads cover bytes 0 to 126, 127 to 253 and 254 to 299. The zero at 10 drops the rest of
    // the first, the zero at 200 leaves 73 bytes of the second, and the third is kept whole, 129
    // bytes in all.
    EXPECT_EQ(download.GetText(), body.substr(0, 10) + body.substr(127, 73) + body.substr(254));
    // The dropped bytes still count as received, so progress reaches the full 300.
    EXPECT_EQ(Reported().back(), (std::pair{300, 300}));
}

TEST_F(CURLCtrlTest, RequestIsAPlainGetWithTheProgramsName) {
    const auto endpoint = m_server.Serve("/page?x=1", CHttpTestServer::Page("<title>Q</title>"));
    CURLCtrl download(m_server.Url("/page?x=1"));
    ASSERT_EQ(download.Fetch(), 1);
    EXPECT_EQ(download.GetTitle(), "Q");
    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/page?x=1");
    EXPECT_EQ(requests[0].Header("User-Agent"), "Tolvar2/2.0");
    // An empty value stands for a header that was not sent.
    EXPECT_EQ(requests[0].Header("Cookie"), "");
}

TEST_F(CURLCtrlTest, AddressIsSentAsPercentEncodedUtf8) {
    // 日 is E6 97 A5, 本 is E6 9C AC and 語 is E8 AA 9E in UTF-8. Those bytes and the blank are
    // escaped, while '/', '?' and '=' keep their meaning and stay as they are.
    const auto endpoint = m_server.Serve("/%E6%97%A5%E6%9C%AC%20x?q=%E8%AA%9E",
                                         CHttpTestServer::Page("<title>Found</title>"));
    CURLCtrl download(std::string(m_server.Url("/日本 x?q=語")));
    ASSERT_EQ(download.Fetch(), 1);
    EXPECT_EQ(download.GetTitle(), "Found");
    // The encoding is applied to the request only; the caller gets back the address it gave.
    EXPECT_EQ(download.GetURL(), std::string(m_server.Url("/日本 x?q=語")));
}

TEST_F(CURLCtrlTest, ProxyOfTheEnvironmentIsUsed) {
    // The loopback server plays the proxy; the name is never looked up.
    const CScopedEnv proxy("http_proxy", m_server.Url("").c_str());
    const auto endpoint =
        m_server.Serve("/feed", CHttpTestServer::Page("<title>Through the proxy</title>"));
    CURLCtrl download("http://tolvar-proxy-test.invalid/feed");
    download.SetLimits(ShortLimits());
    ASSERT_EQ(download.Fetch(), 1);
    EXPECT_EQ(download.GetTitle(), "Through the proxy");
    ASSERT_EQ(m_server.Requests().size(), 1U);
    // A proxy is sent the full address where a server asked directly gets just the path, so this
    // shows which way the request went.
    EXPECT_EQ(m_server.Requests()[0].target, "http://tolvar-proxy-test.invalid/feed");
}

namespace {
// A downloader that reads more out of the text, as the feed downloader does.
class CCountingCtrl final : public CURLCtrl {
public:
    using CURLCtrl::CURLCtrl;
    int m_nCalls = 0;
    std::string m_strSeenTitle;
    std::string m_strSeenText;

protected:
    void ParseContent() override {
        // Runs the base version first, so the title and text noted below are what it leaves behind
        // for a derived class.
        CURLCtrl::ParseContent();
        ++m_nCalls;
        m_strSeenTitle = GetTitle();
        m_strSeenText = GetText();
    }
};
} // namespace

TEST_F(CURLCtrlTest, DerivedParseContentRunsOnceOnTheConvertedText) {
    const auto page = m_server.Serve(
        "/page",
        CHttpTestServer::Page("<?xml version=\"1.0\" encoding=\"utf-8\"?><title>題名</title>"));
    CCountingCtrl download(m_server.Url("/page"));
    ASSERT_EQ(download.Fetch(), 1);
    EXPECT_EQ(download.m_nCalls, 1);
    EXPECT_EQ(download.m_strSeenTitle, std::string("題名"));
    // The XML declaration stands between '<' and '>' too and is put in capitals with its values,
    // so code that reads it from GetText has to expect UTF-8 in capitals.
    EXPECT_EQ(download.m_strSeenText,
              std::string("<?XML VERSION=\"1.0\" ENCODING=\"UTF-8\"?><TITLE>題名</TITLE>"));

    const CRefusingPort refusing;
    CCountingCtrl failed(refusing.Url("/page"));
    EXPECT_EQ(failed.Fetch(), 0);
    // A failed download does not reach ParseContent, so an override is not run on the remains of
    // one.
    EXPECT_EQ(failed.m_nCalls, 0);
}

namespace {
// The body as a gzip stream, as a server that compresses sends it.
std::string Gzip(std::string_view text) {
    z_stream stream{};
    // 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer in place
    // of its own.
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY),
              Z_OK);
    // deflateBound gives the worst case for the input, so a single deflate call with Z_FINISH can
    // write the whole stream. With a smaller buffer it would not return Z_STREAM_END and would
    // have to be called again.
    std::string out(deflateBound(&stream, text.size()) + 32, '\0');
    // next_in is declared without const in zlib's default build, although deflate only reads from
    // it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}
} // namespace

TEST_F(CURLCtrlTest, AnswersWithValidatorsAreAskedConditionallyAndA304IsNoChange) {
    Response first = CHttpTestServer::Page("<title>Feed</title>");
    first.headers = {{"ETag", "\"v1\""}, {"Last-Modified", "Wed, 15 Nov 2023 22:13:20 GMT"}};
    {
        const auto endpoint = m_server.Serve("/feed", first);
        CURLCtrl download(m_server.Url("/feed"));
        ASSERT_EQ(download.Fetch(), 1);
        EXPECT_EQ(download.GetStatus(), 200);
        EXPECT_FALSE(download.IsNotModified());
        EXPECT_EQ(download.GetETag(), "\"v1\"");
        EXPECT_EQ(download.GetLastModified(), "Wed, 15 Nov 2023 22:13:20 GMT");
        // Checked against the last request received, since the server keeps the earlier ones.
        EXPECT_EQ(m_server.Requests().back().Header("If-None-Match"), "") << "nothing to ask for yet";
    }
    Response unchanged;
    unchanged.status = 304;
    unchanged.headers = {{"ETag", "\"v1\""}};
    const auto endpoint = m_server.Serve("/feed", unchanged);
    CURLCtrl again(m_server.Url("/feed"));
    // A new object knows nothing of the earlier download; the caller has to store the two values
    // and hand them over before Fetch.
    again.SetValidators("\"v1\"", "Wed, 15 Nov 2023 22:13:20 GMT");
    // A 304 counts as success and brings no text, so a caller must ask IsNotModified before it
    // takes the empty text for an empty feed.
    ASSERT_EQ(again.Fetch(), 1) << "no change is no failure";
    EXPECT_TRUE(again.IsNotModified());
    EXPECT_EQ(again.GetText(), "");
    EXPECT_EQ(again.LastErrorText(), "");
    const auto request = m_server.Requests().back();
    EXPECT_EQ(request.Header("If-None-Match"), "\"v1\"");
    EXPECT_EQ(request.Header("If-Modified-Since"), "Wed, 15 Nov 2023 22:13:20 GMT");

    // A validator that would end the header line is not sent.
    CURLCtrl injected(m_server.Url("/feed"));
    injected.SetValidators("\"x\"\r\nX-Evil: 1", "");
    // The server answers 304 whatever it is asked, so the fetch succeeds without a condition; what
    // was sent can be seen only from the request it received.
    ASSERT_EQ(injected.Fetch(), 1);
    EXPECT_EQ(m_server.Requests().back().Header("If-None-Match"), "");
    EXPECT_EQ(m_server.Requests().back().Header("X-Evil"), "");
}

TEST_F(CURLCtrlTest, CompressedAnswersArriveDecodedAndTheLimitCountsDecodedBytes) {
    const std::string page = "<title>Packed</title>" + Filler(5000);
    // The body is packed here and the header names the coding, so the test decides exactly what
    // goes over the wire.
    Response packed = CHttpTestServer::Page(Gzip(page));
    packed.headers = {{"Content-Encoding", "gzip"}};
    const auto endpoint = m_server.Serve("/packed", packed);
    CURLCtrl download(m_server.Url("/packed"));
    ASSERT_EQ(download.Fetch(), 1);
    EXPECT_EQ(download.GetTitle(), "Packed");
    EXPECT_EQ(download.GetPageText(), page);
    EXPECT_NE(m_server.Requests().back().Header("Accept-Encoding").find("gzip"), std::string::npos);

    // Small on the wire, too large once decoded.
    CURLCtrl limited(m_server.Url("/packed"));
    CFetchLimits limits = ShortLimits();
    // The decoded page has 5021 bytes, 21 of title and 5000 of filler, which is over this limit.
    limits.maxBodyBytes = 4000;
    limited.SetLimits(limits);
    EXPECT_EQ(limited.Fetch(), 0);
    EXPECT_EQ(limited.GetText(), "");
}

TEST_F(CURLCtrlTest, TheStatusAndRetryAfterOfABusyServerAreKept) {
    Response busy = CHttpTestServer::Page("<title>Busy</title>", 503);
    busy.headers = {{"Retry-After", "120"}};
    const auto endpoint = m_server.Serve("/busy", busy);
    CURLCtrl download(m_server.Url("/busy"));
    ASSERT_EQ(download.Fetch(), 1) << "an error page is still downloaded";
    EXPECT_EQ(download.GetStatus(), 503);
    // Handed on as the text the server sent, not as a number.
    EXPECT_EQ(download.GetRetryAfter(), "120");
    EXPECT_EQ(download.GetETag(), "");
}

TEST_F(CURLCtrlTest, ACancelFromAnotherThreadEndsAStalledDownloadWithoutAFailure) {
    Response stalled = CHttpTestServer::Page(Filler(2000));
    stalled.stallAfterBodyBytes = 300;
    const auto endpoint = m_server.Serve("/stalled", stalled);
    CURLCtrl download(m_server.Url("/stalled"));
    // Starts from the default limits, as the short ones would end the stall before the cancel
    // arrives.
    CFetchLimits limits;
    limits.stallTimeout = std::chrono::seconds(60); // only the cancel can end it
    download.SetLimits(limits);
    std::thread canceller([&download, this] {
        // Once the first bytes are in, the transfer is waiting on the server.
        while (m_server.Connections() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // A connection alone does not mean that data has come; the pause gives the 300 bytes time
        // to arrive, so that the cancel meets a download already waiting for more.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        download.Cancel();
    });
    ::testing::internal::CaptureStderr();
    // EXPECT and not ASSERT: an early return would destroy a thread that has not been joined, and
    // that ends the whole program.
    EXPECT_EQ(download.Fetch(), 0);
    // The thread uses download and the server by reference, so it must be finished before either
    // goes away.
    canceller.join();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "a cancel is no failure to log";
    EXPECT_TRUE(download.IsCancelled());
    EXPECT_EQ(download.GetText(), "") << "nothing of a cancelled download counts";
    // A failed download can be fetched again with the same object, but a cancelled one cannot; a
    // new attempt needs a new object.
    EXPECT_EQ(download.Fetch(), 0) << "a cancelled download stays cancelled";
}
