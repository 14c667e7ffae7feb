#pragma once

#include <string_view>

// The order the sort commands put texts in, character by character; negative,
// zero or positive.
//
// A character that has an exact CP932 form counts as its CP932 code (a
// single-byte character its byte, a double-byte one lead byte x 256 + trail
// byte), so names the original program could hold keep the order it gave
// them: ASCII, then half-width katakana, then every double-byte character.
// Every character without such a form ("〜" U+301C, Hangul, emoji, most of
// Unicode) comes after all of those, and these compare by code point among
// themselves. A text that is a prefix of another comes first.
[[nodiscard]] int CompareInCodeOrder(std::string_view left, std::string_view right);
