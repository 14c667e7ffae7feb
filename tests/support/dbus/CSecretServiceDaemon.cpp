/*
 * Starts gnome-keyring-daemon on a given private bus, with its home, data and runtime folders
 * moved into a temporary one, and counts it as ready once its name has an owner on that bus.
 * Requests reach it two ways: directly over the test's own bus connection, for locking, and
 * through secret-tool processes, for reading. Pausing works by signals to the daemon's process,
 * which is why stopping has to undo a pause first.
 */
#include "CSecretServiceDaemon.h"

#include <QDBusMessage>
#include <QDBusObjectPath>

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>

namespace {
const QString kSecretService = QStringLiteral("org.freedesktop.secrets");
constexpr int kToolPatience = 30000;
} // namespace

CSecretServiceDaemon::CSecretServiceDaemon(const CPrivateSessionBus& bus) : m_bus(bus) {
    // The bus has already told the test what went wrong, so this only stays not ready.
    if (!m_bus.IsReady())
        return;
    const std::filesystem::path runtime = m_home.Path() / "run";
    std::filesystem::create_directories(runtime);
    // A runtime folder is expected to be open to its owner alone.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    // Its keyrings and sockets stay in the test's folder, whoever runs it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.Address());
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(m_home.Path().string()));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(m_home.File("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.string()));
    m_daemon.setProcessEnvironment(environment);
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    CPrivateSessionBus::DieWithParent(m_daemon);
    // --unlock reads the new login keyring's password from the standard input.
    m_daemon.start(QStringLiteral(TOLVAR_GNOME_KEYRING_DAEMON),
                   {QStringLiteral("--unlock"), QStringLiteral("--foreground"),
                    QStringLiteral("--components=secrets")});
    if (!m_daemon.waitForStarted(CPrivateSessionBus::kStartPatience)) {
        ADD_FAILURE() << "gnome-keyring-daemon did not start: " << m_daemon.errorString().toStdString();
        return;
    }
    m_daemon.write("keyring password of the test");
    // The end of input is what ends the password.
    m_daemon.closeWriteChannel();
    // A started process does not yet answer calls; owning the name on the bus is the sign that it
    // can be reached.
    if (!m_bus.WaitForService(kSecretService, CPrivateSessionBus::kStartPatience)) {
        ADD_FAILURE() << "the secret service did not come up on the test's bus";
        return;
    }
    m_bReady = true;
}

CSecretServiceDaemon& CSecretServiceDaemon::Shared() {
    // Never destroyed: the secret store's client ends the process when its
    // bus goes, so the bus and the service go with the process (they are
    // children that die with it).
    static auto* const bus = new CPrivateSessionBus;
    // The service keeps a reference to the bus, so the bus is created first.
    static auto* const service = new CSecretServiceDaemon(*bus);
    return *service;
}

CSecretServiceDaemon::~CSecretServiceDaemon() {
    Stop();
}

void CSecretServiceDaemon::Stop() {
    // A process halted by SIGSTOP acts on SIGTERM only after it continues; without this, ending a
    // paused service would use up the whole patience and need the kill.
    Pause(false);
    CPrivateSessionBus::Stop(m_daemon);
}

bool CSecretServiceDaemon::Lock() const {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kSecretService, QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
    // The method takes an array of object paths, so even a single collection is passed as a list.
    call << QVariant::fromValue(QList<QDBusObjectPath>{
        QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login"))});
    // Blocks for at most 30 seconds; a paused service therefore gives false by timeout.
    const QDBusMessage reply = m_bus.Connection().call(call, QDBus::Block, kToolPatience);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void CSecretServiceDaemon::Pause(bool paused) {
    // Without a running process the id is 0, and kill with 0 would signal the test's own process
    // group.
    if (m_daemon.state() == QProcess::Running)
        ::kill(static_cast<pid_t>(m_daemon.processId()), paused ? SIGSTOP : SIGCONT);
}

// Failing to start or to end counts as a test failure, but a non-zero exit only returns nothing,
// because finding no secret is a result a test may expect.
std::optional<QByteArray> CSecretServiceDaemon::RunSecretTool(const QStringList& arguments,
                                                              const QByteArray& input) const {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.Address());
    tool.setProcessEnvironment(environment);
    CPrivateSessionBus::DieWithParent(tool);
    tool.start(QStringLiteral(TOLVAR_SECRET_TOOL), arguments);
    if (!tool.waitForStarted(kToolPatience)) {
        ADD_FAILURE() << "secret-tool did not start";
        return std::nullopt;
    }
    tool.write(input);
    tool.closeWriteChannel();
    if (!tool.waitForFinished(kToolPatience)) {
        ADD_FAILURE() << "secret-tool did not end";
        tool.kill();
        tool.waitForFinished(kToolPatience);
        return std::nullopt;
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return tool.readAllStandardOutput();
}

std::optional<std::string> CSecretServiceDaemon::LookUp(const QStringList& attributes) const {
    const std::optional<QByteArray> output =
        RunSecretTool(QStringList{QStringLiteral("lookup")} + attributes, {});
    if (!output)
        return std::nullopt;
    // An empty output is still a value here, distinct from the nothing above.
    return output->toStdString();
}
