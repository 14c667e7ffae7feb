/*
 * Builds new strings from UTF-8 or plain byte text: printf-style formatting, replacing, splitting
 * and XML escaping. The functions keep no state between calls, and the ones that return text
 * return their own copy, so a result outlives the views passed in. Searching and splitting work on
 * bytes, not characters.
 */
#include "TextUtil.h"


#include <cstdio>

std::string FormatV(const char* format, va_list arguments) {
    va_list copy;
    // The first vsnprintf uses up the list it is given, so it gets the copy and `arguments` stays
    // fresh for a second pass.
    va_copy(copy, arguments);
    char small[256];
    int length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length < 0)
        return {};
    // 255 characters still fit beside the terminating zero; a length of 256 goes on to the heap.
    if (static_cast<size_t>(length) < sizeof small)
        return std::string(small, static_cast<size_t>(length));
    // One byte extra for the zero vsnprintf writes, cut off again by the resize.
    std::string result(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(result.data(), result.size(), format, arguments);
    result.resize(static_cast<size_t>(length));
    return result;
}

std::string Format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string result = FormatV(format, arguments);
    va_end(arguments);
    return result;
}

size_t Utf8SequenceLength(std::string_view text) {
    if (text.empty())
        return 0;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    size_t length;
    if (lead < 0x80)
        return 1;
    // C0 and C1 could only start overlong forms, and F5 and up lie beyond U+10FFFF, so these count
    // as single bytes, as does a stray continuation byte.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    else
        return 1;
    // A cut-short sequence counts as one bad character with its continuation
    // bytes, so it costs one replacement, not one per byte.
    size_t i = 1;
    while (i < length && i < text.size() && (byte(i) & 0xC0) == 0x80)
        ++i;
    return i;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string result;
    // An empty `from` would be found at `start` forever.
    if (from.empty())
        return std::string(text);
    size_t start = 0;
    // The search resumes behind the match, so inserted text is never searched again: "aaa" with
    // "aa" to "a" gives "aa".
    for (size_t found; (found = text.find(from, start)) != std::string_view::npos;
         start = found + from.size()) {
        result.append(text.substr(start, found - start));
        result.append(to);
    }
    result.append(text.substr(start));
    return result;
}

// Always yields one field more than there are separators: "a,,b" gives "a", "" and "b", and empty
// text gives one empty field.
std::vector<std::string> SplitFields(std::string_view text, char separator) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t found = text.find(separator, start);
        if (found == std::string_view::npos) {
            fields.emplace_back(text.substr(start));
            return fields;
        }
        fields.emplace_back(text.substr(start, found - start));
        start = found + 1;
    }
}

std::string TextAfterLast(std::string_view text, char separator) {
    size_t found = text.rfind(separator);
    return std::string(found == std::string_view::npos ? text : text.substr(found + 1));
}

std::string EscapeXml(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        // Written as references because an XML parser would turn the bare characters into spaces
        // inside an attribute value.
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            // Other control characters are dropped, as XML 1.0 cannot hold them. Without the cast,
            // bytes from 0x80 up would be negative where char is signed and vanish too.
            if (static_cast<unsigned char>(c) >= 0x20)
                out += c;
        }
    }
    return out;
}
