#pragma once

#include <string_view>

// Compares two CP932 texts character by character, the way the multibyte
// string comparison of the system's C library does: a single-byte character
// counts as its byte value, a double-byte character as lead byte x 256 + trail
// byte, so every double-byte character sorts after every single-byte one
// (half-width katakana included). Negative, zero or positive.
[[nodiscard]] int CompareSjis(std::string_view left, std::string_view right);
