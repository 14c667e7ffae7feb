#pragma once

#include "TextEncoding.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class CCurlHandle;

// How long a download may wait and how much it may take. Only tests change
// these; the program uses the defaults.
struct CFetchLimits {
    // A server that sends a few bytes a second passes every stall check yet
    // would hold its download for hours; none of ours takes longer than
    // this. A body as large as the limit below still fits at about 3 Mbit/s,
    // a page or feed of a few hundred kilobytes at 20 kbit/s.
    static constexpr std::chrono::minutes kTransferTimeout{3};

    std::chrono::milliseconds connectTimeout{20'000};
    // The download is given up when nothing arrives for this long, while
    // waiting for the answer as well as within the body, and when less than a
    // byte a second trickles in over about this long.
    std::chrono::milliseconds stallTimeout{30'000};
    // The whole download, redirects included, from the first connection to
    // the last byte of the final answer, is given up when it takes longer.
    std::chrono::milliseconds transferTimeout{kTransferTimeout};
    // A body larger than this is refused rather than exhausting memory.
    std::size_t maxBodyBytes = 64 * 1024 * 1024;
};

// One download: fetches one address with a plain GET on the calling thread,
// reporting progress through the UI services before every 127-byte chunk,
// decodes the text into UTF-8 and takes the page title from it. Made for one
// address and one Fetch. The feed downloader derives from it and adds its own
// reading of the text in ParseContent.
//
// Only http and https are fetched, also when the server redirects; the
// proxy settings of the environment apply. The HTTP status is not looked at:
// an error page is downloaded like any other. Compressed answers (gzip,
// deflate, and whatever else libcurl decodes) are accepted; the body limit
// counts the decoded bytes.
//
// A download given the validators of an earlier answer asks conditionally;
// a 304 answer is then a success with no text (IsNotModified).
class CURLCtrl {
public:
    // `url` is internal (UTF-8) text.
    explicit CURLCtrl(std::string url);
    virtual ~CURLCtrl();
    CURLCtrl(const CURLCtrl&) = delete;
    CURLCtrl& operator=(const CURLCtrl&) = delete;

    // Downloads the address. 1 when the whole answer arrived; 0 when the
    // address could not be opened (malformed or not http/https, no
    // connection, TLS failure, no answer in time), in which case no progress
    // was reported, and 0 when the answer broke off (connection lost, stalled,
    // larger than the limit, slower than the whole download may take), in
    // which case text and title are left empty.
    // A failure also leaves its reason in LastErrorText and writes one line
    // naming the address and the reason to stderr.
    [[nodiscard]] int Fetch();

    // Why the last Fetch failed, in libcurl's words (English, ASCII) or,
    // where the download was given up here, in ours; empty after a success.
    // For the log, not for the user.
    [[nodiscard]] const std::string& LastErrorText() const { return m_strLastError; }

    // The downloaded text in UTF-8 with its tags upper-cased, as the
    // markup scanner reads it.
    [[nodiscard]] std::string GetText() const { return m_strText; }
    // The same text with the case the page wrote it in; an offset into one is
    // the same place in the other. For addresses taken from the page.
    [[nodiscard]] std::string GetPageText() const { return m_strPageText; }
    // The content of the first TITLE element, empty when there is none.
    [[nodiscard]] std::string GetTitle() const { return m_strTitle; }
    // The Content-Length of the answer, -1 when it gave none.
    [[nodiscard]] int GetLength() const { return m_nLength; }
    // The encoding the text arrived in.
    [[nodiscard]] TextEncoding GetEncoding() const { return m_nEncoding; }
    [[nodiscard]] const std::string& GetURL() const { return m_strURL; }

    // Replaces the limits the download was made with (the program's own, or
    // those of a CScopedFetchLimits alive then).
    void SetLimits(const CFetchLimits& limits) { m_limits = limits; }
    // Whether Fetch reports its progress through the UI services (it does
    // unless told otherwise); downloads that run side by side do not, since
    // one status bar cannot show several at once.
    void SetReportsProgress(bool reports) { m_bReportsProgress = reports; }

    // Ends a Fetch running on another thread as soon as libcurl can be woken
    // (at once while it waits), and keeps the next Fetch from starting. The
    // cancelled Fetch answers 0 without logging a failure: the user asked
    // for it. Safe to call from any thread.
    void Cancel();
    [[nodiscard]] bool IsCancelled() const { return m_bCancelled.load(); }

    // Sent as If-None-Match and If-Modified-Since with the next Fetch; an
    // empty value sends no header.
    void SetValidators(std::string etag, std::string lastModified);
    // Of the final answer of the last Fetch: its status (0 when none came),
    // and its ETag, Last-Modified and Retry-After headers (empty when absent).
    [[nodiscard]] int GetStatus() const { return m_nStatus; }
    [[nodiscard]] bool IsNotModified() const { return m_nStatus == 304; }
    [[nodiscard]] const std::string& GetETag() const { return m_strETag; }
    [[nodiscard]] const std::string& GetLastModified() const { return m_strLastModified; }
    [[nodiscard]] const std::string& GetRetryAfter() const { return m_strRetryAfter; }

protected:
    // Runs once after the text has been received and converted; takes the
    // title. Derived downloaders call this first and then read more.
    virtual void ParseContent();

    // Has the next Fetch keep the body exactly as it arrived, zero bytes and
    // all (GetText stops each chunk at its first zero byte, which UTF-16
    // text is full of), instead of the text: GetText, GetPageText and
    // GetTitle stay empty. For readers that decode the bytes themselves.
    void KeepRawBody() { m_bKeepRawBody = true; }
    // The body as it arrived, while ParseContent runs; empty when
    // KeepRawBody was not called. Taking it leaves it empty.
    [[nodiscard]] std::string TakeRawBody() { return std::move(m_strRawBody); }

private:
    struct CTransfer;

    [[nodiscard]] int OpenUrl(CTransfer& transfer);
    void QueryLength(CTransfer& transfer);
    void ReadFullChunks(CTransfer& transfer);
    void ReadChunk(CTransfer& transfer, std::string_view chunk);
    void ReadRest(CTransfer& transfer);
    void ReadAnswerHeaders(CTransfer& transfer);
    // Runs the prepared transfer until it ends or is cancelled; libcurl's
    // result code.
    [[nodiscard]] int Perform(CTransfer& transfer);
    void CloseUrl();
    void Fail(std::string text);
    [[nodiscard]] std::size_t MaxBodyBytes() const;

    std::string m_strTitle;
    std::string m_strText;
    std::unique_ptr<CCurlHandle> m_pSession; // only during Fetch
    TextEncoding m_nEncoding = TextEncoding::ShiftJis;
    int m_nLength = -1;
    const std::string m_strURL;
    std::string m_strPageText;
    std::string m_strLastError;
    CFetchLimits m_limits;
    std::atomic<bool> m_bCancelled{false};
    // The running transfer's multi handle, for Cancel to wake; guarded.
    std::mutex m_multiMutex;
    void* m_pRunningMulti = nullptr;
    std::string m_strIfNoneMatch;
    std::string m_strIfModifiedSince;
    int m_nStatus = 0;
    std::string m_strETag;
    std::string m_strLastModified;
    std::string m_strRetryAfter;
    std::string m_strRawBody;
    bool m_bKeepRawBody = false;
    bool m_bReportsProgress = true;
};
