#pragma once

#include "CTempDir.h"

#include <ctime>
#include <optional>

// Puts the process in another time zone for as long as it lives: sets TZ and
// has the C library take it up, then restores both. Without the second
// tzset the C library would keep converting in the test's zone.
class CScopedTimeZone final {
public:
    explicit CScopedTimeZone(const char* zone) : m_zone(std::in_place, "TZ", zone) { tzset(); }
    ~CScopedTimeZone() {
        m_zone.reset();
        tzset();
    }
    CScopedTimeZone(const CScopedTimeZone&) = delete;
    CScopedTimeZone& operator=(const CScopedTimeZone&) = delete;

private:
    std::optional<CScopedEnv> m_zone;
};
