#pragma once

// A session bus of the test's own, optionally with python-dbusmock's
// notification server on it, for the program's desktop notifications.
#include "CPrivateSessionBus.h"

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

// While it lives, DBUS_SESSION_BUS_ADDRESS names the bus (or, for kNoBus, a
// socket nobody listens on), so that the program finds it as it finds the
// desktop's. The daemon and the server are children of the test that die
// with it even when it crashes; they are ended and waited for on
// destruction.
class CNotificationBus final {
public:
    enum class Kind {
        kNoBus,            // the variable names a bus that is not there
        kBusOnly,          // a bus without a notification server
        kServer,           // a server without buttons (its default capabilities)
        kServerWithActions // a server that shows buttons
    };

    // One Notify call as the server received it.
    struct CNotifyCall {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };

    explicit CNotificationBus(Kind kind);
    ~CNotificationBus();
    CNotificationBus(const CNotificationBus&) = delete;
    CNotificationBus& operator=(const CNotificationBus&) = delete;

    // Everything asked for is up; false (and the test told why) otherwise.
    [[nodiscard]] bool IsReady() const { return m_bReady; }

    // The Notify calls so far, in order; the server numbers them 1, 2, ...
    [[nodiscard]] std::vector<CNotifyCall> NotifyCalls();
    // The ids of the CloseNotification calls so far.
    [[nodiscard]] std::vector<uint> CloseCalls();
    // Waits (running events) until the server has had `count` Notify calls;
    // false when they did not come.
    [[nodiscard]] bool WaitForNotifyCalls(size_t count);
    // The server says the user clicked the button `action` of notification `id`.
    void EmitActionInvoked(uint id, const QString& action);

private:
    [[nodiscard]] bool StartServer(const QString& capabilities);
    [[nodiscard]] QList<QVariantList> MethodCalls(const QString& method);

    CPrivateSessionBus m_bus;
    QProcess m_server;
    bool m_bReady = false;
};
