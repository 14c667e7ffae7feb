#include "CalendarSync.h"

#include "CDataArray.h"

struct CSyncState::CImpl {};

CSyncState::CSyncState() : m_pImpl(std::make_unique<CImpl>()) {}
CSyncState::~CSyncState() = default;
CSyncState::CSyncState(CSyncState&&) noexcept = default;
CSyncState& CSyncState::operator=(CSyncState&&) noexcept = default;
CSyncState::CSyncState(const CSyncState& other) : m_pImpl(std::make_unique<CImpl>(*other.m_pImpl)) {}
CSyncState& CSyncState::operator=(const CSyncState& other) {
    *m_pImpl = *other.m_pImpl;
    return *this;
}
bool CSyncState::Load(const std::string&) { return true; }
bool CSyncState::Save(const std::string&) const { return true; }

struct CCalendarSync::CImpl {
    CSyncState state;
    CSyncReport report;
};

CCalendarSync::CCalendarSync(const CDataArray&, const CItemBase*, CSyncSettings, CSyncState state)
    : m_pImpl(std::make_unique<CImpl>()) {
    m_pImpl->state = std::move(state);
}
CCalendarSync::~CCalendarSync() = default;
void CCalendarSync::Exchange(const std::string&, const std::atomic<bool>*) {
    m_pImpl->report.failure = "同期できません。";
    m_pImpl->report.failureKind = CSyncReport::Failure::server;
}
CSyncReport CCalendarSync::Apply(CDataArray&, CItemBase*) { return m_pImpl->report; }
CSyncState CCalendarSync::TakeState() { return std::move(m_pImpl->state); }

std::string SyncStatusText(const CSyncReport& report) {
    if (!report.succeeded)
        return report.failure;
    return "同期終了(送信" + std::to_string(report.sent) + "件、受信" +
           std::to_string(report.received) + "件、競合" + std::to_string(report.conflicts) + "件)";
}

std::string SyncStatePath(const std::string& documentPath, const std::string& url) {
    return documentPath + url;
}
