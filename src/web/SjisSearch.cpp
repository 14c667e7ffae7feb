/*
 * Searches and lower-cases Shift_JIS text by character rather than by byte, so the second half of
 * a pair is not taken for a letter or sign of its own. Both public searches run through one Find
 * and differ only in case handling, and SjisToLower walks its copy with the same SjisCharLength
 * step.
 */
#include "SjisSearch.h"

#include "TextUtil.h"

namespace {
constexpr size_t npos = std::string_view::npos;

char AsciiUpper(char byte) {
    return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 32) : byte;
}

bool MatchesAt(std::string_view text, std::string_view pattern, size_t offset, bool ignoreCase) {
    if (!ignoreCase)
        return text.compare(offset, pattern.size(), pattern) == 0;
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
    // A first byte that can never be a trail byte ("<", "/", "." ...) cannot
    // start a false match inside a pair, so the fast plain search is exact.
    if (!ignoreCase && !IsSjisTrailByte(static_cast<unsigned char>(pattern.front())))
        return text.find(pattern, start);
    // The bound keeps MatchesAt inside the text and lets a pattern longer than the text end in
    // npos. Looking for 5C in the bytes 83 5C 5C tests offset 0, steps over the pair to offset 2
    // and matches there, not at 1.
    for (size_t offset = start; offset + pattern.size() <= text.size();
         offset += SjisCharLength(text, offset)) {
        if (MatchesAt(text, pattern, offset, ignoreCase))
            return offset;
    }
    return npos;
}
} // namespace

size_t SjisCharLength(std::string_view text, size_t offset) {
    if (offset >= text.size())
        return 0;
    if (offset + 1 < text.size() && IsSjisLeadByte(static_cast<unsigned char>(text[offset])) &&
        IsSjisTrailByte(static_cast<unsigned char>(text[offset + 1])))
        return 2;
    return 1;
}

size_t SjisFind(std::string_view text, std::string_view pattern, size_t start) {
    return Find(text, pattern, start, false);
}

size_t SjisFindNoCase(std::string_view text, std::string_view pattern, size_t start) {
    return Find(text, pattern, start, true);
}

std::string SjisToLower(std::string_view text) {
    std::string result(text);
    for (size_t offset = 0; offset < result.size();) {
        size_t length = SjisCharLength(result, offset);
        auto lead = static_cast<unsigned char>(result[offset]);
        if (length == 1 && lead >= 'A' && lead <= 'Z') {
            result[offset] = static_cast<char>(lead + 32);
        } else if (length == 2 && lead == 0x82) {
            // 82 60 becomes 82 81. The results, 0x81 to 0x9A, are trail bytes as well, so the pair
            // keeps its length and the walk stays on character boundaries.
            auto trail = static_cast<unsigned char>(result[offset + 1]);
            // Full-width "Ａ" to "Ｚ" sit 0x21 below "ａ" to "ｚ".
            if (trail >= 0x60 && trail <= 0x79)
                result[offset + 1] = static_cast<char>(trail + 0x21);
        }
        offset += length;
    }
    return result;
}
