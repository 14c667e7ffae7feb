#include "FeedAddress.h"

#include <cctype>

namespace {
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // The cast matters: std::tolower is undefined for a negative char, which a UTF-8 byte can
        // be.
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

bool IsBlankOrControl(unsigned char byte) {
    return byte <= 0x20 || byte == 0x7F;
}

bool IsHostCharacter(unsigned char byte) {
    // Bytes above ASCII are an internationalised name, which libcurl turns
    // into its ASCII form.
    return std::isalnum(byte) || byte == '-' || byte == '.' || byte == '_' || byte >= 0x80;
}

bool IsUsablePort(std::string_view port) {
    // Five digits at most keep the value at 99999 or below, so the sum cannot overflow. Leading
    // zeros count as digits: "00080" is port 80, "000080" is refused.
    if (port.empty() || port.size() > 5)
        return false;
    long value = 0;
    for (const char c : port) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        value = value * 10 + (c - '0');
    }
    return value > 0 && value <= 65535;
}

// "host", "host:port", "[v6]", "[v6]:port", each after an optional "user@".
bool IsUsableAuthority(std::string_view authority) {
    // The last "@" ends the user part, so a user name may itself hold one: "a@b@host" leaves
    // "host".
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host = authority;
    std::string_view port;
    bool hasPort = false;
    if (authority.starts_with('[')) {
        const size_t close = authority.find(']');
        // A close at index 1 is "[]", an empty host.
        if (close == std::string_view::npos || close == 1)
            return false;
        host = authority.substr(1, close - 1);
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                return false;
            hasPort = true;
            port = rest.substr(1);
        }
        for (const char c : host) {
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.')
                return false;
        }
    } else {
        // An address in v6 form needs its brackets: "::1" splits at its first colon into an empty
        // host and is refused.
        if (const size_t colon = authority.find(':'); colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            hasPort = true;
        }
        if (host.empty())
            return false;
        for (const char c : host) {
            if (!IsHostCharacter(static_cast<unsigned char>(c)))
                return false;
        }
    }
    // The flag tells "host", which needs no port, from "host:", whose empty port is refused.
    return !hasPort || IsUsablePort(port);
}
} // namespace

bool IsFeedLink(std::string_view text) {
    return StartsWithIgnoringCase(text, "feed:");
}

std::string AddressOfFeedLink(std::string_view link) {
    if (!IsFeedLink(link))
        return std::string(link);
    const std::string_view rest = link.substr(5);
    if (rest.starts_with("//"))
        return "http:" + std::string(rest);
    return std::string(rest);
}

bool IsUsableFeedAddress(std::string_view address) {
    if (address.empty())
        return false;
    for (const char c : address) {
        if (IsBlankOrControl(static_cast<unsigned char>(c)))
            return false;
    }
    std::string_view rest = address;
    // A "://" inside the path or query is not a scheme's.
    const size_t scheme = address.find("://");
    if (scheme != std::string_view::npos && scheme < address.find_first_of("/?#")) {
        const std::string_view name = address.substr(0, scheme);
        // The length is compared too, since a prefix test alone would let "httpx" through as
        // "http".
        const bool web = name.size() == 4 ? StartsWithIgnoringCase(name, "http")
                                          : name.size() == 5 && StartsWithIgnoringCase(name, "https");
        if (!web)
            return false;
        rest = address.substr(scheme + 3);
    }
    // Text without a "://" is judged here as a host: "javascript:alert(1)" fails on the port
    // "alert(1)", and "/home/a.xml" on its empty host.
    return IsUsableAuthority(rest.substr(0, rest.find_first_of("/?#")));
}

std::string UnusableFeedAddressMessage(std::string_view address) {
    return "「" + std::string(address) +
           "」はフィードのアドレスとして使えません。\nhttp:// または https:// "
           "で始まるアドレスを指定してください。";
}
