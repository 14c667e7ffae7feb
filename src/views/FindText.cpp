#include "FindText.h"

#include "Cp932.h"

#include <array>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <cwctype>
#include <locale.h>

namespace {
constexpr char32_t kSmallA = 0x30A1;         // ァ, where the full-width katakana start
constexpr char32_t kHalfWidthFirst = 0xFF61; // ｡
constexpr char32_t kHalfWidthLast = 0xFF9F;  // ﾟ
constexpr char32_t kVoicedMark = 0xFF9E;     // ﾞ
constexpr char32_t kSemiVoicedMark = 0xFF9F; // ﾟ

// The full-width forms of the half-width katakana and signs, and the forms
// a voiced or semi-voiced mark after them makes (0: none).
struct CFoldTables {
    CFoldTables() {
        // ｦ to ﾝ in their order, as offsets from ァ.
        static constexpr std::array<int, 0xFF9E - 0xFF66> kKana = {
            0x51, // ｦ ヲ
            0x00, 0x02, 0x04, 0x06, 0x08, // ｧｨｩｪｫ
            0x42, 0x44, 0x46, // ｬｭｮ
            0x22, // ｯ
            -1,   // ｰ (a sign, below)
            0x01, 0x03, 0x05, 0x07, 0x09, // ｱｲｳｴｵ
            0x0A, 0x0C, 0x0E, 0x10, 0x12, // ｶｷｸｹｺ
            0x14, 0x16, 0x18, 0x1A, 0x1C, // ｻｼｽｾｿ
            0x1E, 0x20, 0x23, 0x25, 0x27, // ﾀﾁﾂﾃﾄ
            0x29, 0x2A, 0x2B, 0x2C, 0x2D, // ﾅﾆﾇﾈﾉ
            0x2E, 0x31, 0x34, 0x37, 0x3A, // ﾊﾋﾌﾍﾎ
            0x3D, 0x3E, 0x3F, 0x40, 0x41, // ﾏﾐﾑﾒﾓ
            0x43, 0x45, 0x47, // ﾔﾕﾖ
            0x48, 0x49, 0x4A, 0x4B, 0x4C, // ﾗﾘﾙﾚﾛ
            0x4E, 0x52, // ﾜﾝ
        };
        for (char32_t half = 0xFF66; half <= 0xFF9D; ++half) {
            const int offset = kKana[half - 0xFF66];
            if (offset < 0)
                continue;
            const std::size_t slot = half - kHalfWidthFirst;
            full[slot] = kSmallA + static_cast<char32_t>(offset);
            // カ行 to タ行 and ハ行 take the voiced mark as the next code (ｯ
            // is small and takes none), ハ行 the semi-voiced one as the code
            // after that.
            const bool kaToTa = offset >= 0x0A && offset <= 0x27 && half != 0xFF6F;
            const bool ha = offset >= 0x2E && offset <= 0x3A && (offset - 0x2E) % 3 == 0;
            if (kaToTa || ha)
                voiced[slot] = full[slot] + 1;
            if (ha)
                semiVoiced[slot] = full[slot] + 2;
        }
        voiced[0xFF73 - kHalfWidthFirst] = 0x30F4; // ｳﾞ ヴ
        full[0xFF61 - kHalfWidthFirst] = 0x3002;   // ｡ 。
        full[0xFF62 - kHalfWidthFirst] = 0x300C;   // ｢ 「
        full[0xFF63 - kHalfWidthFirst] = 0x300D;   // ｣ 」
        full[0xFF64 - kHalfWidthFirst] = 0x3001;   // ､ 、
        full[0xFF65 - kHalfWidthFirst] = 0x30FB;   // ･ ・
        full[0xFF70 - kHalfWidthFirst] = 0x30FC;   // ｰ ー
        full[kVoicedMark - kHalfWidthFirst] = 0x309B;
        full[kSemiVoicedMark - kHalfWidthFirst] = 0x309C;
    }

    std::array<char32_t, kHalfWidthLast - kHalfWidthFirst + 1> full{};
    std::array<char32_t, kHalfWidthLast - kHalfWidthFirst + 1> voiced{};
    std::array<char32_t, kHalfWidthLast - kHalfWidthFirst + 1> semiVoiced{};
};

const CFoldTables& Tables() {
    static const CFoldTables tables;
    return tables;
}

// Lower case of letters beyond ASCII (É, Ω, Д), by the Unicode data of the
// C library, whatever locale the program runs in.
char32_t LowerCase(char32_t character) {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    if (utf8 == locale_t{})
        return character;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(character), utf8));
}
} // namespace

void FoldForFind(std::string_view utf8, std::string& out) {
    const CFoldTables& tables = Tables();
    out.clear();
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
            ++i;
            continue;
        }
        // Kana, kanji and hangul (U+3001 to U+9FFF, U+AC00 to U+DFFF) have
        // no case and no other width: taken as they are, without decoding,
        // since they are most of what a find looks through.
        const bool noCase = (byte >= 0xE3 && byte <= 0xE9) || (byte >= 0xEB && byte <= 0xED);
        if (noCase && i + 2 < utf8.size() && !(byte == 0xE3 && utf8[i + 1] == '\x80' && utf8[i + 2] == '\x80')) {
            out.append(utf8.data() + i, 3);
            i += 3;
            continue;
        }
        char32_t character = NextCodePoint(utf8, i);
        if (character >= 0xFF01 && character <= 0xFF5E) {
            // Full-width ASCII.
            const auto ascii = static_cast<char>(character - 0xFF01 + 0x21);
            out += ascii >= 'A' && ascii <= 'Z' ? static_cast<char>(ascii + ('a' - 'A')) : ascii;
            continue;
        }
        if (character == 0x3000) {
            out += ' ';
            continue;
        }
        if (character >= kHalfWidthFirst && character <= kHalfWidthLast) {
            const std::size_t slot = character - kHalfWidthFirst;
            std::size_t after = i;
            const char32_t next = i < utf8.size() ? NextCodePoint(utf8, after) : 0;
            if (next == kVoicedMark && tables.voiced[slot] != 0) {
                character = tables.voiced[slot];
                i = after;
            } else if (next == kSemiVoicedMark && tables.semiVoiced[slot] != 0) {
                character = tables.semiVoiced[slot];
                i = after;
            } else if (tables.full[slot] != 0) {
                character = tables.full[slot];
            }
            AppendUtf8(out, character);
            continue;
        }
        AppendUtf8(out, LowerCase(character));
    }
}

std::string FoldForFind(std::string_view utf8) {
    std::string out;
    FoldForFind(utf8, out);
    return out;
}

namespace {
// Lead bytes of the characters folding takes as they are: kana, kanji and
// hangul (U+3000 to U+9FFF, U+B000 to U+DFFF).
bool IsNoCaseLead(unsigned value) {
    return (value >= 0xE3 && value <= 0xE9) || (value >= 0xEB && value <= 0xED);
}

// Whether folding would leave `text` as it is: no upper-case ASCII, and
// nothing beyond ASCII but the characters folding keeps (those it copies
// without decoding).
bool IsFoldedAlready(std::string_view text) {
    const auto* byte = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = byte + text.size();
    while (byte < end) {
        if (*byte >= 0x80) {
            // Japanese text is runs of these; each character costs a test of
            // its lead byte and no more.
            while (end - byte >= 3 && IsNoCaseLead(*byte) &&
                   !(byte[0] == 0xE3 && byte[1] == 0x80 && byte[2] == 0x80))
                byte += 3;
            if (byte < end && *byte >= 0x80)
                return false;
            continue;
        }
        // Eight ASCII bytes at a time: with every byte below 0x80, adding
        // 0x3F sets the top bit of those from "A" up and adding 0x25 of
        // those past "Z", and no sum carries into the next byte.
        constexpr std::uint64_t kTops = 0x8080808080808080ull;
        std::uint64_t word;
        while (end - byte >= 8 && (std::memcpy(&word, byte, 8), (word & kTops) == 0)) {
            const std::uint64_t fromA = word + 0x3F3F3F3F3F3F3F3Full;
            const std::uint64_t pastZ = word + 0x2525252525252525ull;
            if ((fromA & ~pastZ & kTops) != 0)
                return false;
            byte += 8;
        }
        for (; byte < end && *byte < 0x80; ++byte) {
            if (*byte >= 'A' && *byte <= 'Z')
                return false;
        }
    }
    return true;
}

// How often a byte turns up in names, addresses and memos, roughly: the
// lead bytes of kana and kanji start most characters of Japanese text, and
// 0x80 to 0x83 come second in every kana and sign; digits, spaces and the
// signs of addresses are everywhere too. Other continuation bytes spread
// over 60 values and are rare each.
int Commonness(unsigned char byte) {
    if (byte >= 0xE3 && byte <= 0xE9)
        return 3;
    if (byte >= 0xC0 || (byte >= 0x80 && byte <= 0x83) || (byte >= '0' && byte <= '9'))
        return 2;
    constexpr std::string_view kCommonAscii = " ./:-_etaoinsrh";
    const bool common = byte < 0x80 && kCommonAscii.find(static_cast<char>(byte)) != kCommonAscii.npos;
    return common ? 2 : 1;
}
} // namespace

CFoldedNeedle::CFoldedNeedle(std::string_view folded) : m_text(folded) {
    for (std::size_t i = 0; i < m_text.size(); ++i) {
        if (Commonness(static_cast<unsigned char>(m_text[i])) <
            Commonness(static_cast<unsigned char>(m_text[m_probe])))
            m_probe = i;
    }
}

std::size_t CFoldedNeedle::FindIn(std::string_view text) const {
    const std::size_t size = m_text.size();
    if (size == 0)
        return 0;
    if (text.size() < size)
        return std::string_view::npos;
    // memchr steps through the text to each place of the needle's rarest
    // byte; a find that stepped to each place of its first byte would stop
    // at nearly every character of a Japanese text, which begins with the
    // same few lead bytes.
    const char* const first = text.data();
    const char* probe = first + m_probe;
    const char* const lastProbe = first + (text.size() - size) + m_probe;
    while (probe <= lastProbe) {
        const auto* hit = static_cast<const char*>(
            std::memchr(probe, m_text[m_probe], static_cast<std::size_t>(lastProbe - probe) + 1));
        if (!hit)
            break;
        const char* const start = hit - m_probe;
        if (std::memcmp(start, m_text.data(), size) == 0)
            return static_cast<std::size_t>(start - first);
        probe = hit + 1;
    }
    return std::string_view::npos;
}

bool CFoldedNeedle::IsIn(std::string_view text, std::string& buffer) const {
    // Folding goes from the start, one character at a time, and leaves the
    // needle's characters as they are (they are folded already): where the
    // text up to a match of the needle is as folding makes it, the folded
    // text holds the match at the same place. A text that holds the needle
    // is then spared folding and the check of all that comes after the
    // match.
    const std::size_t at = FindIn(text);
    if (IsFoldedAlready(at == std::string_view::npos ? text : text.substr(0, at)))
        return at != std::string_view::npos;
    FoldForFind(text, buffer);
    return FindIn(buffer) != std::string_view::npos;
}

bool FoldedContains(std::string_view text, std::string_view needle, std::string& buffer) {
    return CFoldedNeedle(needle).IsIn(text, buffer);
}

bool ContainsFolded(std::string_view text, std::string_view needle) {
    // UTF-8 never matches a character in the middle of another one.
    return text.find(needle) != std::string_view::npos;
}
