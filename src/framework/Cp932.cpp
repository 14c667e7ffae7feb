#include "Cp932.h"

#include "CIconv.h"
#include "TextUtil.h"

#include <array>
#include <cstring>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

[[nodiscard]] constexpr bool IsTrailByte(unsigned char byte) {
    return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}

// Both directions of the mapping, kept for the life of the program in the
// forms the conversions use. Every CP932 character is in the BMP, so a code
// unit per entry does; 0 marks "none" (U+0000 and the byte 0 are handled
// before the tables are asked).
struct CTables {
    // By character: its CP932 code as it is stored, first byte lowest, so
    // that a double-byte code is written with one store and a single byte
    // leaves the high byte 0.
    std::array<std::uint16_t, 0x10000> toCp932Stored{};
    // By CP932 code: the character's UTF-8 bytes in the low three bytes,
    // first byte lowest, and their count in the top byte, so that a
    // document's strings convert with a store per character. 0 for a pair
    // that is no character; "?" for a single byte that is none.
    std::array<std::uint32_t, 0x10000> toUtf8{};
};

[[nodiscard]] char32_t DecodeWithIconv(const CIconv& converter, std::string_view bytes) {
    const std::string utf8 = converter.Convert(bytes, std::string_view("\0", 1), [](std::string_view) {
        return std::size_t{1};
    });
    std::size_t offset = 0;
    if (utf8.empty() || utf8[0] == '\0')
        return 0;
    const char32_t character = NextCodePoint(utf8, offset);
    return offset == utf8.size() && character <= 0xFFFF ? character : 0;
}

std::unique_ptr<CTables> BuildTables() {
    auto tables = std::make_unique<CTables>();
    // Needed only while the tables are made.
    std::vector<std::uint16_t> toUnicode(0x10000);
    std::vector<std::uint16_t> toCp932(0x10000);
    const CIconv decoder("UTF-8", "CP932");
    const CIconv encoder("CP932", "UTF-8");
    if (!decoder.IsOpen() || !encoder.IsOpen())
        return tables;
    auto decode = [&](unsigned code) {
        char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        const char32_t character = code < 0x100 ? DecodeWithIconv(decoder, std::string_view(bytes + 1, 1))
                                                : DecodeWithIconv(decoder, std::string_view(bytes, 2));
        toUnicode[code] = static_cast<std::uint16_t>(character);
    };
    for (unsigned code = 1; code < 0x100; ++code) {
        if (!IsCp932LeadByte(static_cast<unsigned char>(code)))
            decode(code);
    }
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsCp932LeadByte(static_cast<unsigned char>(lead)))
            continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (IsTrailByte(static_cast<unsigned char>(trail)))
                decode(lead << 8 | trail);
        }
    }
    // The encoding of a character is the code the platform writes for it,
    // kept only when that code reads back as the same character. Several
    // codes read as one character (the two copies of the IBM extensions);
    // the one the platform writes is the one files have always got.
    for (unsigned code = 1; code < 0x10000; ++code) {
        const char32_t character = toUnicode[code];
        if (character == 0 || toCp932[character] != 0)
            continue;
        std::string utf8;
        AppendUtf8(utf8, character);
        const std::string bytes = encoder.Convert(utf8, "", [](std::string_view rest) { return rest.size(); });
        unsigned written = 0;
        if (bytes.size() == 1)
            written = static_cast<unsigned char>(bytes[0]);
        else if (bytes.size() == 2)
            written = static_cast<unsigned char>(bytes[0]) << 8 | static_cast<unsigned char>(bytes[1]);
        if (written != 0 && toUnicode[written] == character)
            toCp932[character] = static_cast<std::uint16_t>(written);
    }
    for (unsigned character = 0; character < 0x10000; ++character) {
        const unsigned code = toCp932[character];
        tables->toCp932Stored[character] =
            static_cast<std::uint16_t>(code < 0x100 ? code : (code & 0xFF) << 8 | code >> 8);
    }
    for (unsigned code = 0; code < 0x10000; ++code) {
        const char32_t character = toUnicode[code];
        // A pair that names no character stays 0, so the reader takes its
        // first byte alone; a single byte that is none reads as "?".
        if (character == 0 && code >= 0x100)
            continue;
        std::string utf8;
        if (character == 0)
            utf8 = "?";
        else
            AppendUtf8(utf8, character);
        std::uint32_t packed = static_cast<std::uint32_t>(utf8.size()) << 24;
        for (std::size_t i = 0; i < utf8.size(); ++i)
            packed |= static_cast<std::uint32_t>(static_cast<unsigned char>(utf8[i])) << (8 * i);
        tables->toUtf8[code] = packed;
    }
    return tables;
}

const CTables& Tables() {
    static const std::unique_ptr<CTables> tables = BuildTables();
    return *tables;
}

// The CP932 code of a character of the first plane, 0 for none.
[[nodiscard]] unsigned CodeOf(const CTables& tables, char32_t character) {
    const unsigned stored = tables.toCp932Stored[character];
    return stored < 0x100 ? stored : (stored & 0xFF) << 8 | stored >> 8;
}

[[nodiscard]] bool IsAscii(std::string_view text) {
    for (const char byte : text) {
        if (static_cast<unsigned char>(byte) >= 0x80)
            return false;
    }
    return true;
}

void AppendUtf16Unit(std::string& out, unsigned unit) {
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
}

// Walks `utf8` and appends each character's CP932 code; false at the first
// character without an exact form when `exact`, otherwise "?" for it.
bool AppendCp932(std::string& out, std::string_view utf8, bool exact) {
    const CTables& tables = Tables();
    std::size_t offset = 0;
    while (offset < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[offset]);
        if (byte < 0x80) {
            out.push_back(static_cast<char>(byte));
            ++offset;
            continue;
        }
        const std::size_t start = offset;
        const char32_t character = NextCodePoint(utf8, offset);
        const bool wellFormed = character != kReplacement || utf8.substr(start, 3) == "\xEF\xBF\xBD";
        const unsigned code = wellFormed && character <= 0xFFFF ? CodeOf(tables, character) : 0;
        if (code == 0) {
            if (exact)
                return false;
            out.push_back('?');
        } else if (code < 0x100) {
            out.push_back(static_cast<char>(code));
        } else {
            out.push_back(static_cast<char>(code >> 8));
            out.push_back(static_cast<char>(code & 0xFF));
        }
    }
    return true;
}

// Copies the run of ASCII bytes at `in`, eight at a time while it lasts:
// most of a document's bytes are ASCII (addresses, numbers, markup).
// Returns where the run ends.
const unsigned char* CopyAscii(const unsigned char* in, const unsigned char* end, char*& out) {
    while (end - in >= 8) {
        std::uint64_t word;
        std::memcpy(&word, in, 8);
        if ((word & 0x8080808080808080ull) != 0)
            break;
        std::memcpy(out, &word, 8);
        in += 8;
        out += 8;
    }
    while (in < end && *in < 0x80)
        *out++ = static_cast<char>(*in++);
    return in;
}

} // namespace

std::size_t Cp932ToUtf8Into(std::string_view cp932, char* out) {
    const CTables& tables = Tables();
    const auto* in = reinterpret_cast<const unsigned char*>(cp932.data());
    const auto* const end = in + cp932.size();
    char* const start = out;
    while (in < end) {
        in = CopyAscii(in, end, out);
        if (in == end)
            break;
        unsigned byte = *in;
        // A pair that names no character costs only its lead byte: the
        // second byte, often plain ASCII, is read on its own.
        std::uint32_t packed = 0;
        if (in + 1 < end)
            packed = tables.toUtf8[byte << 8 | in[1]];
        if (packed != 0 && IsCp932LeadByte(static_cast<unsigned char>(byte))) {
            in += 2;
        } else {
            packed = tables.toUtf8[byte];
            ++in;
        }
        std::memcpy(out, &packed, 4); // the caller leaves room for the fourth byte
        out += packed >> 24;
    }
    return static_cast<std::size_t>(out - start);
}

std::optional<std::size_t> Utf8ToExactCp932Into(std::string_view utf8, char* out) {
    const CTables& tables = Tables();
    const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = in + utf8.size();
    char* const start = out;
    auto continuation = [](unsigned char byte) { return (byte & 0xC0) == 0x80; };
    while (in < end) {
        in = CopyAscii(in, end, out);
        if (in == end)
            break;
        unsigned byte = *in;
        // A run of three-byte characters (kana and kanji) in one tight loop.
        while ((byte & 0xF0) == 0xE0 && end - in >= 3) {
            const unsigned second = in[1];
            const unsigned third = in[2];
            if (!continuation(static_cast<unsigned char>(second)) || !continuation(static_cast<unsigned char>(third)))
                return std::nullopt;
            const unsigned character = (byte & 0x0F) << 12 | (second & 0x3F) << 6 | (third & 0x3F);
            const unsigned stored = tables.toCp932Stored[character];
            // An overlong form is not a character; surrogates and characters
            // without a form have no code.
            if (stored == 0 || character < 0x800)
                return std::nullopt;
            // The second byte written may lie past the form's end but never
            // past the room the caller gave: the UTF-8 character was longer.
            std::memcpy(out, &stored, 2);
            out += stored > 0xFF ? 2 : 1;
            in += 3;
            if (in == end)
                return static_cast<std::size_t>(out - start);
            byte = *in;
        }
        if (byte < 0x80)
            continue;
        if (byte < 0xC2 || byte > 0xDF || end - in < 2 || !continuation(in[1]))
            // Beyond the first plane, or malformed: no CP932 form.
            return std::nullopt;
        const unsigned stored = tables.toCp932Stored[(byte & 0x1F) << 6 | (in[1] & 0x3F)];
        if (stored == 0)
            return std::nullopt;
        std::memcpy(out, &stored, 2);
        out += stored > 0xFF ? 2 : 1;
        in += 2;
    }
    return static_cast<std::size_t>(out - start);
}

std::string Cp932ToUtf8(std::string_view cp932) {
    if (IsAscii(cp932))
        return std::string(cp932);
    std::string out(cp932.size() * 3 + 1, '\0');
    out.resize(Cp932ToUtf8Into(cp932, out.data()));
    return out;
}

std::optional<std::string> ExactCp932(std::string_view utf8) {
    std::string out(utf8.size(), '\0');
    const std::optional<std::size_t> length = Utf8ToExactCp932Into(utf8, out.data());
    if (!length)
        return std::nullopt;
    out.resize(*length);
    return out;
}

bool HasExactCp932(std::string_view utf8) {
    return ExactCp932(utf8).has_value();
}

std::string Cp932OrQuestionMarks(std::string_view utf8) {
    if (IsAscii(utf8))
        return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    AppendCp932(out, utf8, false);
    return out;
}

unsigned Cp932CodeOf(char32_t character) {
    if (character < 0x80)
        return static_cast<unsigned>(character);
    return character <= 0xFFFF ? CodeOf(Tables(), character) : 0;
}

std::size_t Cp932Width(char32_t character, std::size_t withoutForm) {
    if (character < 0x80)
        return 1;
    const unsigned code = Cp932CodeOf(character);
    if (code == 0)
        return withoutForm;
    return code < 0x100 ? 1 : 2;
}

std::string Utf16LeToUtf8(std::string_view utf16) {
    std::string out;
    out.reserve(utf16.size() * 3 / 2);
    auto unitAt = [&](std::size_t offset) {
        return static_cast<unsigned>(static_cast<unsigned char>(utf16[offset])) |
               static_cast<unsigned>(static_cast<unsigned char>(utf16[offset + 1])) << 8;
    };
    std::size_t offset = 0;
    for (; offset + 1 < utf16.size(); offset += 2) {
        const unsigned unit = unitAt(offset);
        if (unit >= 0xD800 && unit <= 0xDBFF && offset + 3 < utf16.size()) {
            const unsigned low = unitAt(offset + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                offset += 2;
                continue;
            }
        }
        AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
    }
    if (offset < utf16.size())
        AppendUtf8(out, kReplacement);
    return out;
}

std::string Utf8ToUtf16Le(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() * 2);
    std::size_t offset = 0;
    while (offset < utf8.size()) {
        const char32_t character = NextCodePoint(utf8, offset);
        if (character >= 0x10000) {
            const char32_t value = character - 0x10000;
            AppendUtf16Unit(out, 0xD800 + (value >> 10));
            AppendUtf16Unit(out, 0xDC00 + (value & 0x3FF));
        } else {
            AppendUtf16Unit(out, character);
        }
    }
    return out;
}

std::size_t Utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    std::size_t offset = 0;
    while (offset < utf8.size())
        units += NextCodePoint(utf8, offset) >= 0x10000 ? 2 : 1;
    return units;
}

char32_t NextCodePoint(std::string_view utf8, std::size_t& offset) {
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    const unsigned char lead = byteAt(offset);
    if (lead < 0x80) {
        ++offset;
        return lead;
    }
    const std::size_t length = Utf8SequenceLength(utf8.substr(offset));
    const std::size_t start = offset;
    offset += length;
    char32_t value;
    if (length == 2 && lead >= 0xC2 && lead <= 0xDF)
        value = lead & 0x1F;
    else if (length == 3 && lead >= 0xE0 && lead <= 0xEF)
        value = lead & 0x0F;
    else if (length == 4 && lead >= 0xF0 && lead <= 0xF4)
        value = lead & 0x07;
    else
        return kReplacement;
    for (std::size_t i = start + 1; i < offset; ++i)
        value = value << 6 | (byteAt(i) & 0x3F);
    // Overlong forms, surrogates and values past the last plane are not
    // characters; they read as one replacement each.
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    if (overlong || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return kReplacement;
    return value;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t offset = 0;
    while (offset < text.size()) {
        if (static_cast<unsigned char>(text[offset]) < 0x80) {
            ++offset;
            continue;
        }
        const std::size_t start = offset;
        if (NextCodePoint(text, offset) == kReplacement && text.substr(start, offset - start) != "\xEF\xBF\xBD")
            return false;
    }
    return true;
}

std::string ValidUtf8(std::string_view text) {
    if (IsValidUtf8(text))
        return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    std::size_t offset = 0;
    while (offset < text.size())
        AppendUtf8(out, NextCodePoint(text, offset));
    return out;
}

void AppendUtf8(std::string& out, char32_t character) {
    if ((character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF)
        character = kReplacement;
    if (character < 0x80) {
        out.push_back(static_cast<char>(character));
    } else if (character < 0x800) {
        out.push_back(static_cast<char>(0xC0 | character >> 6));
        out.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    } else if (character < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | character >> 12));
        out.push_back(static_cast<char>(0x80 | (character >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | character >> 18));
        out.push_back(static_cast<char>(0x80 | (character >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (character >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    }
}
