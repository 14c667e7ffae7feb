#include "FeedEncoding.h"

#include "CIconv.h"
#include "Cp932.h"
#include "TextEncoding.h"
#include "TextUtil.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

// Marks a spot the source encoding does not allow while converting; such
// spots are counted to judge an encoding, and become U+FFFD in the end.
constexpr char kBadByteMark = '\x01';

size_t OneByte(std::string_view) {
    return 1;
}

struct CConversion {
    std::string utf8;
    size_t badSpots = 0;
    // Characters above ASCII read well (counted for UTF-8 only).
    size_t goodCharacters = 0;
};

// Nothing when iconv does not know the encoding.
std::optional<CConversion> ConvertToUtf8(const char* encoding, std::string_view bytes,
                                         size_t (*charLength)(std::string_view) = &OneByte) {
    const CIconv converter("UTF-8", encoding);
    if (!converter.IsOpen())
        return std::nullopt;
    CConversion result;
    result.utf8 = converter.Convert(bytes, std::string_view(&kBadByteMark, 1), charLength);
    const auto marks = [](std::string_view text) {
        return static_cast<size_t>(std::count(text.begin(), text.end(), kBadByteMark));
    };
    const size_t before = marks(bytes);
    const size_t after = marks(result.utf8);
    result.badSpots = after > before ? after - before : 0;
    return result;
}

// UTF-8 is checked here rather than by iconv, which lets the five- and
// six-byte forms of old UTF-8 through; each malformed sequence is one bad
// spot.
CConversion ConvertUtf8(std::string_view bytes) {
    CConversion result;
    result.utf8.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        const size_t start = at;
        const char32_t character = NextCodePoint(bytes, at);
        if (character == 0xFFFD && bytes.substr(start, 3) != "\xEF\xBF\xBD") {
            result.utf8.push_back(kBadByteMark);
            ++result.badSpots;
        } else {
            result.goodCharacters += at - start > 1 ? 1 : 0;
            result.utf8.append(bytes.substr(start, at - start));
        }
    }
    return result;
}

CConversion ConvertCp932(std::string_view bytes) {
    return *ConvertToUtf8("CP932", bytes);
}

// EUC-JP is read as pages are read, with the NEC and IBM extension rows and
// JIS X 0212; bad spots come back as U+FFFD, counted.
CConversion ConvertEucJp(std::string_view bytes) {
    CConversion result;
    result.utf8 = ConvertEuc(bytes, &result.badSpots);
    return result;
}

std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// The encoding an XML declaration at the very start names, upper-cased with
// "_" as "-"; empty when there is none.
std::string DeclaredEncoding(std::string_view bytes) {
    size_t at = 0;
    while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at])))
        ++at;
    if (bytes.substr(at, 5) != "<?xml")
        return {};
    const std::string_view declaration = bytes.substr(at, bytes.find("?>", at) - at);
    const size_t name = declaration.find("encoding");
    if (name == std::string_view::npos)
        return {};
    size_t quote = declaration.find_first_of("\"'", name);
    if (quote == std::string_view::npos)
        return {};
    const size_t end = declaration.find(declaration[quote], quote + 1);
    if (end == std::string_view::npos)
        return {};
    std::string encoding = UpperAscii(declaration.substr(quote + 1, end - quote - 1));
    std::replace(encoding.begin(), encoding.end(), '_', '-');
    encoding.erase(
        std::remove_if(encoding.begin(), encoding.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)); }),
        encoding.end());
    return encoding;
}

bool IsOneOf(const std::string& name, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
}

bool IsShiftJisName(const std::string& name) {
    return IsOneOf(name, {"SHIFT-JIS", "SJIS", "X-SJIS", "MS-KANJI", "CSSHIFTJIS", "WINDOWS-31J",
                          "CP932", "MS932", "X-MS-CP932", "SHIFT-JIS-2004", "SHIFT-JISX0213"});
}

bool IsEucJpName(const std::string& name) {
    return IsOneOf(name, {"EUC-JP", "EUCJP", "X-EUC-JP", "CSEUCPKDFMTJAPANESE", "EUC-JP-MS",
                          "EUC-JIS-2004", "EUC-JISX0213"});
}

bool IsUtf8Name(const std::string& name) {
    return IsOneOf(name, {"UTF-8", "UTF8"});
}

bool HasHighBytes(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Whether every byte above ASCII belongs to a well-formed EUC-JP character.
bool LooksLikeEucJp(std::string_view bytes) {
    const auto isEucByte = [&](size_t i) {
        return i < bytes.size() && static_cast<unsigned char>(bytes[i]) >= 0xA1 &&
               static_cast<unsigned char>(bytes[i]) <= 0xFE;
    };
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80)
            continue;
        if (byte == 0x8F && isEucByte(i + 1) && isEucByte(i + 2)) {
            i += 2;
            continue;
        }
        const bool katakana = byte == 0x8E && isEucByte(i + 1) &&
                              static_cast<unsigned char>(bytes[i + 1]) <= 0xDF;
        if (!katakana && !(isEucByte(i) && isEucByte(i + 1)))
            return false;
        ++i;
    }
    return true;
}

// For bytes whose declaration is missing, wrong or unknown: UTF-8 when they
// are valid UTF-8, else EUC-JP when they say so somewhere (as the page reader
// guesses) or every non-ASCII byte fits EUC-JP, else Shift_JIS; but UTF-8
// still when it reads at least twice as many characters well as badly, or
// the other reading finds as many bad spots: a UTF-8 feed with a broken
// byte is not a Shift_JIS feed, whereas Shift_JIS read as UTF-8 is almost
// nothing but bad spots.
CConversion GuessAndConvert(std::string_view bytes) {
    CConversion utf8 = ConvertUtf8(bytes);
    if (utf8.badSpots == 0 || utf8.goodCharacters >= 2 * utf8.badSpots)
        return utf8;
    CConversion other = UpperAscii(bytes).find("EUC-JP") != std::string::npos || LooksLikeEucJp(bytes)
                            ? ConvertEucJp(bytes)
                            : ConvertCp932(bytes);
    return other.badSpots < utf8.badSpots ? other : utf8;
}

// Japanese feeds are sometimes declared Shift_JIS or EUC-JP but written in
// UTF-8 (or the other way round); the declared reading wins unless it finds
// bad bytes where another reading finds none.
CConversion ConvertDeclaredJapanese(std::string_view bytes, bool shiftJis) {
    CConversion declared = shiftJis ? ConvertCp932(bytes) : ConvertEucJp(bytes);
    if (declared.badSpots == 0)
        return declared;
    CConversion guessed = GuessAndConvert(bytes);
    return guessed.badSpots < declared.badSpots ? guessed : declared;
}

CConversion DecodeFeedBytes(std::string_view bytes) {
    struct CByteOrder {
        std::string_view start;
        const char* encoding;
        size_t markLength;
    };
    // UTF-32 first: its little-endian mark begins like UTF-16's.
    static const CByteOrder kMarks[] = {
        {std::string_view("\x00\x00\xFE\xFF", 4), "UTF-32BE", 4},
        {std::string_view("\xFF\xFE\x00\x00", 4), "UTF-32LE", 4},
        {"\xEF\xBB\xBF", "UTF-8", 3},
        {"\xFE\xFF", "UTF-16BE", 2},
        {"\xFF\xFE", "UTF-16LE", 2},
        // Without a mark, the first "<" shows the width and order of the units.
        {std::string_view("\x00\x00\x00<", 4), "UTF-32BE", 0},
        {std::string_view("<\x00\x00\x00", 4), "UTF-32LE", 0},
        {std::string_view("\x00<\x00", 3), "UTF-16BE", 0},
        {std::string_view("<\x00", 2), "UTF-16LE", 0},
    };
    for (const CByteOrder& mark : kMarks) {
        if (!bytes.starts_with(mark.start))
            continue;
        const std::string_view rest = bytes.substr(mark.markLength);
        if (std::string_view(mark.encoding) == "UTF-8")
            return ConvertUtf8(rest);
        return *ConvertToUtf8(mark.encoding, rest);
    }

    const std::string declared = DeclaredEncoding(bytes);
    if (IsShiftJisName(declared))
        return ConvertDeclaredJapanese(bytes, true);
    if (IsEucJpName(declared))
        return ConvertDeclaredJapanese(bytes, false);
    if (declared.empty() || IsUtf8Name(declared) || !HasHighBytes(bytes))
        return GuessAndConvert(bytes);
    // ISO-8859-1 and ASCII declarations mostly mean windows-1252, as browsers
    // read them: its extra letters (curly quotes, the euro) are what such
    // feeds actually hold in 0x80-0x9F.
    const char* encoding =
        IsOneOf(declared, {"ISO-8859-1", "LATIN1", "ISO8859-1", "US-ASCII", "ASCII"})
            ? "WINDOWS-1252"
            : declared.c_str();
    if (std::optional<CConversion> converted = ConvertToUtf8(encoding, bytes))
        return *converted;
    return GuessAndConvert(bytes);
}

// Control characters XML does not allow would make the parser drop text, and
// mean nothing to a reader: they go. The marks of bad spots become U+FFFD.
std::string WithoutControlCharacters(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 || c == '\t' || c == '\n' || c == '\r')
            out.push_back(c);
        else if (c == kBadByteMark)
            out.append("\xEF\xBF\xBD");
    }
    return out;
}
} // namespace

std::string FeedBytesToUtf8(std::string_view bytes) {
    std::string utf8 = WithoutControlCharacters(DecodeFeedBytes(bytes).utf8);
    // Whatever iconv let through that is no UTF-8 never reaches the program.
    return IsValidUtf8(utf8) ? utf8 : ValidUtf8(utf8);
}
