#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The desktop's notification service as the reminders use it: a message
// with a summary, a body and buttons, shown outside the program's windows.
// The Qt layer implements it over the session bus. Nothing here waits for
// the service: its answers come later to the listener, and where there is
// no service none ever come.
class IDesktopNotifications {
public:
    // What the service reports about notifications it shows. Notification
    // ids are the service's; they also number other programs' notifications.
    class IListener {
    public:
        virtual ~IListener() = default;
        // The notification sent as `request` is shown as `id`.
        virtual void OnNotificationShown(int request, std::uint32_t id) = 0;
        // The notification sent as `request` will never be shown: no bus,
        // no service, or the service refused it. Never from inside Show.
        virtual void OnNotificationFailed(int request) = 0;
        // The user chose the action with the key `action`.
        virtual void OnNotificationAction(std::uint32_t id, const std::string& action) = 0;
        // The notification is gone (expired, dismissed or closed).
        virtual void OnNotificationClosed(std::uint32_t id) = 0;
    };

    struct CNotification {
        std::string summary;
        std::string body;
        // Key and label of each button, in order; left out where the
        // service shows no buttons.
        std::vector<std::pair<std::string, std::string>> actions;
    };

    virtual ~IDesktopNotifications() = default;

    // Null: nobody listens. The listener must outlive the service or be
    // replaced with null first.
    virtual void SetListener(IListener* listener) = 0;
    // Sends the notification and returns its request number at once;
    // OnNotificationShown or OnNotificationFailed follows later.
    virtual int Show(const CNotification& notification) = 0;
    // Asks the service to take the notification away.
    virtual void Close(std::uint32_t id) = 0;
};
