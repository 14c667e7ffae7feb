#pragma once

#include <string>
#include <string_view>

// The bytes of a downloaded feed as UTF-8, for the XML parser. The encoding is
// taken from a byte order mark (UTF-8, UTF-16, UTF-32; also their unmarked
// forms, told by the first "<"), else from the XML declaration, read through
// iconv. Shift_JIS in any of its names is read as code page 932, EUC-JP as
// pages are read (ConvertEuc), ISO-8859-1 and ASCII as
// windows-1252. Without a declaration, with an unknown name, or with bytes
// the declared encoding does not allow, the bytes are taken as UTF-8 when
// they are valid UTF-8, else as EUC-JP when they say "EUC-JP" or fit it,
// else as Shift_JIS.
//
// A byte sequence the encoding does not allow becomes U+FFFD; control
// characters XML forbids are dropped. Any XML declaration is left in place
// (its encoding no longer true).
[[nodiscard]] std::string FeedBytesToUtf8(std::string_view bytes);
