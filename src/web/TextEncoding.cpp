#include "TextEncoding.h"

#include "CIconv.h"
#include "Cp932.h"

#include <array>
#include <memory>

namespace {
constexpr size_t npos = std::string_view::npos;
constexpr char32_t kReplacement = 0xFFFD;

bool IsEucByte(unsigned char byte) {
    return byte >= 0xA1 && byte <= 0xFE;
}
bool IsHalfWidthKatakana(unsigned char byte) {
    return byte >= 0xA1 && byte <= 0xDF;
}

// JIS X 0208 row and cell (0x21-0x7E each) as the two Shift_JIS bytes, for
// the rows EUC-JP has no character in but code page 932 has (the NEC special
// characters and the NEC-selected IBM extensions).
std::string JisAsSjis(unsigned char row, unsigned char cell) {
    int first = ((row - 0x21) >> 1) + 0x81;
    if (first > 0x9F)
        first += 0x40;
    const int second = (row & 1) ? cell + (cell <= 0x5F ? 0x1F : 0x20) : cell + 0x7E;
    return {static_cast<char>(first), static_cast<char>(second)};
}

// The one character `bytes` decode to, or 0.
char32_t SingleCharacter(const CIconv& converter, std::string_view bytes) {
    const std::string utf8 =
        converter.Convert(bytes, std::string_view("\0", 1), [](std::string_view) { return size_t{1}; });
    size_t offset = 0;
    if (utf8.empty() || utf8[0] == '\0')
        return 0;
    const char32_t character = NextCodePoint(utf8, offset);
    return offset == utf8.size() && character != kReplacement ? character : 0;
}

// Row-major 94 x 94 tables of the two-byte (JIS X 0208) and three-byte
// (JIS X 0212) characters, 0 where there is none. Read once from the system:
// a page is millions of characters, a conversion each through iconv too slow.
struct CEucTables {
    std::array<char32_t, 94 * 94> jisX0208{};
    std::array<char32_t, 94 * 94> jisX0212{};
};

std::unique_ptr<CEucTables> BuildEucTables() {
    auto tables = std::make_unique<CEucTables>();
    const CIconv eucJp("UTF-8", "EUC-JP");
    for (int row = 0; row < 94; ++row) {
        for (int cell = 0; cell < 94; ++cell) {
            const auto lead = static_cast<char>(0xA1 + row);
            const auto trail = static_cast<char>(0xA1 + cell);
            char32_t character = SingleCharacter(eucJp, std::string{lead, trail});
            if (character == 0) {
                const std::string fallback =
                    Cp932ToUtf8(JisAsSjis(static_cast<unsigned char>(0x21 + row),
                                          static_cast<unsigned char>(0x21 + cell)));
                size_t offset = 0;
                const char32_t sjis = NextCodePoint(fallback, offset);
                if (offset == fallback.size() && sjis != '?')
                    character = sjis;
            }
            tables->jisX0208[row * 94 + cell] = character;
            tables->jisX0212[row * 94 + cell] =
                SingleCharacter(eucJp, std::string{'\x8F', lead, trail});
        }
    }
    return tables;
}

const CEucTables& EucTables() {
    static const std::unique_ptr<CEucTables> tables = BuildEucTables();
    return *tables;
}

size_t TableIndex(unsigned char lead, unsigned char trail) {
    return static_cast<size_t>(lead - 0xA1) * 94 + (trail - 0xA1);
}
} // namespace

void NormalizeTags(std::string& text) {
    bool inTag = false;
    for (char& byte : text) {
        if (!inTag) {
            inTag = byte == '<';
            continue;
        }
        if (byte == '>')
            inTag = false;
        else if (byte >= 'a' && byte <= 'z')
            byte = static_cast<char>(byte - 'a' + 'A');
    }
}

std::string DeclaredEncodingName(std::string_view normalisedText) {
    // The first tag is the text between the first "<" and the first ">"; with
    // no "<" it runs from the start, with no ">" (or ">" first) it is empty.
    size_t open = normalisedText.find('<');
    size_t close = normalisedText.find('>');
    size_t start = open == npos ? 0 : open + 1;
    if (close == npos || close < start)
        return {};
    std::string declaration;
    for (char byte : normalisedText.substr(start, close - start)) {
        if (byte != ' ')
            declaration.push_back(byte);
    }

    // The name lies between the third and the fourth double quote. The search
    // for the third starts after the second; when there is no second quote it
    // starts at 0 again, so odd quote counts give an empty name or the text
    // before the first quote, never a value from outside the tag.
    size_t first = declaration.find('"');
    size_t second = declaration.find('"', first == npos ? 0 : first + 1);
    size_t third = declaration.find('"', second == npos ? 0 : second + 1);
    size_t nameStart = third == npos ? 0 : third + 1;
    size_t nameEnd = declaration.find('"', nameStart);
    if (nameEnd == npos)
        return {};
    return declaration.substr(nameStart, nameEnd - nameStart);
}

TextEncoding DetectEncoding(std::string_view normalisedText) {
    std::string name = DeclaredEncodingName(normalisedText);
    if (name == "UTF-8")
        return TextEncoding::Utf8;
    if (name == "EUC-JP")
        return TextEncoding::EucJp;
    if (name == "SHIFT-JIS")
        return TextEncoding::ShiftJis;
    return GuessEncoding(normalisedText);
}

TextEncoding GuessEncoding(std::string_view normalisedText) {
    // Plain byte searches: the encoding is not known yet, so there are no
    // character boundaries to respect.
    if (normalisedText.find("EUC-JP") != npos)
        return TextEncoding::EucJp;
    if (normalisedText.find("UTF-8") != npos)
        return TextEncoding::Utf8;
    return TextEncoding::ShiftJis;
}

std::string ConvertUtf8(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    return ValidUtf8(text);
}

std::string ConvertEuc(std::string_view text, size_t* badSpots) {
    std::string out;
    out.reserve(text.size() * 3 / 2);
    size_t replaced = 0;
    const auto append = [&](char32_t character) {
        if (character == 0) {
            character = kReplacement;
            ++replaced;
        }
        AppendUtf8(out, character);
    };
    const auto byteAt = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const auto eucByteAt = [&](size_t i) { return i < text.size() && IsEucByte(byteAt(i)); };
    const CEucTables* tables = nullptr;
    for (size_t i = 0; i < text.size();) {
        const unsigned char byte = byteAt(i);
        if (byte < 0x80) {
            out.push_back(static_cast<char>(byte));
            ++i;
            continue;
        }
        if (!tables)
            tables = &EucTables();
        if (byte == 0x8E && i + 1 < text.size() && IsHalfWidthKatakana(byteAt(i + 1))) {
            append(0xFF61 + (byteAt(i + 1) - 0xA1));
            i += 2;
        } else if (byte == 0x8F && eucByteAt(i + 1) && eucByteAt(i + 2)) {
            append(tables->jisX0212[TableIndex(byteAt(i + 1), byteAt(i + 2))]);
            i += 3;
        } else if (IsEucByte(byte) && eucByteAt(i + 1)) {
            // A pair of the right form without a character is one bad spot:
            // its second byte could not start a character of its own anyway.
            append(tables->jisX0208[TableIndex(byte, byteAt(i + 1))]);
            i += 2;
        } else {
            append(0);
            ++i;
        }
    }
    if (badSpots)
        *badSpots = replaced;
    return out;
}

std::string DecodeToUtf8(std::string_view text, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8:
        return ConvertUtf8(text);
    case TextEncoding::EucJp:
        return ConvertEuc(text);
    case TextEncoding::ShiftJis:
        break;
    }
    return Cp932ToUtf8(text);
}

TextEncoding DecodeDownloadedText(std::string& text, std::string* pageText) {
    std::string normalised = text;
    NormalizeTags(normalised);
    const TextEncoding encoding = DetectEncoding(normalised);
    normalised.clear();
    // Upper-casing the decoded text changes ASCII letters only, so the two
    // texts line up byte for byte.
    std::string decoded = DecodeToUtf8(text, encoding);
    text = decoded;
    NormalizeTags(text);
    if (pageText)
        *pageText = std::move(decoded);
    return encoding;
}
