#pragma once

#include <optional>
#include <string>
#include <string_view>

// The program keeps every text as UTF-8. Code page 932 (Shift_JIS as the
// document files and the settings files of the original platform hold it)
// and UTF-16 are met only where a file or a peer speaks them; these are the
// conversions for those edges.
//
// The CP932 mapping is the platform's (iconv's "CP932"), read once into
// tables: documents are millions of strings, and a conversion per string
// through iconv would cost more than reading the file.

// The bytes that start a double-byte CP932 character: 0x81-0x9F, 0xE0-0xFC.
[[nodiscard]] constexpr bool IsCp932LeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// CP932 bytes to UTF-8. A byte that does not start a CP932 character, and a
// lead byte that makes no character with the byte after it, become "?"; that
// byte is then read on its own, so plain text after a bad byte survives.
[[nodiscard]] std::string Cp932ToUtf8(std::string_view cp932);

// The CP932 bytes of `utf8` when every character has an exact CP932 form,
// one that reads back as the same character; nothing otherwise (a character
// without a form, one whose form reads back as another character such as
// U+301C WAVE DASH, which CP932 keeps as U+FF5E, or malformed UTF-8).
[[nodiscard]] std::optional<std::string> ExactCp932(std::string_view utf8);

// The allocation-free forms of the two conversions for the document file's
// strings. Cp932ToUtf8Into writes at most 3 bytes per input byte into `out`,
// which must have room for one byte more, and returns the count; Utf8ToExactCp932Into writes at most one byte per
// input byte (a CP932 form is never longer than the UTF-8 one) and returns
// the count, or nothing when `utf8` has no exact CP932 form.
[[nodiscard]] std::size_t Cp932ToUtf8Into(std::string_view cp932, char* out);
[[nodiscard]] std::optional<std::size_t> Utf8ToExactCp932Into(std::string_view utf8, char* out);

// Whether `utf8` has an exact CP932 form.
[[nodiscard]] bool HasExactCp932(std::string_view utf8);

// UTF-8 to CP932 for the few uses that need CP932 bytes of any text (an
// ordering key, a byte count): a character without an exact form becomes "?".
[[nodiscard]] std::string Cp932OrQuestionMarks(std::string_view utf8);

// The CP932 code of one character (a single byte below 0x100, else lead
// byte * 256 + trail byte); 0 when it has no exact form (U+0000 is 0 too).
[[nodiscard]] unsigned Cp932CodeOf(char32_t character);

// The bytes `character` takes in CP932: 1 or 2 for a character with an
// exact form, `withoutForm` for any other (what a caller counts for it: the
// "?" it would have become, or the double-byte character it stands for).
[[nodiscard]] std::size_t Cp932Width(char32_t character, std::size_t withoutForm);

// UTF-16LE bytes to UTF-8. An unpaired surrogate and a last odd byte become
// U+FFFD.
[[nodiscard]] std::string Utf16LeToUtf8(std::string_view utf16);

// UTF-8 to UTF-16LE bytes. A malformed sequence becomes U+FFFD.
[[nodiscard]] std::string Utf8ToUtf16Le(std::string_view utf8);

// Number of UTF-16 code units of `utf8` (a malformed sequence counts as one).
[[nodiscard]] std::size_t Utf16Length(std::string_view utf8);

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
[[nodiscard]] bool IsValidUtf8(std::string_view text);

// `text` with every malformed sequence replaced by U+FFFD.
[[nodiscard]] std::string ValidUtf8(std::string_view text);

// Decodes the character at `offset` of `utf8` and moves `offset` past it. A
// malformed sequence gives U+FFFD and moves past its bytes (as
// Utf8SequenceLength counts them).
[[nodiscard]] char32_t NextCodePoint(std::string_view utf8, std::size_t& offset);

// Appends the UTF-8 form of `character` (U+FFFD for a surrogate or a value
// above U+10FFFF).
void AppendUtf8(std::string& out, char32_t character);
