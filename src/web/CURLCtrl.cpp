#include "CURLCtrl.h"

#include "CCurlHandle.h"
#include "CScopedFetchLimits.h"
#include "CTagText.h"
#include "IUIServices.h"
#include "TextUtil.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>

namespace {
constexpr std::size_t kChunkBytes = 127;
constexpr const char* kUserAgent = "Tolvar2/2.0";
constexpr const char* kProtocols = "http,https";
constexpr long kMaxRedirects = 10;
// libcurl's speed check gives up below this rate over the stall time.
constexpr long kLowSpeedBytesPerSecond = 1;
constexpr int kPollMilliseconds = 100;

// The address as libcurl takes it: UTF-8, with non-ASCII bytes and spaces
// after the host percent-encoded the way browsers send them. The host is left
// as it is so that an international domain name is still looked up.
std::string AddressForLibcurl(std::string_view utf8) {
    const std::size_t schemeEnd = utf8.find("://");
    const std::size_t hostStart = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
    const std::size_t hostEnd = std::min(utf8.find_first_of("/?#", hostStart), utf8.size());
    std::string address(utf8.substr(0, hostEnd));
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (std::size_t i = hostEnd; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80 && byte != ' ') {
            address += utf8[i];
            continue;
        }
        address += '%';
        address += kHex[byte >> 4];
        address += kHex[byte & 0x0F];
    }
    return address;
}
} // namespace

// What one Fetch learns while libcurl runs: whether the final answer has
// begun and been announced, the bytes received but not yet read in chunks,
// when anything last arrived, and why it was given up. Its callbacks are the
// ones libcurl calls.
struct CURLCtrl::CTransfer {
    explicit CTransfer(CURLCtrl& owner)
        : owner(owner), lastArrival(std::chrono::steady_clock::now()) {}

    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user);
    static int OnTransferInfo(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    // libcurl's words for a failure; a callback of ours that gives up says
    // why in abortReason instead, since libcurl would only say it was told to.
    [[nodiscard]] std::string FailureText(CURLcode result) const;

    CURLCtrl& owner;
    CURL* handle = nullptr;
    // The final answer's headers are in: from here on the user sees the
    // download, also when it then fails.
    bool opened = false;
    // Its length was asked for and the first read announced.
    bool announced = false;
    std::string pending;
    std::size_t received = 0;
    int done = 0;
    std::chrono::steady_clock::time_point lastArrival;
    std::string abortReason;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // The conditional request's headers, kept while libcurl runs.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> requestHeaders{nullptr,
                                                                               &curl_slist_free_all};
};

namespace {
// Whether libcurl leaves the answer whose headers it just read for the one
// its Location names: it follows 3xx answers with a Location that says
// something.
bool WillBeFollowed(CURL* handle, long status) {
    if (status < 300 || status >= 400)
        return false;
    curl_header* location = nullptr;
    return curl_easy_header(handle, "Location", 0, CURLH_HEADER, -1, &location) == CURLHE_OK &&
           location->value[0] != '\0';
}

// A log line cannot be made to move the cursor or clear the terminal by an
// address taken from a page.
std::string Printable(std::string text) {
    for (char& byte : text) {
        if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F)
            byte = '?';
    }
    return text;
}
} // namespace

CURLCtrl::CURLCtrl(std::string url)
    : m_strURL(std::move(url)), m_limits(CScopedFetchLimits::Current()) {}

CURLCtrl::~CURLCtrl() = default;

int CURLCtrl::Fetch() {
    m_strTitle.clear();
    m_strText.clear();
    m_strPageText.clear();
    m_strLastError.clear();
    m_strRawBody.clear();
    m_nEncoding = TextEncoding::ShiftJis;
    m_nLength = -1;
    m_nStatus = 0;
    m_strETag.clear();
    m_strLastModified.clear();
    m_strRetryAfter.clear();

    if (m_bCancelled) {
        m_strLastError = "cancelled";
        return 0;
    }
    CTransfer transfer(*this);
    if (!OpenUrl(transfer))
        return 0;

    const auto result = static_cast<CURLcode>(Perform(transfer));
    if (m_bCancelled) {
        // Nothing of a cancelled download counts, and it is no failure.
        m_strText.clear();
        m_strPageText.clear();
        m_strRawBody.clear();
        m_strLastError = "cancelled";
        CloseUrl();
        return 0;
    }
    // A 3xx answer that libcurl did not follow after all is the final one.
    if (result == CURLE_OK)
        transfer.opened = true;
    // An answer without a body, or one that broke off before its body, is
    // announced only now: until a body arrives libcurl need not know the
    // length yet.
    if (transfer.opened && !transfer.announced)
        QueryLength(transfer);
    ReadAnswerHeaders(transfer);
    if (result != CURLE_OK) {
        // Half a page or half a feed would pass for the whole; the caller
        // reports the failure instead.
        m_strText.clear();
        m_strRawBody.clear();
        Fail(transfer.FailureText(result));
        CloseUrl();
        return 0;
    }
    ReadRest(transfer);

    // A reader of the raw bytes decodes them itself.
    if (!m_bKeepRawBody)
        m_nEncoding = DecodeDownloadedText(m_strText, &m_strPageText);
    ParseContent();
    m_strRawBody.clear();
    CloseUrl();
    return 1;
}

void CURLCtrl::ParseContent() {
    int position = 0;
    m_strTitle = CTagText(m_strText).FindElement("TITLE", position).GetText();
}

int CURLCtrl::Perform(CTransfer& transfer) {
    CURLM* multi = curl_multi_init();
    if (!multi)
        return CURLE_OUT_OF_MEMORY;
    if (curl_multi_add_handle(multi, transfer.handle) != CURLM_OK) {
        curl_multi_cleanup(multi);
        return CURLE_FAILED_INIT;
    }
    {
        const std::lock_guard lock(m_multiMutex);
        m_pRunningMulti = multi;
    }
    CURLcode result = CURLE_OK;
    int running = 1;
    // libcurl waits at most a tenth of a second at a time, and Cancel wakes
    // it at once, so a cancel is never kept waiting on a silent server.
    while (running && !m_bCancelled) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running && !m_bCancelled &&
            curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == transfer.handle)
            result = message->data.result;
    }
    {
        const std::lock_guard lock(m_multiMutex);
        m_pRunningMulti = nullptr;
    }
    curl_multi_remove_handle(multi, transfer.handle);
    curl_multi_cleanup(multi);
    return static_cast<int>(result);
}

void CURLCtrl::Cancel() {
    m_bCancelled = true;
    const std::lock_guard lock(m_multiMutex);
    if (m_pRunningMulti)
        curl_multi_wakeup(static_cast<CURLM*>(m_pRunningMulti));
}

// Prepares the transfer; 0 when libcurl cannot make a handle or refuses an
// option. Whether the address itself opens shows only once the transfer runs.
int CURLCtrl::OpenUrl(CTransfer& transfer) {
    m_pSession = std::make_unique<CCurlHandle>();
    if (!m_pSession->IsValid()) {
        CloseUrl();
        Fail("libcurl could not make a transfer handle");
        return 0;
    }
    CURL* handle = m_pSession->Get();
    transfer.handle = handle;
    const std::string address = AddressForLibcurl(m_strURL);
    const auto stallSeconds = std::max<long>(
        1,
        static_cast<long>(std::chrono::ceil<std::chrono::seconds>(m_limits.stallTimeout).count()));
    CURLcode result = CURLE_OK;
    // The first option refused is the one worth reporting.
    const auto keepFirstFailure = [&result](CURLcode code) {
        if (result == CURLE_OK)
            result = code;
    };
    keepFirstFailure(curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, transfer.errorBuffer));
    keepFirstFailure(curl_easy_setopt(handle, CURLOPT_URL, address.c_str()));
    keepFirstFailure(curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, kProtocols));
    keepFirstFailure(curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols));
    keepFirstFailure(curl_easy_setopt(handle, CURLOPT_DEFAULT_PROTOCOL, "http"));
    keepFirstFailure(curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L));
    keepFirstFailure(curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects));
    keepFirstFailure(curl_easy_setopt(handle, CURLOPT_USERAGENT, kUserAgent));
    // No signals for timeouts: the program has other threads (the GUI's).
    keepFirstFailure(curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L));
    keepFirstFailure(curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                                      static_cast<long>(m_limits.connectTimeout.count())));
    // libcurl's own speed check averages over several seconds, so it catches
    // a trickle; a silence is caught sooner by OnTransferInfo.
    keepFirstFailure(curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytesPerSecond));
    keepFirstFailure(curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, stallSeconds));
    // A trickle just above that rate is ended by the limit on the whole.
    keepFirstFailure(curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS,
                                      static_cast<long>(m_limits.transferTimeout.count())));
    keepFirstFailure(curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L));
    keepFirstFailure(
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &CTransfer::OnTransferInfo));
    keepFirstFailure(curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer));
    keepFirstFailure(curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE,
                                      static_cast<curl_off_t>(MaxBodyBytes())));
    // A proxy's answer to CONNECT is not the page's.
    keepFirstFailure(curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L));
    keepFirstFailure(curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &CTransfer::OnHeader));
    keepFirstFailure(curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer));
    keepFirstFailure(curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CTransfer::OnBody));
    keepFirstFailure(curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer));
    // Every encoding libcurl can decode; the callbacks see decoded bytes.
    keepFirstFailure(curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, ""));
    const auto addHeader = [&transfer](const std::string& line) {
        if (curl_slist* list = curl_slist_append(transfer.requestHeaders.get(), line.c_str())) {
            (void)transfer.requestHeaders.release();
            transfer.requestHeaders.reset(list);
        }
    };
    if (!m_strIfNoneMatch.empty())
        addHeader("If-None-Match: " + m_strIfNoneMatch);
    if (!m_strIfModifiedSince.empty())
        addHeader("If-Modified-Since: " + m_strIfModifiedSince);
    if (transfer.requestHeaders)
        keepFirstFailure(curl_easy_setopt(handle, CURLOPT_HTTPHEADER, transfer.requestHeaders.get()));
    if (result != CURLE_OK) {
        CloseUrl();
        Fail(transfer.FailureText(result));
        return 0;
    }
    return 1;
}

// Takes the length libcurl read from the final answer's headers (-1 when
// there was none or an int cannot hold it) and announces the download.
void CURLCtrl::QueryLength(CTransfer& transfer) {
    transfer.opened = true;
    transfer.announced = true;
    curl_off_t length = -1;
    const bool known = curl_easy_getinfo(transfer.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T,
                                         &length) == CURLE_OK &&
                       length >= 0 && length <= INT_MAX;
    m_nLength = known ? static_cast<int>(length) : -1;
    if (!m_bReportsProgress)
        return;
    UIServices().ReportProgress(0, m_nLength);
    // The first read of the body is announced at once, so the status bar
    // shows the download while the first bytes are on their way.
    UIServices().ReportProgress(0, m_nLength);
}

// Reads every whole chunk the received bytes hold; the rest waits for more.
// Chunks are cut at 127 bytes whatever sizes the network delivers, so the
// progress steps do not depend on how the answer was split up.
void CURLCtrl::ReadFullChunks(CTransfer& transfer) {
    std::size_t offset = 0;
    while (transfer.pending.size() - offset >= kChunkBytes) {
        ReadChunk(transfer, std::string_view(transfer.pending).substr(offset, kChunkBytes));
        offset += kChunkBytes;
    }
    transfer.pending.erase(0, offset);
}

// One read: a chunk is appended up to its first zero byte, and the next read
// is announced with the bytes so far.
void CURLCtrl::ReadChunk(CTransfer& transfer, std::string_view chunk) {
    transfer.done += static_cast<int>(chunk.size());
    if (m_bKeepRawBody)
        m_strRawBody.append(chunk);
    else
        m_strText.append(chunk.substr(0, chunk.find('\0')));
    if (m_bReportsProgress)
        UIServices().ReportProgress(transfer.done, m_nLength);
}

// The last, shorter chunk; the read after it finds the end of the body.
void CURLCtrl::ReadRest(CTransfer& transfer) {
    if (transfer.pending.empty())
        return;
    ReadChunk(transfer, transfer.pending);
    transfer.pending.clear();
}

void CURLCtrl::SetValidators(std::string etag, std::string lastModified) {
    // A value that would end the header line early is not sent at all.
    const auto safe = [](std::string value) {
        return value.find_first_of("\r\n") == std::string::npos ? value : std::string();
    };
    m_strIfNoneMatch = safe(std::move(etag));
    m_strIfModifiedSince = safe(std::move(lastModified));
}

// The final answer's status and the headers a polite client keeps.
void CURLCtrl::ReadAnswerHeaders(CTransfer& transfer) {
    long status = 0;
    if (curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK)
        m_nStatus = static_cast<int>(status);
    const auto header = [&transfer](const char* name) {
        curl_header* found = nullptr;
        return curl_easy_header(transfer.handle, name, 0, CURLH_HEADER, -1, &found) == CURLHE_OK
                   ? std::string(found->value)
                   : std::string();
    };
    m_strETag = header("ETag");
    m_strLastModified = header("Last-Modified");
    m_strRetryAfter = header("Retry-After");
}

void CURLCtrl::CloseUrl() {
    m_pSession.reset();
}

// The user is told of a failed download in the program's own words; the
// log keeps libcurl's, which say what went wrong.
void CURLCtrl::Fail(std::string text) {
    m_strLastError = std::move(text);
    const std::string line =
        Printable("tolvar2: download of " + m_strURL + " failed: " + m_strLastError);
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Progress counts are ints, so no limit goes beyond what they can count.
std::size_t CURLCtrl::MaxBodyBytes() const {
    return std::min<std::size_t>(m_limits.maxBodyBytes, INT_MAX);
}

std::string CURLCtrl::CTransfer::FailureText(CURLcode result) const {
    if (!abortReason.empty())
        return abortReason;
    if (errorBuffer[0] != '\0')
        return errorBuffer;
    return curl_easy_strerror(result);
}

std::size_t CURLCtrl::CTransfer::OnHeader(char* data, std::size_t size, std::size_t count,
                                          void* user) {
    auto& transfer = *static_cast<CTransfer*>(user);
    const std::size_t bytes = size * count;
    transfer.lastArrival = std::chrono::steady_clock::now();
    // libcurl ends every answer's headers with the blank line, and knows the
    // answer by then. Trailers after a chunked body change nothing.
    const std::string_view line(data, bytes);
    if (transfer.opened || (line != "\r\n" && line != "\n"))
        return bytes;
    long status = 0;
    curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
    // Interim answers and redirects that libcurl follows are not the page;
    // anything else is.
    const bool interim = status >= 100 && status < 200;
    if (!interim && !WillBeFollowed(transfer.handle, status))
        transfer.opened = true;
    return bytes;
}

std::size_t CURLCtrl::CTransfer::OnBody(char* data, std::size_t size, std::size_t count,
                                        void* user) {
    auto& transfer = *static_cast<CTransfer*>(user);
    const std::size_t bytes = size * count;
    transfer.lastArrival = std::chrono::steady_clock::now();
    transfer.received += bytes;
    if (transfer.received > transfer.owner.MaxBodyBytes()) {
        transfer.abortReason =
            "the answer is larger than " + std::to_string(transfer.owner.MaxBodyBytes()) + " bytes";
        // Returning less than was handed over makes libcurl give up.
        return 0;
    }
    // Only the final answer's body gets here (libcurl drops the bodies of the
    // redirects it follows), and its headers, length included, are in.
    if (!transfer.announced)
        transfer.owner.QueryLength(transfer);
    transfer.pending.append(data, bytes);
    transfer.owner.ReadFullChunks(transfer);
    return bytes;
}

// Called by libcurl about once a second even while nothing arrives; a
// non-zero answer makes it give up.
int CURLCtrl::CTransfer::OnTransferInfo(void* user, curl_off_t, curl_off_t, curl_off_t,
                                        curl_off_t) {
    auto& transfer = *static_cast<CTransfer*>(user);
    if (transfer.owner.m_bCancelled)
        return 1;
    const auto limit = transfer.owner.m_limits.stallTimeout;
    if (std::chrono::steady_clock::now() - transfer.lastArrival <= limit)
        return 0;
    transfer.abortReason = "nothing arrived for " + std::to_string(limit.count()) + " ms";
    return 1;
}
