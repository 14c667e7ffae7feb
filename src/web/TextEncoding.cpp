#include "TextEncoding.h"

#include "Cp932.h"

#include "TextUtil.h"

#include <algorithm>

namespace {
constexpr size_t npos = std::string_view::npos;

bool IsEucByte(unsigned char byte) {
    return byte >= 0xA1 && byte <= 0xFE;
}
bool IsHalfWidthKatakana(unsigned char byte) {
    return byte >= 0xA1 && byte <= 0xDF;
}

// JIS X 0208 row and cell (0x21-0x7E each) to the two Shift_JIS bytes.
void AppendJisAsSjis(std::string& out, unsigned char row, unsigned char cell) {
    int first = ((row - 0x21) >> 1) + 0x81;
    if (first > 0x9F)
        first += 0x40;
    int second;
    if (row & 1)
        second = cell + (cell <= 0x5F ? 0x1F : 0x20);
    else
        second = cell + 0x7E;
    out.push_back(static_cast<char>(first));
    out.push_back(static_cast<char>(second));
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

std::string ConvertEuc(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    auto byteAt = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    size_t i = 0;
    while (i < text.size()) {
        unsigned char byte = byteAt(i);
        bool hasNext = i + 1 < text.size();
        if (byte == 0x8E) {
            if (hasNext && IsHalfWidthKatakana(byteAt(i + 1))) {
                out.push_back(static_cast<char>(byteAt(i + 1)));
                i += 2;
            } else {
                out.push_back('?');
                i += 1;
            }
        } else if (byte == 0x8F) {
            // JIS X 0212 has no Shift_JIS form; passing the bytes through
            // would pair them wrongly with the character that follows.
            if (i + 2 < text.size() && IsEucByte(byteAt(i + 1)) && IsEucByte(byteAt(i + 2))) {
                out.push_back('?');
                i += 3;
            } else {
                out.push_back('?');
                i += 1;
            }
        } else if (IsEucByte(byte)) {
            if (hasNext && IsEucByte(byteAt(i + 1))) {
                AppendJisAsSjis(out, byte & 0x7F, byteAt(i + 1) & 0x7F);
                i += 2;
            } else {
                out.push_back('?');
                i += 1;
            }
        } else {
            out.push_back(static_cast<char>(byte));
            i += 1;
        }
    }
    return out;
}

std::string ConvertToSjis(std::string_view text, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8:
        return ConvertUtf8(text);
    case TextEncoding::EucJp:
        return ConvertEuc(text);
    case TextEncoding::ShiftJis:
        break;
    }
    return std::string(text);
}

TextEncoding DecodeDownloadedText(std::string& text, std::string* pageText) {
    std::string asWritten = pageText ? text : std::string();
    NormalizeTags(text);
    TextEncoding encoding = DetectEncoding(text);
    text = ConvertToSjis(text, encoding);
    if (pageText) {
        *pageText = ConvertToSjis(asWritten, encoding);
        // Normalising changes only ASCII letters, which every conversion maps
        // one to one, so both texts line up. Should they ever not, the
        // normalised text is the safe stand-in.
        if (pageText->size() != text.size())
            *pageText = text;
    }
    return encoding;
}
