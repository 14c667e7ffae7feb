#include "FeedEncoding.h"

#include "CIconv.h"
#include "TextEncoding.h"
#include "TextUtil.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

// Marks a spot the source encoding does not allow while converting; such
// spots are counted to judge an encoding, and become "?" in the end.
constexpr char kBadByteMark = '\x01';

size_t OneByte(std::string_view) {
    return 1;
}

struct CConversion {
    std::string utf8;
    size_t badSpots = 0;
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

CConversion ConvertCp932(std::string_view bytes) {
    return *ConvertToUtf8("CP932", bytes);
}

// EUC-JP goes through the program's own arithmetic conversion to Shift_JIS,
// so that a feed reads exactly as the rest of the program reads EUC-JP pages
// (NEC and IBM extension rows included).
CConversion ConvertEucJp(std::string_view bytes) {
    return ConvertCp932(ConvertEuc(bytes));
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
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80)
            continue;
        if (i + 1 >= bytes.size())
            return false;
        const auto next = static_cast<unsigned char>(bytes[i + 1]);
        const bool pair = (byte >= 0xA1 && byte <= 0xFE && next >= 0xA1 && next <= 0xFE) ||
                          (byte == 0x8E && next >= 0xA1 && next <= 0xDF);
        if (!pair)
            return false;
        ++i;
    }
    return true;
}

// For bytes whose declaration is missing, wrong or unknown: UTF-8 when they
// are valid UTF-8, EUC-JP when they say so somewhere (as the page reader
// guesses) or every non-ASCII byte fits EUC-JP, otherwise Shift_JIS.
CConversion GuessAndConvert(std::string_view bytes) {
    CConversion utf8 = *ConvertToUtf8("UTF-8", bytes, &Utf8SequenceLength);
    if (utf8.badSpots == 0)
        return utf8;
    if (UpperAscii(bytes).find("EUC-JP") != std::string::npos || LooksLikeEucJp(bytes))
        return ConvertEucJp(bytes);
    return ConvertCp932(bytes);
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
            return *ConvertToUtf8("UTF-8", rest, &Utf8SequenceLength);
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

// Control characters XML does not allow would make the parser drop text.
void ReplaceControlCharacters(std::string& utf8) {
    for (char& c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r')
            c = c == kBadByteMark ? '?' : ' ';
    }
}
} // namespace

std::string FeedBytesToUtf8(std::string_view bytes) {
    std::string utf8 = DecodeFeedBytes(bytes).utf8;
    ReplaceControlCharacters(utf8);
    return utf8;
}
