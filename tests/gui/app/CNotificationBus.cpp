/*
 * Gives a test its own session bus and, on request, a mock notification server running as a child
 * process on it. The constructor brings up the bus, then the server, and sets the ready flag only
 * at the end. Afterwards the test reads the server's call log and has it emit signals through
 * blocking calls to the mock's control interface, on the same connection.
 */
#include "CNotificationBus.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTest>

#include <gtest/gtest.h>

#ifndef TOLVAR_DBUSMOCK_PYTHON
#error "The build must define TOLVAR_DBUSMOCK_PYTHON."
#endif

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The mock's control interface, reached under the same service name and path as the notifications
// themselves.
const QString kMockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
// Generous: a loaded machine running the sanitizer build starts Python slowly.
constexpr int kStartPatience = CPrivateSessionBus::kStartPatience;
// In milliseconds; used both for a single blocking call and as the limit for waiting on Notify
// calls.
constexpr int kCallPatience = 30000;
} // namespace

CNotificationBus::CNotificationBus(Kind kind)
    : m_bus(kind == Kind::kNoBus ? CPrivateSessionBus::Kind::kNoBus : CPrivateSessionBus::Kind::kBus) {
    // Each early return leaves m_bReady false, which is how the test learns that something did not
    // come up.
    if (!m_bus.IsReady())
        return;
    // An empty string leaves the capabilities to the template's defaults.
    if (kind == Kind::kServer && !StartServer({}))
        return;
    if (kind == Kind::kServerWithActions && !StartServer(QStringLiteral("body actions")))
        return;
    m_bReady = true;
}

CNotificationBus::~CNotificationBus() {
    // The destructor body runs before the members are destroyed, so the server is stopped while
    // its bus still exists.
    CPrivateSessionBus::Stop(m_server);
}

bool CNotificationBus::StartServer(const QString& capabilities) {
    QStringList arguments{QStringLiteral("-m"), QStringLiteral("dbusmock"),
                          QStringLiteral("--template"), QStringLiteral("notification_daemon")};
    // With "body actions" the parameter becomes {"capabilities": "body actions"}.
    if (!capabilities.isEmpty())
        arguments << QStringLiteral("--parameters")
                  << QStringLiteral("{\"capabilities\": \"%1\"}").arg(capabilities);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child gets the private bus address explicitly, in a copy of the environment, so it
    // cannot end up on the desktop's bus.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.Address());
    m_server.setProcessEnvironment(environment);
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Must come before start(), as it prepares how the child is launched.
    CPrivateSessionBus::DieWithParent(m_server);
    m_server.start(QStringLiteral(TOLVAR_DBUSMOCK_PYTHON), arguments);
    if (!m_server.waitForStarted(kStartPatience)) {
        ADD_FAILURE() << "python-dbusmock did not start: " << m_server.errorString().toStdString();
        return false;
    }
    // A started process is not yet a reachable server: Python still has to load and claim the
    // name. Calls made before that would find nobody.
    if (!m_bus.WaitForService(kService, kStartPatience)) {
        ADD_FAILURE() << "the notification server did not come up on the test's bus";
        return false;
    }
    return true;
}

QList<QVariantList> CNotificationBus::MethodCalls(const QString& method) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(kService, kPath, kMockInterface, QStringLiteral("GetMethodCalls"));
    message << method;
    const QDBusMessage reply = m_bus.Connection().call(message, QDBus::Block, kCallPatience);
    QList<QVariantList> calls;
    // On failure the test is marked failed and the list stays empty, so callers see "no calls" and
    // need no error path of their own.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        ADD_FAILURE() << "the server's call log cannot be read: " << reply.errorMessage().toStdString();
        return calls;
    }
    // a(tav): the time of each call and its arguments.
    const auto log = reply.arguments().constFirst().value<QDBusArgument>();
    // The reply is unpacked strictly in the order of its signature. The time is read only to get
    // past it to the arguments.
    log.beginArray();
    while (!log.atEnd()) {
        qulonglong time = 0;
        QVariantList arguments;
        log.beginStructure();
        log >> time >> arguments;
        log.endStructure();
        calls.append(arguments);
    }
    log.endArray();
    return calls;
}

std::vector<CNotificationBus::CNotifyCall> CNotificationBus::NotifyCalls() {
    std::vector<CNotifyCall> calls;
    for (const QVariantList& arguments : MethodCalls(QStringLiteral("Notify"))) {
        // Notify takes eight arguments. Skipping an entry with another count keeps the indexes 0
        // to 7 below in range.
        if (arguments.size() != 8) {
            ADD_FAILURE() << "Notify with " << arguments.size() << " arguments";
            continue;
        }
        CNotifyCall call;
        call.appName = arguments[0].toString();
        call.replacesId = arguments[1].toUInt();
        call.appIcon = arguments[2].toString();
        call.summary = arguments[3].toString();
        call.body = arguments[4].toString();
        call.actions = arguments[5].toStringList();
        // The nested map can arrive still packed as a QDBusArgument or already as a plain map;
        // both forms are accepted.
        if (arguments[6].canConvert<QDBusArgument>())
            arguments[6].value<QDBusArgument>() >> call.hints;
        else
            call.hints = arguments[6].toMap();
        call.expireTimeout = arguments[7].toInt();
        calls.push_back(call);
    }
    return calls;
}

std::vector<uint> CNotificationBus::CloseCalls() {
    std::vector<uint> ids;
    for (const QVariantList& arguments : MethodCalls(QStringLiteral("CloseNotification"))) {
        if (!arguments.isEmpty())
            ids.push_back(arguments[0].toUInt());
    }
    return ids;
}

bool CNotificationBus::WaitForNotifyCalls(size_t count) {
    // Asks the server again on each round, and more calls than requested also satisfy the wait.
    return QTest::qWaitFor([&] { return NotifyCalls().size() >= count; }, kCallPatience);
}

void CNotificationBus::EmitActionInvoked(uint id, const QString& action) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(kService, kPath, kMockInterface, QStringLiteral("EmitSignal"));
    // "us" announces an unsigned number and a string. QVariant::fromValue keeps the id unsigned so
    // that it matches the "u".
    message << kInterface << QStringLiteral("ActionInvoked") << QStringLiteral("us")
            << QVariantList{QVariant::fromValue(id), action};
    const QDBusMessage reply = m_bus.Connection().call(message, QDBus::Block, kCallPatience);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
}
