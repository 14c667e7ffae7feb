/*
 * Turns the date texts of feed entries into 32-bit stored times. ParseFeedDate looks at the
 * leading digits and hands the whole text to one of two readers, which fill a CDateFields by
 * moving a cursor through the text with small shared helpers. Both readers end in ToStoredTime,
 * the one place where fields become a time and where a result that cannot be stored turns into 0.
 * Nothing is kept between calls, and text after the last part a reader understands is ignored.
 */
#include "FeedDate.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <ctime>
#include <optional>

namespace {
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void SkipSpaces(std::string_view text, size_t& at) {
    while (at < text.size() && IsSpace(text[at]))
        ++at;
}

// Reads an unsigned decimal number of at most `maxDigits` digits (0: any);
// nothing when no digit is there. Large values are clamped so that the
// calendar arithmetic cannot overflow; they come out of range anyway.
std::optional<int> ReadNumber(std::string_view text, size_t& at, size_t maxDigits = 0) {
    const size_t start = at;
    std::int64_t value = 0;
    // The digit limit splits numbers written without a separator: with maxDigits 2, "0900" gives 9
    // and leaves the cursor on "00".
    while (at < text.size() && IsDigit(text[at]) && (maxDigits == 0 || at - start < maxDigits)) {
        if (value < 1'000'000)
            value = value * 10 + (text[at] - '0');
        // Digits beyond the clamp are still consumed, so the cursor ends up after the whole
        // number. The value stops growing at seven digits, at most 9,999,999, which an int holds.
        ++at;
    }
    if (at == start)
        return std::nullopt;
    return static_cast<int>(value);
}

// Month and day start at 1, so a text that gives only a year means 1 January; a missing time means
// midnight.
struct CDateFields {
    int year = 0;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // Seconds east of UTC; none when the text named no zone.
    std::optional<int> offset;
};

// Only the year is checked here. The other fields may be out of range, because timegm and mktime
// normalise them: hour 24 on 7 March becomes midnight of 8 March.
CTime ToStoredTime(const CDateFields& fields) {
    if (fields.year < 1900 || fields.year > 9999)
        return 0;
    std::tm parts{};
    parts.tm_year = fields.year - 1900;
    parts.tm_mon = fields.month - 1;
    parts.tm_mday = fields.day;
    parts.tm_hour = fields.hour;
    parts.tm_min = fields.minute;
    parts.tm_sec = fields.second;
    // Kept in 64 bits so that the range check below sees the true value. For example, 09:05 with
    // an offset of 32400 seconds comes out as 00:05 UTC.
    std::int64_t time = 0;
    if (fields.offset) {
        // timegm reads the fields as UTC; the zone's offset then moves it.
        time = static_cast<std::int64_t>(timegm(&parts)) - *fields.offset;
    } else {
        // -1 lets mktime find out whether daylight saving time applies on that date; the 0 left by
        // the initialisation would claim that it does not.
        parts.tm_isdst = -1;
        time = static_cast<std::int64_t>(std::mktime(&parts));
    }
    // Stored times are 32-bit and after 1970; anything else has no date form.
    if (time <= 0 || time > INT32_MAX)
        return 0;
    return static_cast<CTime>(time);
}

// "+hh:mm", "+hhmm", "+hh" (or "-"), in seconds east of UTC.
std::optional<int> ReadNumericOffset(std::string_view text, size_t& at) {
    if (at >= text.size() || (text[at] != '+' && text[at] != '-'))
        return std::nullopt;
    const int sign = text[at] == '-' ? -1 : 1;
    // Works on a copy of the cursor, so a refusal leaves `at` untouched and ParseRfc822Date can
    // try a zone word from the same spot.
    size_t next = at + 1;
    std::optional<int> hours = ReadNumber(text, next, 2);
    if (!hours)
        return std::nullopt;
    int minutes = 0;
    if (next < text.size() && text[next] == ':')
        ++next;
    if (std::optional<int> read = ReadNumber(text, next, 2))
        minutes = *read;
    at = next;
    // The sign covers the minutes too: "-0330" gives -(3 * 3600 + 30 * 60) = -12600.
    return sign * (*hours * 3600 + minutes * 60);
}

// Consumes the run of letters at the cursor and returns it upper-cased; without a letter there,
// the result is empty and the cursor stays.
std::string UpperWord(std::string_view text, size_t& at) {
    std::string word;
    while (at < text.size() && std::isalpha(static_cast<unsigned char>(text[at])))
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(text[at++])));
    return word;
}

// Expects the name in upper case, as UpperWord delivers it, since the comparison is exact. An
// unknown name gives nothing, and the caller decides what that means.
std::optional<int> NamedZoneOffset(const std::string& zone) {
    struct CZone {
        const char* name;
        int hours;
    };
    static constexpr CZone kZones[] = {
        {"UT", 0},   {"UTC", 0},  {"GMT", 0},  {"Z", 0},    {"JST", 9},  {"EST", -5}, {"EDT", -4},
        {"CST", -6}, {"CDT", -5}, {"MST", -7}, {"MDT", -6}, {"PST", -8}, {"PDT", -7},
    };
    for (const CZone& known : kZones) {
        if (zone == known.name)
            return known.hours * 3600;
    }
    // Military letters: A-I are +1 to +9, K-M +10 to +12 (J is not a zone),
    // N-Y -1 to -12. The RFC 822 text has the signs the other way round; the
    // correction of RFC 1123 and the military use agree on these.
    if (zone.size() == 1) {
        const char letter = zone[0];
        if (letter >= 'A' && letter <= 'I')
            return (letter - 'A' + 1) * 3600;
        if (letter >= 'K' && letter <= 'M')
            return (letter - 'K' + 10) * 3600;
        if (letter >= 'N' && letter <= 'Y')
            return -(letter - 'N' + 1) * 3600;
    }
    return std::nullopt;
}
} // namespace

// Each part is read only when its separator precedes it, so the text may end after any part and
// the remaining fields keep their defaults. Only the year is required.
CTime ParseW3cDate(std::string_view text) {
    size_t at = 0;
    SkipSpaces(text, at);
    CDateFields fields;
    std::optional<int> year = ReadNumber(text, at);
    if (!year)
        return 0;
    fields.year = *year;
    if (at < text.size() && text[at] == '-') {
        ++at;
        if (std::optional<int> month = ReadNumber(text, at))
            fields.month = *month;
        if (at < text.size() && text[at] == '-') {
            ++at;
            if (std::optional<int> day = ReadNumber(text, at))
                fields.day = *day;
        }
    }
    // Asking for a digit after the separator keeps a trailing space, as in "2006-03-07 ", from
    // being taken for the start of a time.
    if (at + 1 < text.size() && (text[at] == 'T' || text[at] == 't' || text[at] == ' ') &&
        IsDigit(text[at + 1])) {
        ++at;
        fields.hour = ReadNumber(text, at).value_or(0);
        if (at < text.size() && text[at] == ':') {
            ++at;
            fields.minute = ReadNumber(text, at).value_or(0);
            if (at < text.size() && text[at] == ':') {
                ++at;
                fields.second = ReadNumber(text, at).value_or(0);
                // A fraction of a second is dropped: stored times are whole seconds.
                if (at < text.size() && (text[at] == '.' || text[at] == ','))
                    for (++at; at < text.size() && IsDigit(text[at]); ++at) {
                    }
            }
        }
        // When neither "Z" nor a numeric offset follows, the offset stays unset and ToStoredTime
        // reads the fields as local time.
        SkipSpaces(text, at);
        if (at < text.size() && (text[at] == 'Z' || text[at] == 'z'))
            fields.offset = 0;
        else
            fields.offset = ReadNumericOffset(text, at);
    }
    return ToStoredTime(fields);
}

CTime ParseRfc822Date(std::string_view text) {
    size_t at = 0;
    SkipSpaces(text, at);
    // The weekday, with or without its comma, says nothing the date does not.
    if (at < text.size() && std::isalpha(static_cast<unsigned char>(text[at]))) {
        (void)UpperWord(text, at);
        if (at < text.size() && text[at] == '.')
            ++at;
        SkipSpaces(text, at);
        if (at < text.size() && text[at] == ',')
            ++at;
        SkipSpaces(text, at);
    }
    CDateFields fields;
    std::optional<int> day = ReadNumber(text, at, 2);
    if (!day)
        return 0;
    fields.day = *day;
    SkipSpaces(text, at);
    // Together with the hyphen skipped before the year, this also admits "07-Mar-2006".
    if (at < text.size() && text[at] == '-')
        ++at;
    const std::string month = UpperWord(text, at);
    static constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                              "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    int monthNumber = 0;
    // Comparing three letters accepts full names as well: "MARCH" matches "MAR". A shorter word
    // matches nothing, and the text is refused.
    for (int i = 0; i < 12 && month.size() >= 3; ++i) {
        if (month.compare(0, 3, kMonths[i]) == 0)
            monthNumber = i + 1;
    }
    if (monthNumber == 0)
        return 0;
    fields.month = monthNumber;
    if (at < text.size() && text[at] == '.')
        ++at;
    SkipSpaces(text, at);
    if (at < text.size() && text[at] == '-')
        ++at;
    // The number of digits, not the value, decides whether a century is added: "06" becomes 2006
    // and "99" becomes 1999, while "0006" stays 6 and is refused by ToStoredTime.
    const size_t yearStart = at;
    std::optional<int> year = ReadNumber(text, at, 4);
    if (!year)
        return 0;
    fields.year = *year;
    if (at - yearStart <= 2)
        fields.year += fields.year < 50 ? 2000 : 1900;
    SkipSpaces(text, at);
    if (std::optional<int> hour = ReadNumber(text, at, 2)) {
        fields.hour = *hour;
        if (at < text.size() && text[at] == ':') {
            ++at;
            fields.minute = ReadNumber(text, at, 2).value_or(0);
            if (at < text.size() && text[at] == ':') {
                ++at;
                fields.second = ReadNumber(text, at, 2).value_or(0);
            }
        }
        SkipSpaces(text, at);
        // The zone is looked for only after a time. An empty zone word leaves the offset unset,
        // meaning local time, whereas an unrecognised one is set to 0.
        if (std::optional<int> offset = ReadNumericOffset(text, at)) {
            fields.offset = offset;
        } else {
            const std::string zone = UpperWord(text, at);
            if (!zone.empty())
                fields.offset = NamedZoneOffset(zone).value_or(0);
        }
    }
    return ToStoredTime(fields);
}

// At least four digits followed by a hyphen, a space or the end select the W3C reader.
// "2006-03-07" has four and goes there; "07 Mar 2006" has two and goes to the other.
CTime ParseFeedDate(std::string_view text) {
    size_t at = 0;
    SkipSpaces(text, at);
    size_t digits = at;
    while (digits < text.size() && IsDigit(text[digits]))
        ++digits;
    const bool looksW3c =
        digits - at >= 4 && (digits == text.size() || text[digits] == '-' || IsSpace(text[digits]));
    return looksW3c ? ParseW3cDate(text) : ParseRfc822Date(text);
}
