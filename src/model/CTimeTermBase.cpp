/*
 * Stores, resets and measures a span of two times. The lengths all rest on GetDuration: Duration
 * turns its failure into an exception, which DurationMinutes lets through.
 */
#include "CTimeTermBase.h"

#include "CArchive.h"

IMPLEMENT_SERIAL(CTimeTermBase, CObject, 1)

namespace {
constexpr CTime kDefaultLength = 30 * 60;
}

void CTimeTermBase::Serialize(CArchive& archive) {
    if (archive.IsStoring()) {
        archive.WriteTime(m_timeStart);
        archive.WriteTime(m_timeEnd);
        return;
    }
    m_timeStart = archive.ReadTime();
    m_timeEnd = archive.ReadTime();
}

void CTimeTermBase::ResetToNow() {
    m_timeStart = TimeNow();
    // Derived from the stored start, not a second clock reading, so the length is exactly 1800
    // seconds.
    m_timeEnd = m_timeStart + kDefaultLength;
}

int CTimeTermBase::IsValid() const { return m_timeStart != 0 && m_timeEnd != 0 ? 1 : 0; }

int CTimeTermBase::GetDuration(CTime& seconds) const {
    if (!IsValid())
        return 0;
    seconds = m_timeEnd - m_timeStart;
    return 1;
}

CTime CTimeTermBase::Duration() const {
    CTime seconds = 0;
    if (!GetDuration(seconds))
        throw CSpanError();
    return seconds;
}

CTime CTimeTermBase::DurationMinutes() const { return Duration() / 60; }

int CTimeTermBase::Contains(CTime time) const {
    // A span from 100 to 160 contains 159 but not 160, so adjoining spans never share a moment.
    return IsValid() && m_timeStart <= time && time < m_timeEnd ? 1 : 0;
}
