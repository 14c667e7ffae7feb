#pragma once

#include "IDesktopNotifications.h"

#include <QObject>
#include <QString>

// The freedesktop notification service (org.freedesktop.Notifications) on
// the session bus, through a connection of its own. The connection is made
// when the first notification is sent, to the bus DBUS_SESSION_BUS_ADDRESS
// names at that moment (the desktop's default bus when it names none), and
// made again on the next one when it was lost or never came about. Every
// call is asynchronous with a short timeout: no bus, no service or a service
// that does not answer leave nothing waiting; the listener hears that the
// notification failed.
class CDesktopNotifications final : public QObject, public IDesktopNotifications {
    Q_OBJECT

public:
    // How the program appears in the notifications: its name and the icon
    // and launcher it is installed with.
    static constexpr const char* kApplicationName = "Tolvar2";
    static constexpr const char* kDesktopEntry = "org.tolvar.Tolvar2";

    CDesktopNotifications();
    ~CDesktopNotifications() override;
    CDesktopNotifications(const CDesktopNotifications&) = delete;
    CDesktopNotifications& operator=(const CDesktopNotifications&) = delete;

    void SetListener(IListener* listener) override { m_pListener = listener; }
    // Asks the service for its capabilities first, so that buttons go only
    // to a service that shows them.
    int Show(const CNotification& notification) override;
    void Close(std::uint32_t id) override;

private Q_SLOTS:
    void OnActionInvoked(uint id, const QString& action);
    void OnNotificationClosed(uint id, uint reason);

private:
    // False when no bus can be reached now.
    [[nodiscard]] bool Connect();
    void Notify(int request, const CNotification& notification, bool withActions);
    // Tells the listener once the current event is over.
    void ReportFailure(int request);

    QString m_strConnectionName;
    bool m_bConnected = false;
    IListener* m_pListener = nullptr;
    int m_nLastRequest = 0;
};
