#pragma once

#include <string>
#include <string_view>

// Saving the keyword dialog's text to a file the user picks.

// The text with every line feed written as carriage return and line feed;
// a line feed already preceded by a carriage return is left as it is, so
// text that holds both kinds of line end gets no doubled carriage returns.
[[nodiscard]] std::string WithCrLfLineEnds(std::string_view text);

// Asks for a file (overwriting one asks first; no filter, no default
// extension) and replaces its contents with `text` (code page 932 bytes)
// with CR LF line ends. An empty text makes an empty file. Cancelling does
// nothing; a failed write is shown to the user and leaves any previous
// file as it was. True when the file was written.
bool SaveKeywordText(const std::string& text);
