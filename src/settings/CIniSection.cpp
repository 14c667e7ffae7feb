/*
 * Carries each read or write of a setting straight through to the file. The Get and Set calls
 * remember the key and pass it with this object's section to the Read and Write primitives, which
 * check the switch and build a CProfileFile for the one access. Integers and colours are turned
 * into text and end in WriteString, so its switch check covers them too. SetEnable goes around
 * that check.
 */
#include "CIniSection.h"

#include "CIniFilePath.h"
#include "CProfileFile.h"
#include "IUIServices.h"
#include "TextUtil.h"

#include <climits>
#include <optional>

namespace {

constexpr std::string_view kEnableKey = "Enable";

// A decimal number at the start of the text ("12abc" is 12); nothing when the
// text does not start with one or it does not fit an int.
std::optional<int> ParseInteger(std::string_view text) {
    size_t position = 0;
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-'))
        negative = text[position++] == '-';
    long long number = 0;
    size_t firstDigit = position;
    while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
        number = number * 10 + (text[position++] - '0');
        // One more than INT_MAX is let through for now, because "-2147483648" is a valid int; the
        // range check after the sign is applied refuses the positive one. Leaving early also keeps
        // a long row of digits from overflowing the sum.
        if (number > static_cast<long long>(INT_MAX) + 1)
            return std::nullopt;
    }
    if (position == firstDigit)
        return std::nullopt;
    number = negative ? -number : number;
    if (number > INT_MAX || number < INT_MIN)
        return std::nullopt;
    return static_cast<int>(number);
}

// Up to eight hexadecimal digits at the start of the text.
std::optional<COLORREF> ParseColor(std::string_view text) {
    COLORREF color = 0;
    size_t digits = 0;
    // Reading stops at the first other character or after eight digits: "ff8z" gives 0xff8, and a
    // ninth digit is ignored.
    for (; digits < text.size() && digits < 8; ++digits) {
        char c = text[digits];
        unsigned value;
        if (c >= '0' && c <= '9')
            value = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            value = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            value = static_cast<unsigned>(c - 'A' + 10);
        else
            break;
        color = color << 4 | value;
    }
    if (digits == 0)
        return std::nullopt;
    return color;
}

} // namespace

CIniSection::CIniSection() : CIniSection(std::string()) {}

// The path is looked up once, here, so a later change of the settings path does not reach an
// existing object.
CIniSection::CIniSection(std::string sectionName)
    : m_strSection(std::move(sectionName)), m_strFilePath(CIniFilePath::Get()) {}

CIniSection::~CIniSection() = default;

int CIniSection::IsEnable() const {
    std::optional<std::string> value =
        CProfileFile(m_strFilePath).ReadValue(m_strSection, kEnableKey);
    // The comparison is exact, so "yes" or "1" switches the section off.
    return !value || *value == "Yes" ? 1 : 0;
}

int CIniSection::SetEnable(int flag) {
    m_nEnable = flag;
    // Written directly, since WriteString does nothing while the section is off and it could then
    // never be switched on again.
    CProfileFile(m_strFilePath).WriteValue(m_strSection, kEnableKey, flag == 1 ? "Yes" : "No");
    return 1;
}

int CIniSection::ReadString(std::string_view section, std::string_view key, std::string& value) {
    if (!IsEnable())
        return 1;
    std::optional<std::string> stored = CProfileFile(m_strFilePath).ReadValue(section, key);
    // A missing key takes the caller's default, cut to the length a stored value may have. If that
    // is not empty it is returned without touching the file; the write below is reached only when
    // the stored text, or the default for a missing key, is empty.
    std::string text = stored ? std::move(*stored) : CProfileFile::CutValue(value);
    if (!text.empty()) {
        value = std::move(text);
        return 1;
    }
    WriteString(section, key, value);
    return 1;
}

int CIniSection::WriteString(std::string_view section, std::string_view key,
                             std::string_view value) {
    if (!IsEnable())
        return 1;
    CProfileFile(m_strFilePath).WriteValue(section, key, value);
    return 1;
}

int CIniSection::ReadInt(std::string_view section, std::string_view key, int& value) {
    if (!IsEnable())
        return 1;
    std::optional<std::string> stored = CProfileFile(m_strFilePath).ReadValue(section, key);
    std::optional<int> number = stored ? ParseInteger(*stored) : std::nullopt;
    // Writing back an equal number also tidies its text: with a default of 12, a stored "12abc"
    // becomes "12".
    if (!number || *number == value) {
        WriteInt(section, key, value);
        return 1;
    }
    value = *number;
    return 1;
}

int CIniSection::WriteInt(std::string_view section, std::string_view key, int value) {
    return WriteString(section, key, Format("%d", value));
}

int CIniSection::GetString(std::string_view key, std::string& value) {
    RememberKey(key);
    return ReadString(m_strSection, key, value);
}

int CIniSection::GetInt(std::string_view key, int& value) {
    RememberKey(key);
    return ReadInt(m_strSection, key, value);
}

int CIniSection::SetString(std::string_view key, std::string_view value) {
    RememberKey(key);
    return WriteString(m_strSection, key, value);
}

int CIniSection::SetInt(std::string_view key, int value) {
    RememberKey(key);
    return WriteInt(m_strSection, key, value);
}

int CIniSection::GetColor(std::string_view key, COLORREF& color) {
    std::string text;
    // The text starts out empty rather than as the caller's colour, so with a missing key or a
    // switched-off section nothing parses and `color` keeps its incoming value.
    GetString(key, text);
    if (std::optional<COLORREF> parsed = ParseColor(text))
        color = *parsed;
    return 1;
}

int CIniSection::SetColor(std::string_view key, COLORREF color) {
    // Eight padded digits are just what ParseColor takes: 0x00c0c0ff is stored as "00c0c0ff" and
    // reads back the same.
    return SetString(key, Format("%08x", color));
}

int CIniSection::DeleteIniFile() {
    // Without a path there is nothing to delete, and the user is not shown the failure message.
    if (m_strFilePath.empty())
        return 1;
    if (!CProfileFile(m_strFilePath).Delete())
        UIServices().MessageBox(std::string("INIファイルの削除に失敗しした"), MessageBoxButtons::Ok);
    return 1;
}
