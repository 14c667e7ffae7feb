#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The steps every downloaded text goes through before the rest of the program
// sees it: the encoding read from the first tag (or guessed from the whole
// text), the text decoded into UTF-8, and its tags upper-cased. Only
// Shift_JIS, UTF-8 and EUC-JP are told apart; anything else is read as
// Shift_JIS (code page 932).

// The encoding code a downloader keeps; the values are the stored codes.
enum class TextEncoding : int { ShiftJis = 0, Utf8 = 1, EucJp = 2 };

// Upper-cases ASCII letters inside "<" ... ">" and leaves the text outside tags
// alone. Only bytes "a" to "z" change, so the bytes of a UTF-8 character are
// never touched. A "<" that is never closed makes the rest of the text count
// as inside the tag.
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

// UTF-8 as downloaded to the program's UTF-8, up to the first zero byte. A
// byte order mark at the start is dropped; each malformed sequence becomes
// one U+FFFD and the text after it is kept.
[[nodiscard]] std::string ConvertUtf8(std::string_view text);

// EUC-JP to UTF-8: JIS X 0208 (with the NEC and IBM extension rows that
// EUC-JP written on Windows carries, read as code page 932 reads them),
// half-width katakana, and JIS X 0212 where the system's tables know the
// character. "〜" stays U+301C. Whatever cannot be decoded becomes one
// U+FFFD and never swallows the byte after it: a lead byte whose partner is
// not a second byte (the partner is then read on its own), a lead byte or
// 0x8E or 0x8F at the very end. `badSpots`, when given, receives how many
// replacements were made.
[[nodiscard]] std::string ConvertEuc(std::string_view text, std::size_t* badSpots = nullptr);

// The text in the encoding as UTF-8: Shift_JIS read as code page 932, the
// others by the conversions above.
[[nodiscard]] std::string DecodeToUtf8(std::string_view text, TextEncoding encoding);

// All steps on a downloaded text: `text` becomes the UTF-8 text with its tags
// upper-cased, as the scanner searches it. When `pageText` is given it
// receives the same UTF-8 text with the case the page wrote (tags not
// upper-cased); both are the same length, so an offset into one is the same
// place in the other. The encoding is read from the text with its tags
// upper-cased, before decoding.
TextEncoding DecodeDownloadedText(std::string& text, std::string* pageText = nullptr);
