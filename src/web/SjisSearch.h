#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Byte searches over Shift_JIS (code page 932) text that respect its
// double-byte characters: a match never starts on the second byte of a
// character. A lead byte counts as the start of a pair only when a valid trail
// byte follows it, so a stray lead byte cannot hide the markup after it.
// The start offset is taken to be a character boundary.

// Second bytes of a Shift_JIS pair: 0x40-0x7E and 0x80-0xFC.
[[nodiscard]] constexpr bool IsSjisTrailByte(unsigned char byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// Bytes of the character at `offset` (1 or 2; 0 at or past the end).
[[nodiscard]] size_t SjisCharLength(std::string_view text, size_t offset);

// First occurrence of `pattern` at or after `start`, or npos. An empty pattern
// is found at `start` when that lies within the text.
[[nodiscard]] size_t SjisFind(std::string_view text, std::string_view pattern, size_t start = 0);

// As SjisFind, with ASCII letters matched without regard to case.
[[nodiscard]] size_t SjisFindNoCase(std::string_view text, std::string_view pattern,
                                    size_t start = 0);

// The text with upper-case letters made lower case: single-byte A-Z and the
// full-width Latin capitals (0x8260-0x8279); every other character, and the
// second byte of every pair, untouched.
[[nodiscard]] std::string SjisToLower(std::string_view text);
