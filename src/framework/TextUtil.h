#pragma once

#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

// Text helpers over the UTF-8 strings the program keeps its texts in.

// printf-style formatting into a byte string.
[[nodiscard]] std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[nodiscard]] std::string FormatV(const char* format, va_list arguments);

// Number of bytes of the UTF-8 sequence at the start of `text` when it is
// well formed; for a malformed one, the bytes that make up the bad character
// (a stray byte alone, a cut-short sequence with its continuation bytes).
[[nodiscard]] size_t Utf8SequenceLength(std::string_view text);

// Replaces every occurrence of `from` (non-empty) by `to`, left to right.
[[nodiscard]] std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// Splits on a single separator byte; "a\t\tb" gives three fields, "" gives one.
[[nodiscard]] std::vector<std::string> SplitFields(std::string_view text, char separator);

// The text after the last `separator`, the whole text when there is none.
[[nodiscard]] std::string TextAfterLast(std::string_view text, char separator);

// Text for an XML attribute value in double quotes or element content.
// Tabs and line breaks become character references, since a reader folds
// them into spaces otherwise; the other control characters have no XML 1.0
// form at all and are dropped.
[[nodiscard]] std::string EscapeXml(std::string_view utf8);
