#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Searches over the program's UTF-8 text that respect its characters: a match
// never starts inside a character. Malformed bytes count as characters of
// their own (as Utf8SequenceLength cuts them), so a stray byte cannot hide
// the markup after it. The start offset is taken to be a character boundary.

// First occurrence of `pattern` at or after `start`, or npos. An empty pattern
// is found at `start` when that lies within the text.
[[nodiscard]] size_t FindText(std::string_view text, std::string_view pattern, size_t start = 0);

// As FindText, with ASCII letters matched without regard to case.
[[nodiscard]] size_t FindTextNoCase(std::string_view text, std::string_view pattern,
                                    size_t start = 0);

// The text with upper-case Latin letters made lower case: A-Z and the
// full-width "Ａ" to "Ｚ"; every other character (accented and other scripts
// included) untouched.
[[nodiscard]] std::string LowerLatinLetters(std::string_view text);
