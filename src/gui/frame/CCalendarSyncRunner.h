#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class CMirelDoc;

// Starts the document's calendar sync for the user: the command "同期(&Y)"
// and the automatic sync. Both read the account from the settings
// (CIniCalendarSync) and its password from the secret store, and hand them
// to CMirelDoc::StartCalendarSync; the document's report reaches the status
// bar.
//
// The command asks the user for what is missing: without an address, or
// without a stored password, it opens the settings at the sync page, and
// goes on when the user stores them; a secret store that cannot answer is
// shown in a message. The automatic sync never asks: it runs on the interval
// the settings name, and once shortly after the start, only while the
// automatic sync is switched on and an address is set, never while a sync
// (or the command's preparation) is under way, and what it lacks it says in
// the status bar; one due while a dialog is open waits for it.
class CCalendarSyncRunner final : public QObject {
    Q_OBJECT

public:
    enum class Missing { settings, password };
    // Opens the settings at the sync page, with the focus where `missing`
    // says; true when the user stored the sync settings there.
    using SettingsOpener = std::function<bool(Missing missing)>;

    static constexpr std::chrono::milliseconds kDefaultStartDelay = std::chrono::seconds(15);
    // An automatic sync due while a dialog is open comes this much later.
    static constexpr std::chrono::milliseconds kDialogDelay = std::chrono::minutes(1);
    // The command waits longer for the secret store than the automatic sync:
    // the desktop may be asking the user to unlock it.
    static constexpr std::chrono::milliseconds kCommandPatience = std::chrono::minutes(2);
    static constexpr std::chrono::milliseconds kAutomaticPatience = std::chrono::seconds(10);

    explicit CCalendarSyncRunner(CMirelDoc& document, QObject* parent = nullptr);
    ~CCalendarSyncRunner() override;

    void SetSettingsOpener(SettingsOpener opener) { m_opener = std::move(opener); }
    // How long a read of the secret store may take, for the command and the
    // automatic sync alike (kCommandPatience and kAutomaticPatience unless set).
    void SetSecretPatience(std::chrono::milliseconds patience) {
        m_commandPatience = patience;
        m_automaticPatience = patience;
    }

    // Neither a sync nor the command's preparation is under way.
    [[nodiscard]] bool CanRun() const;
    // The command.
    void Run();
    // One automatic sync, when the rules allow it; while a dialog is open it
    // comes kDialogDelay later instead, so that no sync starts under a
    // dialog that may hold an item.
    void RunAutomatically();
    // Reads the settings again: the interval timer runs while the automatic
    // sync is on and an address is set, at the interval they name.
    void Reschedule();
    // The start-up: Reschedule, and one automatic sync after `delay`.
    void StartAutomatic(std::chrono::milliseconds delay = kDefaultStartDelay);

    [[nodiscard]] QTimer& IntervalTimer() { return m_interval; }
    [[nodiscard]] QTimer& StartTimer() { return m_start; }

private:
    void Start(const std::string& url, const std::string& user, const std::string& folder,
               std::string password);

    CMirelDoc& m_document;
    SettingsOpener m_opener;
    std::chrono::milliseconds m_commandPatience = kCommandPatience;
    std::chrono::milliseconds m_automaticPatience = kAutomaticPatience;
    QTimer m_interval;
    QTimer m_start;
    bool m_bPreparing = false;
    // Lets a call that waited in the secret store's or a dialog's event
    // loop see whether the runner is still there.
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};
