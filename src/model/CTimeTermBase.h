#pragma once

#include "CObject.h"
#include "TimeUtil.h"

#include <stdexcept>

// Raised by Duration when the span lacks a start or an end. Its text is "ng".
class CSpanError final : public std::runtime_error {
public:
    CSpanError() : std::runtime_error("ng") {}
};

// A stored pair of times, start and end; 0 means unset. Nothing keeps the
// start before the end, so lengths may be negative.
class CTimeTermBase : public CObject {
    DECLARE_SERIAL(CTimeTermBase)

public:
    CTimeTermBase() = default;

    void Serialize(CArchive& archive) override;

    [[nodiscard]] CTime GetStart() const { return m_timeStart; }
    [[nodiscard]] CTime GetEnd() const { return m_timeEnd; }
    void SetStart(CTime start) { m_timeStart = start; }
    void SetEnd(CTime end) { m_timeEnd = end; }
    void SetSpan(CTime start, CTime end) {
        SetStart(start);
        SetEnd(end);
    }
    // Start now, end 30 minutes later.
    void ResetToNow();
    // 1 when both start and end are set.
    [[nodiscard]] int IsValid() const;
    // 0 and `seconds` untouched when incomplete; else end - start and 1.
    int GetDuration(CTime& seconds) const;
    // end - start; throws CSpanError when the span is incomplete.
    [[nodiscard]] CTime Duration() const;
    // Duration / 60, truncated toward zero; throws like Duration.
    [[nodiscard]] CTime DurationMinutes() const;
    // 1 when valid and start <= time < end.
    [[nodiscard]] int Contains(CTime time) const;

protected:
    CTime m_timeStart = 0;
    CTime m_timeEnd = 0;
};
