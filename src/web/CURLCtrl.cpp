#include "CURLCtrl.h"

#include "CCurlHandle.h"
#include "CTagText.h"
#include "IUIServices.h"
#include "TextUtil.h"

#include <algorithm>
#include <climits>
#include <strings.h>

namespace {
constexpr std::size_t kChunkBytes = 127;
constexpr const char* kUserAgent = "Tolvar2/2.0";
constexpr const char* kProtocols = "http,https";
constexpr long kMaxRedirects = 10;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           ::strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// A Content-Length value as an int; -1 when it is not a plain number that
// fits.
int ParseLength(std::string_view value) {
    value = Trimmed(value);
    if (value.empty())
        return -1;
    long long length = 0;
    for (const char digit : value) {
        if (digit < '0' || digit > '9')
            return -1;
        length = length * 10 + (digit - '0');
        if (length > INT_MAX)
            return -1;
    }
    return static_cast<int>(length);
}

// The status code of a status line ("HTTP/1.1 200 OK", "HTTP/2 404").
int ParseStatus(std::string_view line) {
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos)
        return 0;
    int status = 0;
    for (std::size_t i = space + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
        status = status * 10 + (line[i] - '0');
    return status;
}

// The address as libcurl takes it: UTF-8, with non-ASCII bytes and spaces
// after the host percent-encoded the way browsers send them. The host is left
// as it is so that an international domain name is still looked up.
std::string AddressForLibcurl(std::string_view cp932) {
    const std::string utf8 = Cp932ToUtf8(cp932);
    const std::size_t schemeEnd = utf8.find("://");
    const std::size_t hostStart = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
    const std::size_t hostEnd = std::min(utf8.find_first_of("/?#", hostStart), utf8.size());
    std::string address = utf8.substr(0, hostEnd);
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

// What one Fetch learns while libcurl runs: the headers of the answer being
// received (a redirect is followed by another answer), whether the final
// answer has begun, the bytes received but not yet read in chunks, and when
// anything last arrived. Its callbacks are the ones libcurl calls.
struct CURLCtrl::CTransfer {
    explicit CTransfer(CURLCtrl& owner)
        : owner(owner), lastArrival(std::chrono::steady_clock::now()) {}

    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user);
    static int OnTransferInfo(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    CURLCtrl& owner;
    int status = 0;
    bool hasLocation = false;
    int length = -1;
    bool opened = false;
    std::string pending;
    std::size_t received = 0;
    int done = 0;
    std::chrono::steady_clock::time_point lastArrival;
};

CURLCtrl::CURLCtrl(std::string url) : m_strURL(std::move(url)) {}

CURLCtrl::~CURLCtrl() = default;

int CURLCtrl::Fetch() {
    m_strTitle.clear();
    m_strText.clear();
    m_strPageText.clear();
    m_nEncoding = TextEncoding::ShiftJis;
    m_nLength = -1;

    CTransfer transfer(*this);
    if (!OpenUrl(transfer))
        return 0;

    const CURLcode result = curl_easy_perform(m_pSession->Get());
    // A 3xx answer that libcurl did not follow after all is the final one.
    if (result == CURLE_OK && !transfer.opened) {
        transfer.opened = true;
        QueryLength(transfer.length);
        ReadFullChunks(transfer);
    }
    if (!transfer.opened) {
        CloseUrl();
        return 0;
    }
    if (result != CURLE_OK) {
        // Half a page or half a feed would pass for the whole; the caller
        // reports the failure instead.
        m_strText.clear();
        CloseUrl();
        return 0;
    }
    ReadRest(transfer);

    m_nEncoding = DecodeDownloadedText(m_strText, &m_strPageText);
    ParseContent();
    CloseUrl();
    return 1;
}

void CURLCtrl::ParseContent() {
    int position = 0;
    m_strTitle = CTagText(m_strText).FindElement("TITLE", position).GetText();
}

// Prepares the transfer; 0 when libcurl cannot make a handle or refuses an
// option. Whether the address itself opens shows only once the transfer runs.
int CURLCtrl::OpenUrl(CTransfer& transfer) {
    m_pSession = std::make_unique<CCurlHandle>();
    if (!m_pSession->IsValid()) {
        CloseUrl();
        return 0;
    }
    CURL* handle = m_pSession->Get();
    const std::string address = AddressForLibcurl(m_strURL);
    const auto stallSeconds = std::max<long>(
        1,
        static_cast<long>(std::chrono::ceil<std::chrono::seconds>(m_limits.stallTimeout).count()));
    const bool configured =
        curl_easy_setopt(handle, CURLOPT_URL, address.c_str()) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, kProtocols) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_DEFAULT_PROTOCOL, "http") == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_USERAGENT, kUserAgent) == CURLE_OK &&
        // No signals for timeouts: the program has other threads (the GUI's).
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(m_limits.connectTimeout.count())) == CURLE_OK &&
        // libcurl's own speed check averages over several seconds, so it
        // catches a trickle; a silence is caught sooner by OnTransferInfo.
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, stallSeconds) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &CTransfer::OnTransferInfo) ==
            CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(MaxBodyBytes())) == CURLE_OK &&
        // A proxy's answer to CONNECT is not the page's.
        curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &CTransfer::OnHeader) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CTransfer::OnBody) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
    if (!configured) {
        CloseUrl();
        return 0;
    }
    return 1;
}

void CURLCtrl::QueryLength(int length) {
    m_nLength = length;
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
    m_strText.append(chunk.substr(0, chunk.find('\0')));
    UIServices().ReportProgress(transfer.done, m_nLength);
}

// The last, shorter chunk; the read after it finds the end of the body.
void CURLCtrl::ReadRest(CTransfer& transfer) {
    if (transfer.pending.empty())
        return;
    ReadChunk(transfer, transfer.pending);
    transfer.pending.clear();
}

void CURLCtrl::CloseUrl() {
    m_pSession.reset();
}

// Progress counts are ints, so no limit goes beyond what they can count.
std::size_t CURLCtrl::MaxBodyBytes() const {
    return std::min<std::size_t>(m_limits.maxBodyBytes, INT_MAX);
}

std::size_t CURLCtrl::CTransfer::OnHeader(char* data, std::size_t size, std::size_t count,
                                          void* user) {
    auto& transfer = *static_cast<CTransfer*>(user);
    const std::size_t bytes = size * count;
    transfer.lastArrival = std::chrono::steady_clock::now();
    // Trailers after a chunked body change nothing.
    if (transfer.opened)
        return bytes;
    const std::string_view line = Trimmed(std::string_view(data, bytes));
    if (StartsWithNoCase(line, "HTTP/")) {
        transfer.status = ParseStatus(line);
        transfer.hasLocation = false;
        transfer.length = -1;
        transfer.pending.clear();
        transfer.received = 0;
        return bytes;
    }
    if (StartsWithNoCase(line, "Content-Length:")) {
        transfer.length = ParseLength(line.substr(15));
        return bytes;
    }
    if (StartsWithNoCase(line, "Location:")) {
        transfer.hasLocation = !Trimmed(line.substr(9)).empty();
        return bytes;
    }
    if (!line.empty())
        return bytes;

    // The end of one answer's headers. Interim answers and redirects that
    // libcurl follows are not the page; anything else is.
    const bool interim = transfer.status >= 100 && transfer.status < 200;
    const bool redirect = transfer.status >= 300 && transfer.status < 400 && transfer.hasLocation;
    if (interim || redirect)
        return bytes;
    transfer.opened = true;
    transfer.owner.QueryLength(transfer.length);
    return bytes;
}

std::size_t CURLCtrl::CTransfer::OnBody(char* data, std::size_t size, std::size_t count,
                                        void* user) {
    auto& transfer = *static_cast<CTransfer*>(user);
    const std::size_t bytes = size * count;
    transfer.lastArrival = std::chrono::steady_clock::now();
    transfer.received += bytes;
    // Returning less than was handed over makes libcurl give up.
    if (transfer.received > transfer.owner.MaxBodyBytes())
        return 0;
    transfer.pending.append(data, bytes);
    if (transfer.opened)
        transfer.owner.ReadFullChunks(transfer);
    return bytes;
}

// Called by libcurl about once a second even while nothing arrives; a
// non-zero answer makes it give up.
int CURLCtrl::CTransfer::OnTransferInfo(void* user, curl_off_t, curl_off_t, curl_off_t,
                                        curl_off_t) {
    const auto& transfer = *static_cast<const CTransfer*>(user);
    const auto silence = std::chrono::steady_clock::now() - transfer.lastArrival;
    return silence > transfer.owner.m_limits.stallTimeout ? 1 : 0;
}
