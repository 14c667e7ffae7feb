#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text as the find compares it, UTF-8 in and out: letters in lower case, full-width letters, digits and signs as their ASCII forms, the
// ideographic space as a space, and half-width katakana and signs as their
// full-width forms (a voiced or semi-voiced mark joining the kana before
// it). So "Ｔｏｄｏ" finds "todo" and "ｶﾞｽ" finds "ガス".
[[nodiscard]] std::string FoldForFind(std::string_view utf8);
// The same, into `out` (cleared first), for callers that reuse a buffer.
void FoldForFind(std::string_view utf8, std::string& out);

// Whether folded `text` holds folded `needle`. An empty needle is found
// everywhere.
[[nodiscard]] bool ContainsFolded(std::string_view text, std::string_view needle);

// Whether `text`, folded, holds `needle` (as FoldForFind gives it); `buffer`
// is used for the folding when the text needs any (most names are already as
// the find compares them: lower-case ASCII, kana, kanji, hangul).
[[nodiscard]] bool FoldedContains(std::string_view text, std::string_view needle, std::string& buffer);

// A needle (as FoldForFind gives it) looked for in many texts, a find's
// whole document: how to step through a text to it is worked out once.
class CFoldedNeedle final {
public:
    explicit CFoldedNeedle(std::string_view folded);

    // Where `text` holds the needle first, or npos; 0 for an empty needle.
    [[nodiscard]] std::size_t FindIn(std::string_view text) const;
    // FoldedContains(text, needle, buffer).
    [[nodiscard]] bool IsIn(std::string_view text, std::string& buffer) const;

private:
    std::string m_text;
    // The place in the needle of the byte the search steps to.
    std::size_t m_probe = 0;
};
