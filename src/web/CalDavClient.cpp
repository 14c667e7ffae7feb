/*
 * Finds task calendars on a CalDAV server and lists, syncs, reads and writes their objects over
 * libcurl, parsing the XML answers with libxml2. Queries build an XML body and pass through
 * AskMultistatus, while writes and deletes go through SendForSuccess; both end in Send, which
 * checks the address, performs one blocking transfer and collects body, status and entity tag. The
 * parsed responses hold pointers into the XML document, so both travel together in a CMultistatus.
 * Failures come back as an empty result with the reason in m_failure, which the next request
 * overwrites. List and ChangesSince expect the collection address in the form Discover returns,
 * ending with a slash.
 */
#include "CalDavClient.h"

#include "CCurlHandle.h"
#include "TextUtil.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <memory>

namespace {
constexpr const char* kDav = "DAV:";
constexpr const char* kCalDav = "urn:ietf:params:xml:ns:caldav";

// ---------------------------------------------------------------- addresses

struct CUrlParts {
    std::string scheme;
    std::string host;
    std::string path;
    std::string password;
};

// With no flags set libcurl guesses no scheme, so a bare host and path does not parse and gives
// nullopt. The parts come back still percent-encoded, which lets Fetch put the path into a request
// unchanged.
std::optional<CUrlParts> SplitUrl(const std::string& url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    CUrlParts parts;
    // A part the address lacks makes curl_url_get fail, and the field then stays empty. The text
    // is allocated by libcurl and has to go back through curl_free.
    const auto part = [&](CURLUPart which, std::string& out) {
        char* text = nullptr;
        if (curl_url_get(handle.get(), which, &text, 0) == CURLUE_OK && text) {
            out = text;
            curl_free(text);
        }
    };
    part(CURLUPART_SCHEME, parts.scheme);
    part(CURLUPART_HOST, parts.host);
    part(CURLUPART_PATH, parts.path);
    part(CURLUPART_PASSWORD, parts.password);
    return parts;
}

// `href` (a path, or an address) read against the address it came from.
std::string Resolve(const std::string& base, const std::string& href) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    // Setting an address on a handle that already holds one resolves it against the first. With a
    // base path of /cal/work/, "1.ics" becomes /cal/work/1.ics, "/home/" keeps only scheme and
    // host, and a full address replaces the base entirely. When either step fails the href is
    // returned as it came.
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK ||
        curl_url_set(handle.get(), CURLUPART_URL, href.c_str(), 0) != CURLUE_OK)
        return href;
    char* text = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_URL, &text, 0) != CURLUE_OK || !text)
        return href;
    std::string resolved = text;
    curl_free(text);
    return resolved;
}

// Decides whether RefusalOf lets plain http through. Both spellings of the IPv6 address are
// compared because the URL parser reports such hosts in brackets.
bool IsLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "[::1]" || host == "::1")
        return true;
    // 127.0.0.0/8, written as four numbers.
    if (host.rfind("127.", 0) != 0)
        return false;
    int dots = 0;
    for (char c : host) {
        if (c == '.')
            ++dots;
        else if (c < '0' || c > '9')
            return false;
    }
    return dots == 3;
}

// ---------------------------------------------------------------- multistatus

struct CXmlDocument {
    // Text that does not parse leaves the document null, which ReadMultistatus turns into nullopt.
    // The cast to int cannot overflow for an answer, because OnBody caps the body at 64 MiB.
    explicit CXmlDocument(const std::string& text)
        // No entities, no network, no huge nodes: the server is not trusted.
        : document(xmlReadMemory(text.data(), static_cast<int>(text.size()), "answer.xml", nullptr,
                                 XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR)) {}
    ~CXmlDocument() {
        if (document)
            xmlFreeDoc(document);
    }
    // The object owns the parsed tree; a copy would free it a second time.
    CXmlDocument(const CXmlDocument&) = delete;
    CXmlDocument& operator=(const CXmlDocument&) = delete;
    xmlDocPtr document;
};

// Compares the namespace address rather than the prefix, so a server may write D:response,
// d:response or a default namespace. Null, text and comment nodes are simply no match, which lets
// callers pass whatever a lookup gave them.
bool Is(const xmlNode* node, const char* ns, const char* name) {
    return node && node->type == XML_ELEMENT_NODE && node->ns && node->ns->href &&
           std::strcmp(reinterpret_cast<const char*>(node->ns->href), ns) == 0 &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Looks at direct children only. That keeps the status of a response apart from the status inside
// its propstat elements. A null parent gives null, so lookups can be chained without a check at
// every step.
const xmlNode* Child(const xmlNode* node, const char* ns, const char* name) {
    for (const xmlNode* child = node ? node->children : nullptr; child; child = child->next) {
        if (Is(child, ns, name))
            return child;
    }
    return nullptr;
}

// A missing node and an empty one both give an empty string. The content is a copy made by
// libxml2, released here once it has been moved into a string.
std::string TextOf(const xmlNode* node) {
    if (!node)
        return {};
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

// "HTTP/1.1 200 OK" -> 200.
long StatusOf(const std::string& line) {
    const std::size_t space = line.find(' ');
    if (space == std::string::npos)
        return 0;
    // Parsing starts after the first space and ends at the first character that is no digit: in
    // the line above the space is at index 8, so strtol reads "200 OK" and stops after 200. An
    // empty line, as for an absent status element, has already given 0.
    return std::strtol(line.c_str() + space + 1, nullptr, 10);
}

// One response of a multistatus: its address, the properties found (with a
// 2xx propstat) and the response's own status, when it has one.
struct CResponse {
    std::string href;
    long status = 0;
    // Borrowed pointers into the XML document, valid only as long as the CXmlDocument they were
    // read from.
    std::vector<const xmlNode*> props; // prop elements that succeeded
    // A server may spread the properties over several propstat elements, so each successful prop
    // is searched and the first match wins.
    [[nodiscard]] const xmlNode* Prop(const char* ns, const char* name) const {
        for (const xmlNode* prop : props) {
            if (const xmlNode* found = Child(prop, ns, name))
                return found;
        }
        return nullptr;
    }
};

// Returns nullopt when the text did not parse or its root is something other than a multistatus.
// An empty multistatus is a valid answer and gives an empty vector.
std::optional<std::vector<CResponse>> ReadMultistatus(const CXmlDocument& xml) {
    const xmlNode* root = xml.document ? xmlDocGetRootElement(xml.document) : nullptr;
    if (!Is(root, kDav, "multistatus"))
        return std::nullopt;
    std::vector<CResponse> responses;
    for (const xmlNode* node = root->children; node; node = node->next) {
        if (!Is(node, kDav, "response"))
            continue;
        CResponse response;
        response.href = TextOf(Child(node, kDav, "href"));
        response.status = StatusOf(TextOf(Child(node, kDav, "status")));
        for (const xmlNode* propstat = node->children; propstat; propstat = propstat->next) {
            if (!Is(propstat, kDav, "propstat"))
                continue;
            const long status = StatusOf(TextOf(Child(propstat, kDav, "status")));
            // A server lists the properties it does not have in a propstat of their own, usually
            // with 404. Skipping those makes Prop return null for them, so an empty element from
            // such a group is not mistaken for a value.
            if (status >= 200 && status < 300) {
                if (const xmlNode* prop = Child(propstat, kDav, "prop"))
                    response.props.push_back(prop);
            }
        }
        responses.push_back(std::move(response));
    }
    return responses;
}

// The type is an element inside resourcetype, not text, so its mere presence decides. Without a
// resourcetype the answer is false.
bool IsCollection(const CResponse& response, const char* ns, const char* type) {
    return Child(response.Prop(kDav, "resourcetype"), ns, type) != nullptr;
}

// A calendar that takes tasks: no component set means every component.
bool TakesTasks(const CResponse& response) {
    if (!IsCollection(response, kCalDav, "calendar"))
        return false;
    const xmlNode* set = response.Prop(kCalDav, "supported-calendar-component-set");
    if (!set || !set->children)
        return true;
    for (const xmlNode* comp = set->children; comp; comp = comp->next) {
        if (!Is(comp, kCalDav, "comp"))
            continue;
        // xmlGetProp returns a copy that must be freed, so the comparison is finished and kept in
        // a bool before the release.
        xmlChar* name = xmlGetProp(comp, reinterpret_cast<const xmlChar*>("name"));
        const bool todo = name && xmlStrcasecmp(name, reinterpret_cast<const xmlChar*>("VTODO")) == 0;
        xmlFree(name);
        if (todo)
            return true;
    }
    return false;
}

// Gives collection addresses one spelling, so that they compare equal whether or not the server
// wrote the final slash. An address already ending in one is left alone.
std::string WithSlash(std::string url) {
    if (url.empty() || url.back() != '/')
        url += '/';
    return url;
}

// ---------------------------------------------------------------- transfers

struct CTransfer {
    std::string body;
    std::string etag;
    bool tooLarge = false;
    const std::atomic<bool>* cancel = nullptr;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<CTransfer*>(user);
    const size_t bytes = size * count;
    // Checked before appending, so the body never grows beyond the limit; one of exactly 67108864
    // bytes is still accepted. Returning fewer bytes than were offered makes libcurl end the
    // transfer with a write error, and the flag lets Send tell this case from a broken connection.
    if (transfer.body.size() + bytes > CCalDavClient::kMaxAnswer) {
        transfer.tooLarge = true;
        return 0;
    }
    transfer.body.append(data, bytes);
    return bytes;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<CTransfer*>(user);
    const size_t bytes = size * count;
    // libcurl hands over one header line at a time without a terminating zero, so it is copied by
    // length.
    std::string line(data, bytes);
    // A new answer (a redirect followed) starts its headers afresh.
    if (line.rfind("HTTP/", 0) == 0)
        transfer.etag.clear();
    // Header names ignore case, hence the caseless comparison. From a value of space, "abc" in
    // quotes, CR, LF, the first kept index is 1 and the last is 5, so five characters remain. The
    // quotes belong to the entity tag and must stay, because Update and Delete send it back
    // verbatim.
    if (line.size() > 5 && strncasecmp(line.c_str(), "etag:", 5) == 0) {
        std::string value = line.substr(5);
        const auto first = value.find_first_not_of(" \t");
        const auto last = value.find_last_not_of(" \t\r\n");
        transfer.etag = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
    }
    return bytes;
}

// libcurl calls this repeatedly during a transfer. A nonzero result aborts it with
// CURLE_ABORTED_BY_CALLBACK, which Send reports as cancelled. Without a flag set the transfer
// always goes on.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto& transfer = *static_cast<const CTransfer*>(user);
    return transfer.cancel && transfer.cancel->load() ? 1 : 0;
}
} // namespace

CCalDavClient::CCalDavClient(std::string user, std::string password)
    : m_user(std::move(user)), m_password(std::move(password)) {}

CCalDavClient::~CCalDavClient() {
    // The password goes with the client, not with the freed memory.
    std::fill(m_password.begin(), m_password.end(), '\0');
}

// The password check comes before the scheme check, so even an https address is refused when it
// carries one.
std::optional<CDavFailure> CCalDavClient::RefusalOf(const std::string& url) {
    const std::optional<CUrlParts> parts = SplitUrl(url);
    if (!parts)
        return CDavFailure{CDavFailure::Kind::refused, 0, "not an address"};
    // A password written into the address would be kept and shown with it.
    if (!parts->password.empty())
        return CDavFailure{CDavFailure::Kind::refused, 0, "an address holding a password"};
    if (parts->scheme == "https")
        return std::nullopt;
    if (parts->scheme == "http" && IsLoopbackHost(parts->host))
        return std::nullopt;
    if (parts->scheme == "http")
        return CDavFailure{CDavFailure::Kind::refused, 0,
                           "plain http would send the password in the clear: " + parts->host};
    return CDavFailure{CDavFailure::Kind::refused, 0, "not an http or https address"};
}

// Always returns false, so that a caller can record a failure and return in one statement.
bool CCalDavClient::Fail(CDavFailure::Kind kind, long status, std::string detail) {
    m_failure = {kind, status, std::move(detail)};
    return false;
}

// Sorts out the two statuses a caller has to react to differently: 401 calls for other
// credentials, and 412 means an If-Match or If-None-Match condition did not hold. Everything else
// becomes a server failure that keeps its number.
bool CCalDavClient::FailFor(const CAnswer& answer) {
    const long status = answer.status;
    if (status == 401)
        return Fail(CDavFailure::Kind::unauthorized, status, "the server did not accept the login");
    if (status == 412)
        return Fail(CDavFailure::Kind::precondition, status, "changed on the server meanwhile");
    return Fail(CDavFailure::Kind::server, status, "the server answered " + std::to_string(status));
}

// Returns an answer for any HTTP status, including 404 or 500; nullopt means only that the address
// was refused or no complete answer arrived. Judging the status is left to the callers.
std::optional<CCalDavClient::CAnswer> CCalDavClient::Send(const char* method,
                                                          const std::string& url,
                                                          const std::string& body,
                                                          const std::vector<std::string>& headers) {
    if (std::optional<CDavFailure> refusal = RefusalOf(url)) {
        m_failure = *refusal;
        return std::nullopt;
    }
    CCurlHandle handle;
    if (!handle.IsValid()) {
        Fail(CDavFailure::Kind::transport, 0, "libcurl could not make a handle");
        return std::nullopt;
    }
    CURL* curl = handle.Get();
    CTransfer transfer;
    transfer.cancel = m_pCancel;
    curl_slist* list = nullptr;
    for (const std::string& header : headers)
        list = curl_slist_append(list, header.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Replaces only the method word of the request. The body, if there is one, still travels
    // through the POST options below.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect never takes the password to plain http elsewhere.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(curl, CURLOPT_USERNAME, m_user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, m_password.c_str());
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its timeouts, which would be unsafe in a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, m_nTimeout);
    // Connecting gets at most 15 seconds of the total: with the default of 60000 ms the limit is
    // 15000, with a timeout of 5000 ms it is 5000.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(m_nTimeout, 15000L));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    // Progress reporting is off by default in libcurl, and OnProgress would not be called without
    // this.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    if (!body.empty()) {
        // libcurl keeps the pointer and makes no copy, so the body must stay unchanged until the
        // transfer is over. The explicit size keeps it from measuring the data with strlen.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    // Counted before the outcome is known: a transfer that fails counts as a request, a refused
    // address does not.
    ++m_nRequests;
    const CURLcode result = curl_easy_perform(curl);
    // The handle uses the header list during the transfer, so it can be freed only now, and before
    // the early return below.
    curl_slist_free_all(list);
    if (result != CURLE_OK) {
        if (result == CURLE_ABORTED_BY_CALLBACK)
            Fail(CDavFailure::Kind::cancelled, 0, "cancelled");
        else if (transfer.tooLarge)
            Fail(CDavFailure::Kind::malformed, 0, "the answer is too large");
        else
            Fail(CDavFailure::Kind::transport, 0, curl_easy_strerror(result));
        return std::nullopt;
    }
    CAnswer answer;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    answer.body = std::move(transfer.body);
    answer.etag = std::move(transfer.etag);
    // Clears the reason of an earlier failure. Callers that reject the status must therefore
    // record their failure after Send has returned.
    m_failure = {};
    return answer;
}

// Lives on the heap and is handed around by pointer, so the document stays put while the responses
// point into it. Keep the two together: responses taken out alone would dangle once this object is
// gone.
struct CCalDavClient::CMultistatus {
    explicit CMultistatus(const std::string& text) : xml(text) {}
    CXmlDocument xml;
    std::vector<CResponse> responses;
};

std::unique_ptr<CCalDavClient::CMultistatus>
CCalDavClient::AskMultistatus(const char* method, const std::string& url, const std::string& body,
                              const char* depth,
                              const std::function<bool(const CAnswer&)>& failure) {
    std::optional<CAnswer> answer =
        Send(method, url, body,
             {std::string("Depth: ") + depth, "Content-Type: application/xml; charset=utf-8"});
    if (!answer)
        return nullptr;
    // Only 207 carries a multistatus, so even a 200 ends as a failure here. The caller's function
    // gets the first say on what the status means; if there is none, or it returns false, FailFor
    // classifies it.
    if (answer->status != 207) {
        if (!failure || !failure(*answer))
            FailFor(*answer);
        return nullptr;
    }
    auto read = std::make_unique<CMultistatus>(answer->body);
    std::optional<std::vector<CResponse>> responses = ReadMultistatus(read->xml);
    if (!responses) {
        Fail(CDavFailure::Kind::malformed, 207, "the answer is not a WebDAV multistatus");
        return nullptr;
    }
    read->responses = std::move(*responses);
    return read;
}

std::optional<std::vector<CCalendarCollection>> CCalDavClient::Discover(const std::string& url) {
    static const std::string kProps =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<D:propfind xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\"><D:prop>"
        "<D:resourcetype/><D:displayname/><D:sync-token/><D:current-user-principal/>"
        "<C:calendar-home-set/><C:supported-calendar-component-set/>"
        "</D:prop></D:propfind>";
    // At this step 404 and 405 mean that the address is no calendar place, and the user is told
    // so; other statuses keep their general meaning, such as unauthorized for 401.
    const auto propfind = [&](const std::string& at, const char* depth) {
        return AskMultistatus("PROPFIND", at, kProps, depth, [&](const CAnswer& answer) {
            if (answer.status != 404 && answer.status != 405)
                return false;
            Fail(CDavFailure::Kind::notCalendar, answer.status, "no calendar at " + at);
            return true;
        });
    };
    const auto calendarsIn = [&](const std::string& at, const std::vector<CResponse>& responses) {
        std::vector<CCalendarCollection> calendars;
        for (const CResponse& response : responses) {
            if (!TakesTasks(response))
                continue;
            // The href is usually a bare path, so it is made absolute against the address asked.
            // The slash added here is what List and ChangesSince rely on to recognise the
            // collection's own entry.
            calendars.push_back({WithSlash(Resolve(at, response.href)),
                                 TextOf(response.Prop(kDav, "displayname")),
                                 TextOf(response.Prop(kDav, "sync-token"))});
        }
        return calendars;
    };

    // The address itself.
    const std::unique_ptr<CMultistatus> first = propfind(url, "0");
    if (!first)
        return std::nullopt;
    const std::vector<CResponse>* here = &first->responses;
    if (std::vector<CCalendarCollection> calendars = calendarsIn(url, *here); !calendars.empty())
        return calendars;
    // A calendar the user named that takes no tasks is not swapped for
    // another one beside it.
    for (const CResponse& response : *here) {
        if (IsCollection(response, kCalDav, "calendar")) {
            Fail(CDavFailure::Kind::notCalendar, 0, "the calendar at " + url + " takes no tasks");
            return std::nullopt;
        }
    }

    // Its calendar home, or the home of the principal it names.
    std::string home;
    std::string principal;
    for (const CResponse& response : *here) {
        if (const xmlNode* set = response.Prop(kCalDav, "calendar-home-set"))
            home = TextOf(Child(set, kDav, "href"));
        if (const xmlNode* user = response.Prop(kDav, "current-user-principal"))
            principal = TextOf(Child(user, kDav, "href"));
    }
    // A relative home must be resolved against the address whose answer named it: the given one,
    // or the principal's when a second request was needed.
    std::string homeBase = url;
    // The principal is asked only when the first answer named no home, which saves a request on
    // servers that give both at once.
    if (home.empty() && !principal.empty()) {
        const std::string principalUrl = Resolve(url, principal);
        const std::unique_ptr<CMultistatus> second = propfind(principalUrl, "0");
        if (!second)
            return std::nullopt;
        for (const CResponse& response : second->responses) {
            if (const xmlNode* set = response.Prop(kCalDav, "calendar-home-set"))
                home = TextOf(Child(set, kDav, "href"));
        }
        homeBase = principalUrl;
    }
    if (home.empty()) {
        Fail(CDavFailure::Kind::notCalendar, 0, "no calendar home at " + url);
        return std::nullopt;
    }
    const std::string homeUrl = WithSlash(Resolve(homeBase, home));
    // Depth 1 covers the home and its direct members, which are the calendars.
    const std::unique_ptr<CMultistatus> listing = propfind(homeUrl, "1");
    if (!listing)
        return std::nullopt;
    std::vector<CCalendarCollection> calendars = calendarsIn(homeUrl, listing->responses);
    if (calendars.empty()) {
        Fail(CDavFailure::Kind::notCalendar, 0, "no calendar of tasks in " + homeUrl);
        return std::nullopt;
    }
    return calendars;
}

std::optional<std::vector<CDavObject>> CCalDavClient::List(const CCalendarCollection& calendar) {
    static const std::string kBody =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<D:propfind xmlns:D=\"DAV:\"><D:prop><D:resourcetype/><D:getetag/></D:prop></D:propfind>";
    const std::unique_ptr<CMultistatus> listing =
        AskMultistatus("PROPFIND", calendar.url, kBody, "1");
    if (!listing)
        return std::nullopt;
    std::vector<CDavObject> objects;
    for (const CResponse& response : listing->responses) {
        const std::string url = Resolve(calendar.url, response.href);
        // With depth 1 the answer includes the collection itself, which is no calendar object.
        // Adding the slash before comparing catches servers that list it without one; nested
        // collections are dropped as well.
        if (WithSlash(url) == calendar.url || IsCollection(response, kDav, "collection"))
            continue;
        objects.push_back({url, TextOf(response.Prop(kDav, "getetag")), {}});
    }
    return objects;
}

std::optional<CCalDavClient::CChanges>
CCalDavClient::ChangesSince(const CCalendarCollection& calendar, const std::string& token) {
    // The token is opaque text from the server and may hold characters such as &, so it is
    // escaped. An empty one leaves the element empty, which asks for the full state.
    const std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                             "<D:sync-collection xmlns:D=\"DAV:\"><D:sync-token>" +
                             EscapeXml(token) +
                             "</D:sync-token><D:sync-level>1</D:sync-level>"
                             "<D:prop><D:getetag/></D:prop></D:sync-collection>";
    const std::unique_ptr<CMultistatus> report =
        AskMultistatus("REPORT", calendar.url, body, "0", [&](const CAnswer& answer) {
            // RFC 6578: a token the server no longer honours is refused with
            // the valid-sync-token precondition; some servers answer 409 or 410.
            if (token.empty() || (answer.status != 403 && answer.status != 409 &&
                                  answer.status != 410 && answer.status != 412))
                return false;
            Fail(CDavFailure::Kind::tokenInvalid, answer.status, "the sync token is no longer valid");
            return true;
        });
    if (!report)
        return std::nullopt;
    CChanges changes;
    for (const CResponse& response : report->responses) {
        const std::string url = Resolve(calendar.url, response.href);
        if (WithSlash(url) == calendar.url)
            continue;
        // A removed member is reported by a 404 on the response itself. Changed members carry
        // their status inside propstat, so response.status is normally 0 for them.
        if (response.status == 404) {
            changes.removed.push_back(url);
            continue;
        }
        if (IsCollection(response, kDav, "collection"))
            continue;
        changes.changed.push_back({url, TextOf(response.Prop(kDav, "getetag")), {}});
    }
    // The new token stands directly under the root, beside the responses. The document cannot be
    // null here, since AskMultistatus has already found a multistatus root in it.
    const xmlNode* root = xmlDocGetRootElement(report->xml.document);
    changes.token = TextOf(Child(root, kDav, "sync-token"));
    return changes;
}

std::optional<std::vector<CDavObject>>
CCalDavClient::Fetch(const CCalendarCollection& calendar, const std::vector<std::string>& urls) {
    std::vector<CDavObject> objects;
    // Nothing to ask for gives an empty list without a request; m_failure is left as it was.
    if (urls.empty())
        return objects;
    std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                       "<C:calendar-multiget xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\">"
                       "<D:prop><D:getetag/><C:calendar-data/></D:prop>";
    for (const std::string& url : urls) {
        const std::optional<CUrlParts> parts = SplitUrl(url);
        // Objects are named by path alone, such as /cal/work/1.ics, still percent-encoded but
        // escaped for XML. An address that does not parse is sent as it stands.
        body += "<D:href>" + EscapeXml(parts ? parts->path : url) + "</D:href>";
    }
    body += "</C:calendar-multiget>";
    const std::unique_ptr<CMultistatus> report =
        AskMultistatus("REPORT", calendar.url, body, "1");
    if (!report)
        return std::nullopt;
    for (const CResponse& response : report->responses) {
        const xmlNode* data = response.Prop(kCalDav, "calendar-data");
        // An object that has vanished meanwhile comes back without data and is left out. The
        // result can therefore be shorter than the list of addresses, and its order is the
        // server's, so match the objects by address.
        if (!data)
            continue;
        objects.push_back({Resolve(calendar.url, response.href),
                           TextOf(response.Prop(kDav, "getetag")), TextOf(data)});
    }
    return objects;
}

std::optional<CCalDavClient::CAnswer>
CCalDavClient::SendForSuccess(const char* method, const std::string& url, const std::string& body,
                              const std::vector<std::string>& headers) {
    std::optional<CAnswer> answer = Send(method, url, body, headers);
    // Redirects are not followed, so a 3xx status counts as a failure here too.
    if (answer && (answer->status < 200 || answer->status >= 300)) {
        FailFor(*answer);
        return std::nullopt;
    }
    return answer;
}

std::optional<std::string> CCalDavClient::Create(const std::string& url, const std::string& data) {
    // The condition with * lets the server store the object only where nothing exists yet.
    // Otherwise it answers 412, which FailFor records as a precondition failure.
    std::optional<CAnswer> answer = SendForSuccess(
        "PUT", url, data, {"If-None-Match: *", "Content-Type: text/calendar; charset=utf-8"});
    if (!answer)
        return std::nullopt;
    // An empty string still means success, with no entity tag in the answer; only nullopt is a
    // failure.
    return answer->etag;
}

std::optional<std::string> CCalDavClient::Update(const std::string& url, const std::string& data,
                                                 const std::string& etag) {
    // If the object has changed since the tag was read, the server answers 412 and keeps its own
    // version, so a change made elsewhere is not overwritten.
    std::optional<CAnswer> answer = SendForSuccess(
        "PUT", url, data, {"If-Match: " + etag, "Content-Type: text/calendar; charset=utf-8"});
    if (!answer)
        return std::nullopt;
    return answer->etag;
}

bool CCalDavClient::Delete(const std::string& url, const std::string& etag) {
    // The empty body makes Send skip the POST options. An object that is already gone is not
    // treated as deleted: a 404 gives false with a server failure, and the caller can read the
    // status from LastFailure.
    return SendForSuccess("DELETE", url, {}, {"If-Match: " + etag}).has_value();
}
