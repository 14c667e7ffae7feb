/*
 * Finds text in UTF-8 and lowers Latin letters without breaking multi-byte characters. Both public
 * searches run through one loop, which looks for candidates byte by byte and then rejects a
 * candidate that begins inside a character. Case is folded only while comparing, so the caller's
 * text stays as it is.
 */
#include "TextSearch.h"

namespace {
constexpr size_t npos = std::string_view::npos;

// Bytes of multi-byte characters pass unchanged: they lie outside 'a' to 'z' whether char is
// signed or not.
char AsciiUpper(char byte) {
    return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 32) : byte;
}

bool IsContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Whether `offset` starts a character: no continuation byte, or one that is
// stray (not reached from a lead byte before it within a sequence's length).
bool StartsCharacter(std::string_view text, size_t offset) {
    if (offset == 0 || offset >= text.size() || !IsContinuationByte(text[offset]))
        return true;
    // In E3 81 82, offset 2 walks back to E3, whose length 3 exceeds the distance 2, so it lies
    // inside. In 41 82, the lead 41 has length 1, so 82 is stray and starts a character.
    size_t lead = offset;
    while (lead > 0 && offset - lead < 3 && IsContinuationByte(text[lead]))
        --lead;
    const auto byte = static_cast<unsigned char>(text[lead]);
    const size_t length = byte >= 0xF0 && byte <= 0xF4   ? 4
                          : byte >= 0xE0 && byte <= 0xEF ? 3
                          : byte >= 0xC2 && byte <= 0xDF ? 2
                                                         : 1;
    return IsContinuationByte(text[lead]) || offset - lead >= length;
}

// The caller keeps offset + pattern.size() within the text; nothing is checked here.
bool MatchesNoCase(std::string_view text, std::string_view pattern, size_t offset) {
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (AsciiUpper(text[offset + i]) != AsciiUpper(pattern[i]))
            return false;
    }
    return true;
}

size_t Find(std::string_view text, std::string_view pattern, size_t start, bool ignoreCase) {
    if (start > text.size())
        return npos;
    if (pattern.empty())
        return start;
    for (size_t offset = start; offset + pattern.size() <= text.size(); ++offset) {
        if (!ignoreCase) {
            // Jumps to the next exact match; one that begins inside a character is passed over and
            // the loop goes on one byte later.
            offset = text.find(pattern, offset);
            if (offset == npos)
                return npos;
        } else if (!MatchesNoCase(text, pattern, offset)) {
            continue;
        }
        if (StartsCharacter(text, offset))
            return offset;
    }
    return npos;
}
} // namespace

size_t FindText(std::string_view text, std::string_view pattern, size_t start) {
    return Find(text, pattern, start, false);
}

size_t FindTextNoCase(std::string_view text, std::string_view pattern, size_t start) {
    return Find(text, pattern, start, true);
}

std::string LowerLatinLetters(std::string_view text) {
    std::string result(text);
    for (size_t offset = 0; offset < result.size(); ++offset) {
        const auto byte = static_cast<unsigned char>(result[offset]);
        if (byte >= 'A' && byte <= 'Z') {
            result[offset] = static_cast<char>(byte + 32);
        } else if (byte == 0xEF && offset + 2 < result.size() && result[offset + 1] == '\xBC') {
            // "Ａ" to "Ｚ" (EF BC A1-BA) and "ａ" to "ｚ" (EF BD 81-9A).
            const auto last = static_cast<unsigned char>(result[offset + 2]);
            if (last >= 0xA1 && last <= 0xBA) {
                result[offset + 1] = '\xBD';
                result[offset + 2] = static_cast<char>(last - 0xA1 + 0x81);
            }
            // The whole three-byte character is consumed, changed or not.
            offset += 2;
        }
    }
    return result;
}
