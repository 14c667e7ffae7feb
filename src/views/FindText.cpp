#include "FindText.h"

#include "TextUtil.h"

#include <array>
#include <cstdint>

namespace {
// Full-width katakana ァ (U+30A1) onward lie in CP932 from 0x8340 in the
// same order, skipping 0x837F.
std::uint16_t KatakanaCode(int offsetFromSmallA) {
    const int code = 0x8340 + offsetFromSmallA;
    return static_cast<std::uint16_t>(code >= 0x837F ? code + 1 : code);
}

struct CFoldTables {
    CFoldTables() {
        // Full-width ASCII (U+FF01 to U+FF5E) and the ideographic space, as
        // CP932 places them.
        for (int ascii = 0x21; ascii <= 0x7E; ++ascii)
            AddWide(0xFF01 + ascii - 0x21, static_cast<char>(ascii));
        AddWide(0x3000, ' ');
        // Half-width katakana 0xA6 to 0xDD in Unicode order, as offsets from ァ.
        static constexpr std::array<int, 0xDE - 0xA6> kKana = {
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
        for (int byte = 0xA6; byte <= 0xDD; ++byte) {
            const int offset = kKana[static_cast<size_t>(byte - 0xA6)];
            if (offset < 0)
                continue;
            half[static_cast<size_t>(byte)] = KatakanaCode(offset);
            // カ行 to タ行 and ハ行 take the voiced mark as the next code (ｯ
            // is small and takes none), ハ行 the semi-voiced one as the code
            // after that.
            const bool kaToTa = offset >= 0x0A && offset <= 0x27 && byte != 0xAF;
            const bool ha = offset >= 0x2E && offset <= 0x3A && (offset - 0x2E) % 3 == 0;
            if (kaToTa || ha)
                voiced[static_cast<size_t>(byte)] = KatakanaCode(offset + 1);
            if (ha)
                semiVoiced[static_cast<size_t>(byte)] = KatakanaCode(offset + 2);
        }
        voiced[0xB3] = KatakanaCode(0x53); // ｳﾞ ヴ
        // Signs.
        half[0xA1] = 0x8142; // ｡ 。
        half[0xA2] = 0x8175; // ｢ 「
        half[0xA3] = 0x8176; // ｣ 」
        half[0xA4] = 0x8141; // ､ 、
        half[0xA5] = 0x8145; // ･ ・
        half[0xB0] = 0x815B; // ｰ ー
        half[0xDE] = 0x814A; // ﾞ ゛
        half[0xDF] = 0x814B; // ﾟ ゜
    }

    void AddWide(int codePoint, char ascii) {
        std::string utf8;
        utf8 += static_cast<char>(0xE0 | (codePoint >> 12));
        utf8 += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (codePoint & 0x3F));
        const std::string cp932 = Utf8ToCp932(utf8);
        if (cp932.size() != 2)
            return;
        const auto lead = static_cast<unsigned char>(cp932[0]);
        const auto trail = static_cast<unsigned char>(cp932[1]);
        if (lead == 0x81 || lead == 0x82)
            wide[lead - 0x81][trail] = ascii;
    }

    // Full-width ASCII by lead byte 0x81 or 0x82 and trail byte; 0: none.
    std::array<std::array<char, 256>, 2> wide{};
    // Half-width katakana and signs by byte: the full-width CP932 code.
    std::array<std::uint16_t, 256> half{};
    std::array<std::uint16_t, 256> voiced{};
    std::array<std::uint16_t, 256> semiVoiced{};
};

const CFoldTables& Tables() {
    static const CFoldTables tables;
    return tables;
}

void AppendCode(std::string& out, std::uint16_t code) {
    out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
}
} // namespace

void FoldForFind(std::string_view cp932, std::string& out) {
    const CFoldTables& tables = Tables();
    out.clear();
    out.reserve(cp932.size() + cp932.size() / 2);
    for (std::size_t i = 0; i < cp932.size(); ++i) {
        const auto byte = static_cast<unsigned char>(cp932[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
            continue;
        }
        if (IsSjisLeadByte(byte) && i + 1 < cp932.size()) {
            const auto trail = static_cast<unsigned char>(cp932[i + 1]);
            const char ascii = byte == 0x81 || byte == 0x82 ? tables.wide[byte - 0x81][trail] : 0;
            if (ascii != 0) {
                out += static_cast<char>(ascii >= 'A' && ascii <= 'Z' ? ascii + ('a' - 'A') : ascii);
            } else {
                out += static_cast<char>(byte);
                out += static_cast<char>(trail);
            }
            ++i;
            continue;
        }
        if (const std::uint16_t full = tables.half[byte]) {
            const auto next = i + 1 < cp932.size() ? static_cast<unsigned char>(cp932[i + 1]) : 0;
            if (next == 0xDE && tables.voiced[byte]) {
                AppendCode(out, tables.voiced[byte]);
                ++i;
            } else if (next == 0xDF && tables.semiVoiced[byte]) {
                AppendCode(out, tables.semiVoiced[byte]);
                ++i;
            } else {
                AppendCode(out, full);
            }
            continue;
        }
        out += static_cast<char>(byte);
    }
}

std::string FoldForFind(std::string_view cp932) {
    std::string out;
    FoldForFind(cp932, out);
    return out;
}

bool ContainsFolded(std::string_view text, std::string_view needle) {
    if (needle.empty())
        return true;
    std::size_t boundary = 0; // a character starts here
    for (std::size_t found = text.find(needle); found != std::string_view::npos;
         found = text.find(needle, found + 1)) {
        while (boundary < found) {
            const auto byte = static_cast<unsigned char>(text[boundary]);
            boundary += IsSjisLeadByte(byte) && boundary + 1 < text.size() ? 2 : 1;
        }
        if (boundary == found)
            return true;
    }
    return false;
}
