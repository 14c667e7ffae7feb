/*
 * Runs a dbus-daemon as a child, reads the address it prints, connects to it and only then points
 * DBUS_SESSION_BUS_ADDRESS at it. A failure on the way is added to the running test and leaves the
 * object not ready with the variable untouched, so callers check IsReady first. The static helpers
 * that tie a child to the test and end it serve other child processes too.
 */
#include "CPrivateSessionBus.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/prctl.h>

#include <csignal>

// Qt keeps connections in a table by name; the object's own address in the name keeps two buses
// that live at the same time apart.
CPrivateSessionBus::CPrivateSessionBus(Kind kind)
    : m_strConnectionName(
          QStringLiteral("private-bus-%1").arg(reinterpret_cast<quintptr>(this), 0, 16)) {
    if (kind == Kind::kNoBus) {
        // Nothing creates this socket, so a connection attempt fails; the daemon is never started.
        m_strAddress = QString::fromStdString("unix:path=" + m_dir.File("no-bus"));
        m_address.emplace("DBUS_SESSION_BUS_ADDRESS", m_strAddress.toUtf8().constData());
        m_bReady = true;
        return;
    }
    // The session configuration without its service folders: nothing on
    // this bus is started on demand, so a service a test did not start (the
    // desktop's secret store, say, with the user's own keyrings) never
    // answers on it.
    const std::string config = m_dir.WriteFile(
        "session.conf",
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n"
        "  <type>session</type>\n"
        "  <listen>unix:dir=" + m_dir.Path().string() + "</listen>\n"
        "  <auth>EXTERNAL</auth>\n"
        "  <policy context=\"default\">\n"
        "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
        "    <allow eavesdrop=\"true\"/>\n"
        "    <allow own=\"*\"/>\n"
        "  </policy>\n"
        "</busconfig>\n");
    // Has to come before start, because the modifier runs in the child between fork and exec.
    DieWithParent(m_daemon);
    m_daemon.start(QStringLiteral(TOLVAR_DBUS_DAEMON),
                   {QStringLiteral("--config-file=") + QString::fromStdString(config),
                    QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                    QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(kStartPatience)) {
        ADD_FAILURE() << "dbus-daemon did not start: " << m_daemon.errorString().toStdString();
        return;
    }
    // Output may arrive in pieces, so this waits for a whole line; the patience applies to each
    // wait, not to the sum.
    while (!m_daemon.canReadLine()) {
        if (!m_daemon.waitForReadyRead(kStartPatience)) {
            ADD_FAILURE() << "dbus-daemon told no address";
            return;
        }
    }
    m_strAddress = QString::fromUtf8(m_daemon.readLine()).trimmed();
    const QDBusConnection connection = QDBusConnection::connectToBus(m_strAddress, m_strConnectionName);
    if (!connection.isConnected()) {
        ADD_FAILURE() << "the test's bus at " << m_strAddress.toStdString() << " cannot be reached";
        return;
    }
    m_address.emplace("DBUS_SESSION_BUS_ADDRESS", m_strAddress.toUtf8().constData());
    m_bReady = true;
}

CPrivateSessionBus::~CPrivateSessionBus() {
    // The connection is closed while its daemon still runs; with kNoBus there is neither.
    if (m_daemon.state() != QProcess::NotRunning)
        QDBusConnection::disconnectFromBus(m_strConnectionName);
    Stop(m_daemon);
}

QDBusConnection CPrivateSessionBus::Connection() const {
    return QDBusConnection(m_strConnectionName);
}

bool CPrivateSessionBus::WaitForService(const QString& service, int patienceMs) const {
    const QDBusConnection connection = Connection();
    QDBusServiceWatcher watcher(service, connection, QDBusServiceWatcher::WatchForRegistration);
    QSignalSpy registered(&watcher, &QDBusServiceWatcher::serviceRegistered);
    // Asked only after the watcher and the spy are in place, so that a service registering in
    // between is not missed.
    if (connection.interface() && connection.interface()->isServiceRegistered(service).value())
        return true;
    return registered.wait(patienceMs);
}

void CPrivateSessionBus::DieWithParent(QProcess& process) {
    // The setting survives exec. Linux ties it to the thread that started the child, so that
    // thread must live as long as the child is needed.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

void CPrivateSessionBus::Stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    // A process that ignores the request to terminate is killed once the patience runs out.
    if (!process.waitForFinished(kStartPatience)) {
        process.kill();
        process.waitForFinished(kStartPatience);
    }
}
