#pragma once

#include <string>
#include <string_view>

// The steps every downloaded text goes through before the rest of the program
// sees it: tags upper-cased, the encoding read from the first tag (or guessed
// from the whole text), and the text converted to Shift_JIS (code page 932).
// Only Shift_JIS, UTF-8 and EUC-JP are told apart; anything else is taken as
// Shift_JIS and left as it is. All functions take and return byte strings.

// The encoding code a downloader keeps; the values are the stored codes.
enum class TextEncoding : int { ShiftJis = 0, Utf8 = 1, EucJp = 2 };

// Upper-cases ASCII letters inside "<" ... ">" and leaves the text outside tags
// alone. Works byte by byte: it runs before the encoding is known. A "<" that
// is never closed makes the rest of the text count as inside the tag.
void NormalizeTags(std::string& text);

// The second double-quoted value of the first tag with its spaces removed,
// which is the ENCODING value of an XML declaration; empty when there is none.
[[nodiscard]] std::string DeclaredEncodingName(std::string_view normalisedText);

// The encoding named by the first tag ("UTF-8", "EUC-JP", "SHIFT-JIS", compared
// exactly), or GuessEncoding's answer for any other name.
[[nodiscard]] TextEncoding DetectEncoding(std::string_view normalisedText);

// EUC-JP when "EUC-JP" occurs anywhere in the text, otherwise UTF-8 when
// "UTF-8" does, otherwise Shift_JIS.
[[nodiscard]] TextEncoding GuessEncoding(std::string_view normalisedText);

// UTF-8 to Shift_JIS, up to the first zero byte. A byte order mark at the start
// is dropped; characters without a code page 932 form and malformed sequences
// each become one "?" and the text after them is kept.
[[nodiscard]] std::string ConvertUtf8(std::string_view text);

// EUC-JP to Shift_JIS by the JIS X 0208 arithmetic. Half-width katakana keep
// their single byte; other single bytes are copied. Whatever has no Shift_JIS
// form becomes one "?" and never swallows the byte after it: a lead byte whose
// partner is not a second byte (the partner is then read on its own), a lead
// byte or 0x8E at the very end, and a three-byte JIS X 0212 character.
[[nodiscard]] std::string ConvertEuc(std::string_view text);

// The conversion the encoding selects (none for Shift_JIS).
[[nodiscard]] std::string ConvertToSjis(std::string_view text, TextEncoding encoding);

// All steps in order on a downloaded text: `text` becomes the normalised
// Shift_JIS text the scanner searches. When `pageText` is given it receives
// the same text with the case the page wrote (tags not upper-cased), converted
// the same way, so that an offset into one is the same place in the other.
TextEncoding DecodeDownloadedText(std::string& text, std::string* pageText = nullptr);
