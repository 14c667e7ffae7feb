#pragma once

#include "CChartScale.h"
#include "CScopedIniPath.h"
#include "CScopedTimeZone.h"
#include "CTempDir.h"
#include "IPainter.h"
#include "TimeUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

// A local date and time in the zone in force when it is turned into a time.
struct Moment {
    int year;
    int month;
    int day;
    int hour = 0;
    int minute = 0;
};

[[nodiscard]] inline CTime At(const Moment& moment) {
    return MakeLocalTime(moment.year, moment.month, moment.day, moment.hour, moment.minute);
}

// The colours a scale uses when the settings hold none of their own.
inline constexpr COLORREF kBase1 = RGB(255, 255, 255);
inline constexpr COLORREF kBase2 = RGB(239, 239, 239);
inline constexpr COLORREF kOffTime = RGB(192, 192, 192);
inline constexpr COLORREF kSaturday = RGB(230, 230, 255);
inline constexpr COLORREF kSunday = RGB(255, 192, 192);

// A scale as the chart makes it for `mode`, with the present at `now`.
[[nodiscard]] inline std::unique_ptr<CChartScale> CreateScaleAt(int mode, const Moment& now) {
    CScopedClock clock(At(now));
    return CreateChartScale(mode);
}

// Each test has a settings file of its own, so colours one test writes never
// reach another.
class ChartScaleTest : public ::testing::Test {
protected:
    CTempDir m_folder;
    std::string m_iniPath = m_folder.File("tolvar2.ini");
    CScopedIniPath m_ini{m_iniPath};
};

// For a table row that runs in another time zone (nullptr: the test's own).
class CRowTimeZone final {
public:
    explicit CRowTimeZone(const char* zone) {
        if (zone)
            m_zone.emplace(zone);
    }

private:
    std::optional<CScopedTimeZone> m_zone;
};
