#include "CNotificationBus.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/prctl.h>

#include <csignal>

#ifndef TOLVAR_DBUS_DAEMON
#error "The build must define TOLVAR_DBUS_DAEMON."
#endif
#ifndef TOLVAR_DBUSMOCK_PYTHON
#error "The build must define TOLVAR_DBUSMOCK_PYTHON."
#endif

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kMockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
// Generous: a loaded machine running the sanitizer build starts Python slowly.
constexpr int kStartPatience = 30000;
constexpr int kCallPatience = 30000;

// The child goes when the test goes, however the test ends.
void DieWithParent(QProcess& process) {
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}
} // namespace

CNotificationBus::CNotificationBus(Kind kind)
    : m_strConnectionName(QStringLiteral("notification-test-%1")
                              .arg(reinterpret_cast<quintptr>(this), 0, 16)) {
    if (kind == Kind::kNoBus) {
        const std::string nowhere = "unix:path=" + m_dir.File("no-bus");
        m_address.emplace("DBUS_SESSION_BUS_ADDRESS", nowhere.c_str());
        m_bReady = true;
        return;
    }
    if (!StartDaemon())
        return;
    m_address.emplace("DBUS_SESSION_BUS_ADDRESS", m_strAddress.toUtf8().constData());
    if (kind == Kind::kServer && !StartServer({}))
        return;
    if (kind == Kind::kServerWithActions && !StartServer(QStringLiteral("body actions")))
        return;
    m_bReady = true;
}

CNotificationBus::~CNotificationBus() {
    if (!m_strAddress.isEmpty())
        QDBusConnection::disconnectFromBus(m_strConnectionName);
    Stop(m_server);
    Stop(m_daemon);
}

void CNotificationBus::Stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(kStartPatience)) {
        process.kill();
        process.waitForFinished(kStartPatience);
    }
}

bool CNotificationBus::StartDaemon() {
    DieWithParent(m_daemon);
    m_daemon.start(QStringLiteral(TOLVAR_DBUS_DAEMON),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(kStartPatience)) {
        ADD_FAILURE() << "dbus-daemon did not start: " << m_daemon.errorString().toStdString();
        return false;
    }
    while (!m_daemon.canReadLine()) {
        if (!m_daemon.waitForReadyRead(kStartPatience)) {
            ADD_FAILURE() << "dbus-daemon told no address";
            return false;
        }
    }
    m_strAddress = QString::fromUtf8(m_daemon.readLine()).trimmed();
    const QDBusConnection connection = QDBusConnection::connectToBus(m_strAddress, m_strConnectionName);
    if (!connection.isConnected()) {
        ADD_FAILURE() << "the test's bus at " << m_strAddress.toStdString() << " cannot be reached";
        return false;
    }
    return true;
}

bool CNotificationBus::StartServer(const QString& capabilities) {
    const QDBusConnection connection(m_strConnectionName);
    QDBusServiceWatcher watcher(kService, connection, QDBusServiceWatcher::WatchForRegistration);
    QSignalSpy registered(&watcher, &QDBusServiceWatcher::serviceRegistered);

    QStringList arguments{QStringLiteral("-m"), QStringLiteral("dbusmock"),
                          QStringLiteral("--template"), QStringLiteral("notification_daemon")};
    if (!capabilities.isEmpty())
        arguments << QStringLiteral("--parameters")
                  << QStringLiteral("{\"capabilities\": \"%1\"}").arg(capabilities);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_strAddress);
    m_server.setProcessEnvironment(environment);
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    DieWithParent(m_server);
    m_server.start(QStringLiteral(TOLVAR_DBUSMOCK_PYTHON), arguments);
    if (!m_server.waitForStarted(kStartPatience)) {
        ADD_FAILURE() << "python-dbusmock did not start: " << m_server.errorString().toStdString();
        return false;
    }
    if (!connection.interface()->isServiceRegistered(kService).value() &&
        !registered.wait(kStartPatience)) {
        ADD_FAILURE() << "the notification server did not come up on the test's bus";
        return false;
    }
    return true;
}

QList<QVariantList> CNotificationBus::MethodCalls(const QString& method) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(kService, kPath, kMockInterface, QStringLiteral("GetMethodCalls"));
    message << method;
    const QDBusMessage reply = QDBusConnection(m_strConnectionName).call(message, QDBus::Block, kCallPatience);
    QList<QVariantList> calls;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        ADD_FAILURE() << "the server's call log cannot be read: " << reply.errorMessage().toStdString();
        return calls;
    }
    // a(tav): the time of each call and its arguments.
    const auto log = reply.arguments().constFirst().value<QDBusArgument>();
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
    return QTest::qWaitFor([&] { return NotifyCalls().size() >= count; }, kCallPatience);
}

void CNotificationBus::EmitActionInvoked(uint id, const QString& action) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(kService, kPath, kMockInterface, QStringLiteral("EmitSignal"));
    message << kInterface << QStringLiteral("ActionInvoked") << QStringLiteral("us")
            << QVariantList{QVariant::fromValue(id), action};
    const QDBusMessage reply = QDBusConnection(m_strConnectionName).call(message, QDBus::Block, kCallPatience);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
}
