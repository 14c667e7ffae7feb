#include "TimeUtil.h"

#include <utility>

namespace {
std::function<CTime()>& Clock() {
    static std::function<CTime()> clock;
    return clock;
}
} // namespace

CTime TimeNow() {
    if (Clock())
        return Clock()();
    return static_cast<CTime>(std::time(nullptr));
}

bool LocalTime(CTime time, std::tm& out) {
    if (time < 0)
        return false;
    std::time_t value = static_cast<std::time_t>(time);
    return localtime_r(&value, &out) != nullptr;
}

std::string FormatTime(CTime time, const char* format) {
    std::tm parts{};
    if (!LocalTime(time, parts))
        return {};
    char buffer[256];
    size_t length = std::strftime(buffer, sizeof buffer, format, &parts);
    return std::string(buffer, length);
}

CTime MakeLocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_isdst = -1;
    return static_cast<CTime>(std::mktime(&parts));
}

CScopedClock::CScopedClock(std::function<CTime()> clock)
    : m_previous(std::exchange(Clock(), std::move(clock))) {}

CScopedClock::CScopedClock(CTime fixedNow) : CScopedClock([fixedNow] { return fixedNow; }) {}

CScopedClock::~CScopedClock() { Clock() = std::move(m_previous); }
