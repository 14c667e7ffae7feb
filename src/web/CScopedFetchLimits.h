#pragma once

#include "CURLCtrl.h"

// Makes every download made while it lives start with `limits` instead of
// the program's own, for tests of code that makes its downloads itself (the
// views): a dead server then costs them a second, not half a minute. Scopes
// nest: the newest one alive wins, and each restores what was there before
// it. Made and ended on the thread that makes the downloads. Not for use by
// the program itself.
class CScopedFetchLimits final {
public:
    explicit CScopedFetchLimits(const CFetchLimits& limits);
    ~CScopedFetchLimits();
    CScopedFetchLimits(const CScopedFetchLimits&) = delete;
    CScopedFetchLimits& operator=(const CScopedFetchLimits&) = delete;

    // The limits a download made now starts with.
    [[nodiscard]] static CFetchLimits Current();

private:
    CFetchLimits m_limits;
    const CScopedFetchLimits* m_pOlder;
};
