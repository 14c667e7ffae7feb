/*
 * Reads the sync account and its password and hands both to the document, along one path that may
 * ask the user and one that only reports. Run and RunAutomatically share CanRun as their gate,
 * m_bPreparing to keep a second preparation out, and Start as the last step. Both timers lead to
 * RunAutomatically: m_interval repeats, while m_start fires once, after the start-up delay or to
 * retry after a dialog. The runner may be destroyed during a secret read or the settings dialog,
 * so both paths test a shared flag before touching a member again.
 */
#include "CCalendarSyncRunner.h"

#include "CIniCalendarSync.h"
#include "CMirelDoc.h"
#include "CSecretStore.h"
#include "CalendarSync.h"
#include "IUIServices.h"

#include <QApplication>

#include <algorithm>

namespace {
using Values = CIniCalendarSync::CValues;

// Clears the flag on every way out of the preparation.
class CPreparing final {
public:
    CPreparing(bool& flag, std::shared_ptr<bool> alive) : m_flag(flag), m_alive(std::move(alive)) {
        m_flag = true;
    }
    // m_flag refers to a member of the runner, so it is written only while the runner lives; the
    // held share keeps the alive flag itself readable.
    ~CPreparing() {
        if (*m_alive)
            m_flag = false;
    }
    CPreparing(const CPreparing&) = delete;
    CPreparing& operator=(const CPreparing&) = delete;

private:
    bool& m_flag;
    std::shared_ptr<bool> m_alive;
};

std::string AutomaticRefusal(const CSecretResult& secret) {
    if (secret.status == CSecretResult::Status::notFound)
        return "自動同期できません: パスワードが保存されていません。[設定]の[同期]で入力してください。";
    return "自動同期できません: " + CSecretStore::MessageFor(secret);
}
} // namespace

CCalendarSyncRunner::CCalendarSyncRunner(CMirelDoc& document, QObject* parent)
    : QObject(parent), m_document(document) {
    m_start.setSingleShot(true);
    connect(&m_interval, &QTimer::timeout, this, [this] { RunAutomatically(); });
    connect(&m_start, &QTimer::timeout, this, [this] { RunAutomatically(); });
}

CCalendarSyncRunner::~CCalendarSyncRunner() {
    *m_pAlive = false;
}

bool CCalendarSyncRunner::CanRun() const {
    return !m_bPreparing && !m_document.IsCalendarSyncRunning() && !m_document.IsLoading();
}

void CCalendarSyncRunner::Run() {
    if (!CanRun())
        return;
    // A copy of the pointer, because m_pAlive goes with the runner while this call may still be on
    // the stack.
    const std::shared_ptr<bool> alive = m_pAlive;
    const CPreparing preparing(m_bPreparing, alive);
    Values values = CIniCalendarSync().Read();
    if (values.url.empty()) {
        if (!m_opener || !m_opener(Missing::settings) || !*alive)
            return;
        values = CIniCalendarSync().Read();
        if (values.url.empty())
            return;
    }
    CSecretResult secret = CSecretStore(m_commandPatience).Read(values.url, values.user);
    if (!*alive)
        return;
    if (secret.status == CSecretResult::Status::notFound) {
        if (!m_opener || !m_opener(Missing::password) || !*alive)
            return;
        // The user may have changed the address or user name along with the password, so the
        // secret is looked up under the new values.
        values = CIniCalendarSync().Read();
        if (values.url.empty())
            return;
        secret = CSecretStore(m_commandPatience).Read(values.url, values.user);
        if (!*alive)
            return;
    }
    // A password still not found after the settings were stored ends here too, so the user is
    // asked for it only once.
    if (!secret.Ok()) {
        UIServices().MessageBox("同期できません。" + CSecretStore::MessageFor(secret),
                                MessageBoxButtons::Ok, MessageBoxIcon::Exclamation);
        return;
    }
    Start(values.url, values.user, values.folder, std::move(secret.password));
}

void CCalendarSyncRunner::RunAutomatically() {
    if (!CanRun())
        return;
    const Values values = CIniCalendarSync().Read();
    if (!values.autoSync || values.url.empty())
        return;
    // Tested before the preparation begins, so the command stays available during the wait; the
    // retry passes through all the checks again.
    if (QApplication::activeModalWidget()) {
        m_start.start(kDialogDelay);
        return;
    }
    const std::shared_ptr<bool> alive = m_pAlive;
    const CPreparing preparing(m_bPreparing, alive);
    CSecretResult secret = CSecretStore(m_automaticPatience).Read(values.url, values.user);
    if (!*alive)
        return;
    if (!secret.Ok()) {
        UIServices().ShowStatusText(AutomaticRefusal(secret));
        return;
    }
    Start(values.url, values.user, values.folder, std::move(secret.password));
}

void CCalendarSyncRunner::Start(const std::string& url, const std::string& user,
                                const std::string& folder, std::string password) {
    CSyncSettings settings;
    settings.url = url;
    settings.user = user;
    settings.folder = CIniCalendarSync::SplitFolder(folder);
    // The document tells the status bar how it went.
    m_document.StartCalendarSync(settings, std::move(password), {});
}

void CCalendarSyncRunner::Reschedule() {
    const Values values = CIniCalendarSync().Read();
    if (!values.autoSync || values.url.empty()) {
        m_interval.stop();
        m_start.stop();
        return;
    }
    const std::chrono::milliseconds interval = std::chrono::minutes(values.interval);
    // Starting an active timer begins its count anew: with 30 minutes set and 20 gone, the next
    // sync would come after 30 more instead of 10.
    if (m_interval.isActive() && m_interval.intervalAsDuration() == interval)
        return;
    m_interval.start(interval);
}

void CCalendarSyncRunner::StartAutomatic(std::chrono::milliseconds delay) {
    Reschedule();
    if (m_interval.isActive())
        m_start.start(delay);
}
