/*
 * Reads, writes and deletes passwords through QtKeychain's asynchronous jobs, made to look
 * synchronous. Each operation first makes sure a QCoreApplication exists, then builds a job from
 * the service name and the user and hands it to Run, which turns a local event loop until the job
 * finishes or the timer fires. ResultOf maps the job's error to a status. Two outcomes are too
 * vague to pass on, an unclassified error and a missing entry on a read; for these the session bus
 * is asked before the status is settled.
 */
#include "CSecretStore.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {
// Read, Write and Remove all build the service name from this prefix; with another prefix, entries
// stored earlier would no longer be found.
const char* const kServicePrefix = "Tolvar2 CalDAV ";
const QString kSecretService = QStringLiteral("org.freedesktop.secrets");

void EnsureApplication() {
    if (QCoreApplication::instance())
        return;
    // Lives to the end of the process: the keychain's jobs and their bus
    // connections belong to it.
    static int argc = 1;
    // QCoreApplication keeps referring to argc and argv for its whole life, so they are static
    // like the pointer to it.
    static char name[] = "tolvar2";
    static char* argv[] = {name, nullptr};
    static auto* application = new QCoreApplication(argc, argv);
    (void)application;
}

// Whether anything on the session bus could answer for the secret store;
// asked only after a failure, to tell "nobody there" from other trouble.
bool SecretServiceReachable() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    if (bus.interface()->isServiceRegistered(kSecretService).value())
        return true;
    // A service that is not running yet still counts when the bus can start it on demand. A failed
    // bus call yields false or an empty list here, and so reads as not reachable.
    const QStringList activatable = bus.interface()->activatableServiceNames().value();
    return activatable.contains(kSecretService);
}

// Whether the store's default collection is locked: a read there finds
// nothing instead of failing, which must not read as "no password". False
// when the store cannot tell (another kind of store, no answer in time).
bool DefaultCollectionLocked() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        kSecretService, QStringLiteral("/org/freedesktop/secrets/aliases/default"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    // In milliseconds and separate from m_patience; the blocking call waits here without running
    // an event loop.
    constexpr int kPatience = 2000;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kPatience);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    // Properties.Get wraps the value in a D-Bus variant, which has to be opened before the boolean
    // can be read.
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

CSecretResult ResultOf(QKeychain::Job& job) {
    CSecretResult result;
    result.detail = job.errorString().toStdString();
    switch (job.error()) {
    case QKeychain::NoError:
        result.status = CSecretResult::Status::ok;
        result.detail.clear();
        break;
    case QKeychain::EntryNotFound:
        result.status = CSecretResult::Status::notFound;
        break;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        result.status = CSecretResult::Status::denied;
        break;
    case QKeychain::NoBackendAvailable:
        result.status = CSecretResult::Status::unavailable;
        break;
    default:
        // An error without a code of its own, while the service is neither running nor startable,
        // means that nobody was there to answer: unavailable, not failed.
        result.status = SecretServiceReachable() ? CSecretResult::Status::failed
                                                 : CSecretResult::Status::unavailable;
        break;
    }
    return result;
}

// Starts `job` (which deletes itself once it has finished) and waits for it
// at most `patience`. A job given up on finishes later on its own; nothing
// of this call is left for it to touch.
template <typename Job, typename Read>
CSecretResult Run(Job* job, std::chrono::milliseconds patience, Read read) {
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QEventLoop loop;
    QTimer clock;
    clock.setSingleShot(true);
    CSecretResult result;
    // Set in advance, so that leaving the loop through the clock needs no handling; only the
    // finished handler replaces it.
    result.status = CSecretResult::Status::timedOut;
    result.detail = "no answer from the secret store";
    // With `loop` as the context object, the connection ends when Run returns. A job that finishes
    // after the timeout therefore cannot reach the captured references to locals that are gone.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job*) {
        result = ResultOf(*job);
        // The job's data has to be taken here, while the job still exists; after the loop it may
        // already have deleted itself.
        if (result.Ok())
            read(*job, result);
        loop.quit();
    });
    QObject::connect(&clock, &QTimer::timeout, &loop, &QEventLoop::quit);
    job->start();
    clock.start(patience);
    loop.exec();
    return result;
}

// For writes and deletions, whose success carries no data to copy into the result.
void ReadNothing(QKeychain::Job&, CSecretResult&) {}
} // namespace

CSecretStore::CSecretStore(std::chrono::milliseconds patience) : m_patience(patience) {}

std::string CSecretStore::ServiceName(const std::string& url) {
    return kServicePrefix + url;
}

CSecretResult CSecretStore::Read(const std::string& url, const std::string& user) const {
    EnsureApplication();
    auto* job = new QKeychain::ReadPasswordJob(QString::fromStdString(ServiceName(url)));
    job->setKey(QString::fromStdString(user));
    CSecretResult result = Run(job, m_patience, [](QKeychain::Job& finished, CSecretResult& found) {
        // The cast holds because Run passes back the very job it was given, made above as a
        // ReadPasswordJob.
        found.password = static_cast<QKeychain::ReadPasswordJob&>(finished).textData().toStdString();
    });
    // Example: with a locked keyring the job reports EntryNotFound, ResultOf makes it notFound,
    // and this check turns it into denied, so the user is told to unlock the keyring instead of
    // that no password is saved.
    if (result.status == CSecretResult::Status::notFound && DefaultCollectionLocked()) {
        result.status = CSecretResult::Status::denied;
        result.detail = "the keyring is locked";
    }
    return result;
}

CSecretResult CSecretStore::Write(const std::string& url, const std::string& user,
                                  const std::string& password) const {
    EnsureApplication();
    auto* job = new QKeychain::WritePasswordJob(QString::fromStdString(ServiceName(url)));
    job->setKey(QString::fromStdString(user));
    job->setTextData(QString::fromStdString(password));
    return Run(job, m_patience, ReadNothing);
}

CSecretResult CSecretStore::Remove(const std::string& url, const std::string& user) const {
    EnsureApplication();
    auto* job = new QKeychain::DeletePasswordJob(QString::fromStdString(ServiceName(url)));
    job->setKey(QString::fromStdString(user));
    return Run(job, m_patience, ReadNothing);
}

std::string CSecretStore::MessageFor(const CSecretResult& result) {
    switch (result.status) {
    case CSecretResult::Status::ok:
        return {};
    case CSecretResult::Status::notFound:
        return "パスワードが保存されていません。";
    case CSecretResult::Status::unavailable:
        return "パスワードの保管庫(Secret Service)に接続できません。デスクトップの鍵束"
               "(GNOME Keyring や KWallet など)が動いているか確かめてください。";
    case CSecretResult::Status::denied:
        return "パスワードの保管庫が施錠されているか、使用が拒否されました。鍵束を解錠してから"
               "やり直してください。";
    case CSecretResult::Status::timedOut:
        return "パスワードの保管庫から応答がありません。鍵束の解錠を求める画面が出ていないか"
               "確かめてください。";
    // Leaves the switch for the general message at the end, the only one that shows `detail`.
    case CSecretResult::Status::failed:
        break;
    }
    return "パスワードの保管庫でエラーが起きました(" + result.detail + ")。";
}
