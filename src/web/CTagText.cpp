#include "CTagText.h"

#include "TextSearch.h"

#include <climits>
#include <cstdint>
#include <ctime>

namespace {
constexpr size_t npos = std::string_view::npos;

// The starting point of a search, or npos for -1 and offsets past the end.
size_t SearchStart(const std::string& text, int position) {
    if (position < 0 || static_cast<size_t>(position) > text.size())
        return npos;
    return static_cast<size_t>(position);
}

int ToPosition(size_t offset) {
    // An offset too large for an int becomes -1, which callers read as not found.
    return offset > static_cast<size_t>(INT_MAX) ? -1 : static_cast<int>(offset);
}

// A fixed list does not depend on the locale and accepts negative char values, which std::isspace
// does not.
bool IsCSpace(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' ||
           byte == '\r';
}

// The six fields of "%d-%d-%dT%d:%d:%d" read the way sscanf reads them.
// Returns the number of fields stored, or -1 when the input ends before the
// first one (blank content). Numbers too large for an int saturate.
int ScanDateFields(std::string_view text, int (&fields)[6]) {
    static constexpr char separators[] = {'-', '-', 'T', ':', ':'};
    // sscanf would stop at a zero byte, so the text ends there.
    text = text.substr(0, text.find('\0'));
    size_t at = 0;
    for (int field = 0; field < 6; ++field) {
        // The separator must follow the previous number directly; white space is skipped only
        // after it. "2007 -3" therefore stores just the year.
        if (field > 0) {
            if (at >= text.size() || text[at] != separators[field - 1])
                return field;
            ++at;
        }
        while (at < text.size() && IsCSpace(text[at]))
            ++at;
        if (at >= text.size())
            return field == 0 ? -1 : field;
        bool negative = false;
        if (text[at] == '+' || text[at] == '-')
            negative = text[at++] == '-';
        if (at >= text.size() || text[at] < '0' || text[at] > '9')
            return field;
        std::int64_t value = 0;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
            // Once past INT_MAX the value stops growing, so it cannot overflow 64 bits, but the
            // remaining digits are still consumed.
            if (value <= INT_MAX)
                value = value * 10 + (text[at] - '0');
        }
        if (negative)
            value = -value;
        if (value > INT_MAX)
            value = INT_MAX;
        if (value < INT_MIN)
            value = INT_MIN;
        fields[field] = static_cast<int>(value);
    }
    return 6;
}
} // namespace

CTagText CTagText::FindElement(std::string_view name, int& position) const {
    size_t from = SearchStart(m_strText, position);
    position = -1;
    if (from == npos)
        return {};
    std::string opening = "<" + std::string(name);
    size_t tag = FindText(m_strText, opening, from);
    if (tag == npos)
        return {};
    size_t tagEnd = FindText(m_strText, ">", tag + 1);
    if (tagEnd == npos)
        return {};
    size_t contentStart = tagEnd + 1;
    std::string closing = "</" + std::string(name);
    size_t contentEnd = FindText(m_strText, closing, contentStart);
    if (contentEnd == npos)
        return {};
    position = ToPosition(contentEnd + 1);
    return CTagText(m_strText.substr(contentStart, contentEnd - contentStart));
}

CTagText CTagText::FindAnchor(int& position) const {
    size_t from = SearchStart(m_strText, position);
    position = -1;
    if (from == npos)
        return {};
    size_t start = FindText(m_strText, "<A HREF", from);
    if (start == npos)
        return {};
    size_t end = FindText(m_strText, "</A>", start);
    if (end == npos)
        return {};
    end += 4;
    position = ToPosition(end);
    return CTagText(m_strText.substr(start, end - start));
}

CTagText CTagText::FindAnchorAsWritten(int& position, std::string_view pageText) const {
    CTagText anchor = FindAnchor(position);
    if (position < 0 || pageText.size() != m_strText.size())
        return anchor;
    // The position is the anchor's end, so subtracting its length gives the start. That offset
    // fits the page text only because both texts have equal length.
    size_t length = anchor.GetText().size();
    size_t start = static_cast<size_t>(position) - length;
    return CTagText(std::string(pageText.substr(start, length)));
}

CTime CTagText::GetDate(std::string_view name) const {
    int position = 0;
    CTagText element = FindElement(name, position);
    if (position < 0)
        return 0;
    // 25 and 61 mark time fields that were not read; they are turned into 0 below.
    int fields[6] = {0, 0, 0, 25, 61, 61};
    // Blank content gives -1, not 0, and so goes on with the defaults: midnight on 1 January 2006.
    // "2007-3" stores two fields and becomes 1 March 2007, midnight.
    if (ScanDateFields(element.GetText(), fields) == 0)
        return 0;
    auto& [year, month, day, hour, minute, second] = fields;
    if (year == 0)
        year = 2006;
    if (month == 0)
        month = 1;
    if (day == 0)
        day = 1;
    if (hour == 25)
        hour = 0;
    if (minute == 61)
        minute = 0;
    if (second == 61)
        second = 0;

    // Worked out in 64 bits, because subtracting from a year or month near INT_MIN would overflow
    // an int.
    std::int64_t tmYear = static_cast<std::int64_t>(year) - 1900;
    std::int64_t tmMonth = static_cast<std::int64_t>(month) - 1;
    if (tmYear < INT_MIN || tmMonth < INT_MIN)
        return 0;
    std::tm parts{};
    parts.tm_year = static_cast<int>(tmYear);
    parts.tm_mon = static_cast<int>(tmMonth);
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // A negative value lets mktime decide whether daylight saving time applies on that date.
    parts.tm_isdst = -1;
    // mktime carries excess fields over, so month 13 becomes January of the next year. Its failure
    // value, -1, is caught by the range test.
    std::time_t time = std::mktime(&parts);
    // Stored times are 32-bit and 0 or later; anything else has no date form.
    if (time <= 0 || time > INT32_MAX)
        return 0;
    return static_cast<CTime>(time);
}
