#pragma once

#include "CMirelDoc.h"
#include "IDesktopNotifications.h"
#include "IReminderNotifier.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CItemBase;
class CItemTodo;

// Reminders told on the desktop as well: when a reminder opens while the
// main window is out of the user's sight, and the setting
// (Reminder/DesktopNotification) is on, each of its tasks is sent to the
// desktop's notification service with its name and due time, and with the
// buttons "完了にする" (the task becomes done), "1日延期する" (postponed by
// one day, as the popup postpones) and "開く" (the window comes up with the
// task selected), which act through the document's item view as the popup's
// actions do.
//
// A notification holds its task only until the task leaves the document
// (deleted, or the document closed, replaced or restored by an undo): then
// the notification is taken off the desktop and its buttons do nothing, so
// they never reach an item made later at the same address. Without a
// notification service nothing is shown and nothing fails.
//
// Lives as long as the program's document, which must outlive it; the
// service must outlive it too.
class CReminderNotices final : public IReminderNotifier, private IDesktopNotifications::IListener {
public:
    // Keys of the buttons; "default" is the service's key for a click on the
    // notification itself.
    static constexpr const char* kCompleteAction = "complete";
    static constexpr const char* kPostponeAction = "postpone";
    static constexpr const char* kOpenAction = "open";
    static constexpr const char* kDefaultAction = "default";

    // What the reminders need of the main window.
    struct CWindow {
        // The user can see the window now.
        std::function<bool()> isSeen;
        // Brings the window up in front of the user.
        std::function<void()> show;
    };

    CReminderNotices(CMirelDoc& document, IDesktopNotifications& service, CWindow window);
    ~CReminderNotices() override;
    CReminderNotices(const CReminderNotices&) = delete;
    CReminderNotices& operator=(const CReminderNotices&) = delete;

    void OnReminderOpened(const std::vector<CItemBase*>& items) override;

    // What the desktop shows for the task.
    [[nodiscard]] static IDesktopNotifications::CNotification NotificationFor(const CItemTodo& task);

private:
    // A notification sent for a task; the id is 0 until the service answers.
    struct CNotice {
        int request = 0;
        std::uint32_t id = 0;
        CItemBase* item = nullptr;
    };

    void OnNotificationShown(int request, std::uint32_t id) override;
    void OnNotificationFailed(int request) override;
    void OnNotificationAction(std::uint32_t id, const std::string& action) override;
    void OnNotificationClosed(std::uint32_t id) override;
    void OnItemsLeaving(const CMirelDoc::CLeavingItems* leaving);
    // The notice's action, or its end without one, came; null for none.
    void OnNoticeEnded(std::vector<CNotice>::iterator notice, const std::string* action);
    void Act(CItemBase& item, const std::string& action);
    // Signals may overtake the answer that tells a notification's id; while
    // answers are due, those for unknown ids wait here for them.
    void KeepEarlySignal(std::uint32_t id, std::optional<std::string> action);
    [[nodiscard]] bool AreAnswersDue() const;

    // A signal about a notification whose id was not known yet: an action,
    // or its end when none.
    struct CEarlySignal {
        std::uint32_t id = 0;
        std::optional<std::string> action;
    };

    CMirelDoc& m_document;
    IDesktopNotifications& m_service;
    CWindow m_window;
    int m_nLeavingListener = 0;
    std::vector<CNotice> m_notices;
    std::vector<CEarlySignal> m_earlySignals;
};
