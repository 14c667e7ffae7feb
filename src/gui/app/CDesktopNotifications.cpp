#include "CDesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// Long enough for a busy desktop, short enough that a hung service does not
// keep calls around.
constexpr int kCallTimeout = 5000;
// The service's own choice of how long a notification stays.
constexpr int kServerDefaultExpiry = -1;

// Each object has a connection of its own, which it alone closes.
QString UniqueConnectionName(const void* owner) {
    return QStringLiteral("tolvar2-notifications-%1").arg(reinterpret_cast<quintptr>(owner), 0, 16);
}
} // namespace

CDesktopNotifications::CDesktopNotifications()
    : m_strConnectionName(UniqueConnectionName(this)) {}

CDesktopNotifications::~CDesktopNotifications() {
    // Watchers still running are children and go with the object, so no
    // answer arrives afterwards.
    if (m_bConnected)
        QDBusConnection::disconnectFromBus(m_strConnectionName);
}

bool CDesktopNotifications::Connect() {
    if (m_bConnected && QDBusConnection(m_strConnectionName).isConnected())
        return true;
    if (m_bConnected)
        QDBusConnection::disconnectFromBus(m_strConnectionName);
    m_bConnected = false;
    // Read now rather than once per process as the library's own session
    // bus does, so that a bus started after the program is found as well.
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    QDBusConnection connection =
        address.isEmpty()
            ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_strConnectionName)
            : QDBusConnection::connectToBus(address, m_strConnectionName);
    if (!connection.isConnected()) {
        QDBusConnection::disconnectFromBus(m_strConnectionName);
        return false;
    }
    m_bConnected = true;
    // The service's signals, whichever program owns its name now or later.
    connection.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                       SLOT(OnActionInvoked(uint, QString)));
    connection.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                       SLOT(OnNotificationClosed(uint, uint)));
    return true;
}

int CDesktopNotifications::Show(const CNotification& notification) {
    const int request = ++m_nLastRequest;
    if (!Connect()) {
        ReportFailure(request);
        return request;
    }
    const QDBusMessage message =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(
        QDBusConnection(m_strConnectionName).asyncCall(message, kCallTimeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, request, notification](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QStringList> reply = *finished;
                // No service (or none that answers): nothing to show it.
                if (reply.isError()) {
                    ReportFailure(request);
                    return;
                }
                Notify(request, notification, reply.value().contains(QStringLiteral("actions")));
            });
    return request;
}

void CDesktopNotifications::Notify(int request, const CNotification& notification,
                                   bool withActions) {
    QStringList actions;
    if (withActions) {
        for (const auto& [key, label] : notification.actions)
            actions << QString::fromUtf8(key) << QString::fromUtf8(label);
    }
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(kDesktopEntry));
    QDBusMessage message =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The summary is plain text by the protocol; the body is the program's
    // own text, which holds nothing a service could take for markup.
    message << QString::fromLatin1(kApplicationName) << uint{0} << QString::fromLatin1(kDesktopEntry)
            << QString::fromUtf8(notification.summary) << QString::fromUtf8(notification.body)
            << actions << hints << kServerDefaultExpiry;
    auto* watcher = new QDBusPendingCallWatcher(
        QDBusConnection(m_strConnectionName).asyncCall(message, kCallTimeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, request](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    ReportFailure(request);
                    return;
                }
                if (m_pListener)
                    m_pListener->OnNotificationShown(request, reply.value());
            });
}

void CDesktopNotifications::ReportFailure(int request) {
    QTimer::singleShot(0, this, [this, request] {
        if (m_pListener)
            m_pListener->OnNotificationFailed(request);
    });
}

void CDesktopNotifications::Close(std::uint32_t id) {
    if (!m_bConnected)
        return;
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                          QStringLiteral("CloseNotification"));
    message << uint{id};
    // Nobody waits for the answer: a notification already gone is no fault.
    message.setAutoStartService(false);
    QDBusConnection(m_strConnectionName).call(message, QDBus::NoBlock);
}

void CDesktopNotifications::OnActionInvoked(uint id, const QString& action) {
    if (m_pListener)
        m_pListener->OnNotificationAction(id, action.toStdString());
}

void CDesktopNotifications::OnNotificationClosed(uint id, uint /*reason*/) {
    if (m_pListener)
        m_pListener->OnNotificationClosed(id);
}
