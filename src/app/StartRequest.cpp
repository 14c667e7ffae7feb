/*
 * Reads the command line into start options, and turns the request part of them into bytes and
 * back so that it can be passed between processes. The argument reader goes through the arguments
 * once, sorting operands into feed links, feed files and at most one document, and makes file
 * paths absolute. Encoding writes a marker and then key and value pairs, each field ended by a
 * NUL. Decoding is strict: one unknown, repeated or malformed field refuses the whole request,
 * except that feeds and feed files may repeat.
 */
#include "StartRequest.h"

#include "FeedAddress.h"

#include <cctype>
#include <filesystem>

namespace {
constexpr std::string_view kMagic = "tolvar2-start 1";

// Only `text` is lowered, so `tail` must be given in lower case.
bool EndsWithIgnoringCase(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size())
        return false;
    text.remove_prefix(text.size() - tail.size());
    for (size_t i = 0; i < tail.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != tail[i])
            return false;
    }
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    const int lower = std::tolower(static_cast<unsigned char>(c));
    // For 'F' this gives 102 - 97 + 10 = 15; -1 marks a character that is no hex digit.
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// The local path of a "file:" address, or nothing when it names another
// host or is malformed.
std::optional<std::string> LocalPathOfFileAddress(std::string_view address) {
    // Drops "file:", which the caller has already found there in some mix of cases.
    std::string_view rest = address.substr(5);
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        if (slash == std::string_view::npos)
            return std::nullopt;
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && host != "localhost")
            return std::nullopt;
        rest.remove_prefix(slash);
    }
    if (!rest.starts_with('/'))
        return std::nullopt;
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        // The second digit is read only when both are there and the first is good, so "%4" at the
        // end is refused. "%41" gives 4 * 16 + 1 = 65, the letter A.
        const int high = i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(rest[i + 2]) : -1;
        if (low < 0)
            return std::nullopt;
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // A decoded "%00" would cut the path short in C calls and split the field in an encoded
    // request.
    if (path.find('\0') != std::string::npos)
        return std::nullopt;
    return path;
}

bool IsFileAddress(std::string_view text) {
    return text.size() >= 5 && EndsWithIgnoringCase(text.substr(0, 5), "file:");
}

class CArgumentReader {
public:
    CArgumentReader(const std::vector<std::string>& arguments, const std::string& currentFolder)
        : m_arguments(arguments), m_currentFolder(currentFolder) {}

    CStartOptions Read() {
        bool options = true;
        // The first error ends the reading; what was read before it stays in the result.
        // ReadOption moves m_next too when an option takes the next argument as its value.
        for (m_next = 0; m_next < m_arguments.size() && m_result.error.empty();) {
            const std::string& argument = m_arguments[m_next++];
            if (options && argument == "--") {
                options = false;
            } else if (options && argument.size() > 1 && argument.front() == '-') {
                // A lone "-" is too short to get here and is read as an operand, as is everything
                // after "--".
                ReadOption(argument);
            } else {
                ReadOperand(argument);
            }
        }
        return std::move(m_result);
    }

private:
    void ReadOption(const std::string& option) {
        if (option == "--help" || option == "-h") {
            m_result.help = true;
        } else if (option == "--version") {
            m_result.version = true;
        } else if (option == "--new-instance") {
            m_result.newInstance = true;
        } else if (option == "--tray") {
            m_result.request.show = false;
        } else if (option == "--add-feed") {
            if (m_next >= m_arguments.size()) {
                m_result.error = "--add-feed needs an address";
                return;
            }
            // The next argument is taken as it stands, even when it begins with a dash.
            m_result.request.feeds.push_back(AddressOfFeedLink(m_arguments[m_next++]));
        } else if (option.starts_with("--add-feed=")) {
            m_result.request.feeds.push_back(AddressOfFeedLink(option.substr(11)));
        } else {
            m_result.error = "unknown option " + option;
        }
    }

    void ReadOperand(const std::string& operand) {
        if (IsFeedLink(operand)) {
            m_result.request.feeds.push_back(AddressOfFeedLink(operand));
            return;
        }
        std::string path = operand;
        if (IsFileAddress(operand)) {
            std::optional<std::string> local = LocalPathOfFileAddress(operand);
            if (!local) {
                m_result.error = "not a local file: " + operand;
                return;
            }
            path = std::move(*local);
        }
        if (path.empty())
            return;
        // A process that receives the request may have another current folder, and the decoder
        // refuses relative paths. From "/home/u", "../a.rss" becomes "/home/a.rss"; this works on
        // the text alone, without resolving symbolic links.
        if (!path.starts_with('/'))
            path = (std::filesystem::path(m_currentFolder) / path).lexically_normal().string();
        if (IsFeedFileName(path)) {
            m_result.request.feedFiles.push_back(path);
            return;
        }
        // Feed files have returned above, so they do not count against the one document.
        if (!m_result.request.document.empty()) {
            m_result.error = "only one document can be opened";
            return;
        }
        m_result.request.document = path;
    }

    // Both are references: the caller's arguments and folder must outlive the reader.
    const std::vector<std::string>& m_arguments;
    const std::string& m_currentFolder;
    size_t m_next = 0;
    CStartOptions m_result;
};

void AppendField(std::string& out, std::string_view key, std::string_view value) {
    out.append(key);
    out += '\0';
    out.append(value);
    out += '\0';
}
} // namespace

CStartOptions ParseStartArguments(const std::vector<std::string>& arguments,
                                  const std::string& currentFolder) {
    return CArgumentReader(arguments, currentFolder).Read();
}

bool IsFeedFileName(std::string_view path) {
    return EndsWithIgnoringCase(path, ".rss") || EndsWithIgnoringCase(path, ".atom");
}

// A request with only the document "/a" becomes the marker, "document", "/a", "show" and "1", five
// fields each followed by a NUL. Values must hold no NUL themselves.
std::string EncodeStartRequest(const CStartRequest& request) {
    std::string out(kMagic);
    out += '\0';
    if (!request.document.empty())
        AppendField(out, "document", request.document);
    for (const std::string& feed : request.feeds)
        AppendField(out, "feed", feed);
    for (const std::string& file : request.feedFiles)
        AppendField(out, "feedfile", file);
    AppendField(out, "show", request.show ? "1" : "0");
    return out;
}

std::optional<CStartRequest> DecodeStartRequest(std::string_view bytes) {
    std::vector<std::string_view> fields;
    while (!bytes.empty()) {
        const size_t end = bytes.find('\0');
        // Bytes left without a closing NUL mean a request cut short.
        if (end == std::string_view::npos)
            return std::nullopt;
        fields.push_back(bytes.substr(0, end));
        bytes.remove_prefix(end + 1);
    }
    // The marker plus whole pairs is an odd number of fields; an even number means a key without
    // its value. The empty test comes first because front() needs an element.
    if (fields.empty() || fields.front() != kMagic || fields.size() % 2 == 0)
        return std::nullopt;
    CStartRequest request;
    bool shown = false;
    for (size_t i = 1; i < fields.size(); i += 2) {
        const std::string_view key = fields[i];
        const std::string value(fields[i + 1]);
        const bool absolute = value.starts_with('/');
        // A second document fails the empty test here and falls through to the refusal at the end.
        if (key == "document" && request.document.empty() && absolute) {
            request.document = value;
        } else if (key == "feed") {
            request.feeds.push_back(value);
        } else if (key == "feedfile" && absolute) {
            request.feedFiles.push_back(value);
        } else if (key == "show" && !shown && (value == "0" || value == "1")) {
            request.show = value == "1";
            shown = true;
        } else {
            return std::nullopt;
        }
    }
    // The encoder writes this field every time, so a request without it is not complete.
    if (!shown)
        return std::nullopt;
    return request;
}
