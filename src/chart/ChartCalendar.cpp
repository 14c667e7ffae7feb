#include "ChartCalendar.h"

#include <climits>
#include <locale.h>

namespace {

constexpr std::size_t kMaxHeadingLength = 127;

// Switches the calling thread to the "C" locale and back. The Qt build sets
// the user's locale for the whole process, which would turn "%a" into a
// localised weekday; uselocale leaves other threads alone.
class CScopedCLocale final {
public:
    CScopedCLocale() {
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
        if (cLocale)
            m_previous = uselocale(cLocale);
    }
    ~CScopedCLocale() {
        if (m_previous)
            uselocale(m_previous);
    }
    CScopedCLocale(const CScopedCLocale&) = delete;
    CScopedCLocale& operator=(const CScopedCLocale&) = delete;

private:
    locale_t m_previous{};
};

} // namespace

bool ChartCalendarFields(CTime time, std::tm& out) {
    if (time == -1)
        return false;
    const std::time_t value = static_cast<std::time_t>(time);
    return localtime_r(&value, &out) != nullptr;
}

CTime ChartMonthStart(std::int64_t year, int month) {
    // MakeLocalTime takes an int year and subtracts 1900 from it.
    if (year > INT_MAX || year < std::int64_t{INT_MIN} + 1900)
        return -1;
    return MakeLocalTime(static_cast<int>(year), month + 1, 1);
}

CTime ChartOffset(CTime origin, std::int64_t count, std::int64_t seconds) {
    CTime distance = 0;
    CTime result = 0;
    if (__builtin_mul_overflow(count, seconds, &distance) ||
        __builtin_add_overflow(origin, distance, &result))
        return -1;
    return result;
}

std::string FormatChartHeading(CTime time, const std::string& format) {
    CScopedCLocale cLocale;
    std::string text = FormatTime(time, format.c_str());
    if (text.size() > kMaxHeadingLength)
        return {};
    return text;
}
