// The password of a CalDAV account in a real Secret Service: what is written
// is what another client reads, pairs are kept apart, and a store that is not
// there or does not answer comes back as a clear result instead of a hang.
#include "CSecretStore.h"

#include "CPrivateSessionBus.h"
#include "CSecretServiceDaemon.h"
#include "SecretTestBus.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {
using Status = CSecretResult::Status;
using namespace std::chrono_literals;

// Names and values alternate in one flat list, as the other client's lookup takes them. The
// address goes through the store's own ServiceName, so the lookup uses the same server value as
// the store, while the user name goes in unchanged.
QStringList AttributesOf(const std::string& url, const std::string& user) {
    return {QStringLiteral("server"), QString::fromStdString(CSecretStore::ServiceName(url)),
            QStringLiteral("user"), QString::fromStdString(user)};
}

// The name only labels the trace of a failing row; the other three strings are UTF-8.
struct Account {
    const char* name;
    std::string url;
    std::string user;
    std::string password;
};

// Pairs that share their address or their user name, and passwords that a
// careless encoding or quoting would change.
const Account kAccounts[] = {
    {"plain", "https://dav.example.org/alice/tasks/", "alice", "s3cret"},
    {"same address, other user", "https://dav.example.org/alice/tasks/", "bob", "bobs pass"},
    {"same user, other address", "https://dav.example.org/", "alice", "another one"},
    {"Japanese and symbols", "http://127.0.0.1:5232/", "花子", "パス ワード&<\"'\\%s"},
};

// Each test stores under addresses of its own: the service lives as long as
// the test program.
class SecretStoreTest : public ::testing::Test {
protected:
    // Adds the test's name and a slash to every address. As all rows get the same ending, pairs
    // that shared an address still share it, and those that differed still differ.
    void SetUp() override {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (Account& account : m_accounts)
            account.url += test + "/";
    }

    // One service shared by the tests, so a test that pauses it must set it going again.
    CSecretServiceDaemon& m_service = TestSecretService();
    CSecretStore m_store;
    // A copy for each test, so the endings added in SetUp don't pile up in the constant table.
    std::vector<Account> m_accounts{std::begin(kAccounts), std::end(kAccounts)};
};

TEST_F(SecretStoreTest, WrittenPasswordsReadBackHereAndInAnotherClientEachUnderItsPair) {
    // Everything is written before anything is read: if two pairs fell together, the later write
    // would have replaced the earlier password by the time it is read.
    for (const Account& account : m_accounts) {
        SCOPED_TRACE(account.name);
        const CSecretResult written = m_store.Write(account.url, account.user, account.password);
        ASSERT_TRUE(written.Ok()) << written.detail;
    }
    for (const Account& account : m_accounts) {
        SCOPED_TRACE(account.name);
        const CSecretResult read = m_store.Read(account.url, account.user);
        ASSERT_EQ(read.status, Status::ok) << read.detail;
        EXPECT_EQ(read.password, account.password);
        // Asks the service past the store, so an encoding that the store applied and undid by
        // itself would show here.
        EXPECT_EQ(m_service.LookUp(AttributesOf(account.url, account.user)), account.password);
    }
}

TEST_F(SecretStoreTest, AWriteReplacesAndARemovalLeavesNothingAndTheOtherPairs) {
    // These two share the address and differ in the user, so a removal that matched the address
    // alone would take the kept one along.
    const Account& kept = m_accounts[1];
    const Account& changed = m_accounts[0];
    ASSERT_TRUE(m_store.Write(kept.url, kept.user, kept.password).Ok());
    ASSERT_TRUE(m_store.Write(changed.url, changed.user, "first").Ok());
    ASSERT_TRUE(m_store.Write(changed.url, changed.user, "second").Ok());
    EXPECT_EQ(m_store.Read(changed.url, changed.user).password, "second");
    EXPECT_EQ(m_service.LookUp(AttributesOf(changed.url, changed.user)), "second")
        << "replaced, not stored twice";

    EXPECT_EQ(m_store.Remove(changed.url, changed.user).status, Status::ok);
    // A removed password comes back as notFound with an empty text, so callers have to look at the
    // status to tell it from a stored empty password.
    const CSecretResult gone = m_store.Read(changed.url, changed.user);
    EXPECT_EQ(gone.status, Status::notFound);
    EXPECT_TRUE(gone.password.empty());
    EXPECT_EQ(m_service.LookUp(AttributesOf(changed.url, changed.user)), std::nullopt);
    EXPECT_EQ(m_store.Read(kept.url, kept.user).password, kept.password) << "the other pair stays";
}

TEST_F(SecretStoreTest, NothingStoredIsNotFoundAndRemovingItTouchesNoOtherPair) {
    ASSERT_TRUE(m_store.Write(m_accounts[0].url, m_accounts[0].user, "x").Ok());
    // The user name and the address are matched whole.
    const struct {
        // Each row misses the stored pair by little: a user name cut by one letter, an address
        // without its last slash, and no user at all.
        const char* name;
        std::string url;
        std::string user;
    } rows[] = {
        {"unknown user", m_accounts[0].url, "alic"},
        {"address without its last slash",
         m_accounts[0].url.substr(0, m_accounts[0].url.size() - 1), m_accounts[0].user},
        {"empty user", m_accounts[0].url, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(m_store.Read(row.url, row.user).status, Status::notFound);
        // Removing what isn't there counts as ok, unlike reading it, so a caller can remove
        // without looking first.
        EXPECT_EQ(m_store.Remove(row.url, row.user).status, Status::ok);
    }
    EXPECT_EQ(m_store.Read(m_accounts[0].url, m_accounts[0].user).password, "x");
}

TEST_F(SecretStoreTest, AServiceThatDoesNotAnswerCostsThePatienceAndIsTold) {
    // Stopped, not ended: it keeps its name on the bus and the calls queue.
    const CSecretStore impatient(300ms);
    // Written through the patient store while the service still runs, so the later read has
    // something to find and can fail only for want of an answer.
    ASSERT_TRUE(m_store.Write(m_accounts[0].url, m_accounts[0].user, "x").Ok());
    m_service.Pause(true);
    const CSecretResult read = impatient.Read(m_accounts[0].url, m_accounts[0].user);
    const CSecretResult written = impatient.Write(m_accounts[0].url, m_accounts[0].user, "y");
    // Resumed before the first check, so a failing check can't leave the shared service stopped
    // for the tests that follow.
    m_service.Pause(false);
    // Both directions must give timedOut, not notFound: silence says nothing about whether a
    // password exists. What the service holds afterwards isn't checked, since the queued write may
    // still be carried out.
    for (const CSecretResult& result : {read, written}) {
        EXPECT_EQ(result.status, Status::timedOut);
        EXPECT_TRUE(result.password.empty());
        EXPECT_NE(CSecretStore::MessageFor(result).find("応答がありません"), std::string::npos);
    }
}

// A program with QtCore and the store only (as the command-line companion
// is) on a bus of its own: each call's status line.
QStringList Probe(const QString& busAddress, const QStringList& calls) {
    QStringList lines;
    for (const QString& call : calls) {
        QProcess probe;
        // The child inherits the whole environment and only its bus address is replaced, so the
        // test program's own session stays as it is.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        probe.setProcessEnvironment(environment);
        // Error output goes straight to the test's log, which keeps it out of the status line read
        // from standard output.
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        CPrivateSessionBus::DieWithParent(probe);
        // Splitting at blanks means that no argument may contain one. The user name is appended
        // here, so the read entry becomes three arguments: read, the address and alice.
        probe.start(QStringLiteral(SECRET_STORE_PROBE),
                    call.split(QLatin1Char(' ')) << QStringLiteral("alice"));
        // A minute is well above the probe's ten seconds of patience, so a call that runs into its
        // own timeout still gets to report it.
        if (!probe.waitForFinished(60000) || probe.exitCode() != 0) {
            ADD_FAILURE() << "the probe did not answer " << call.toStdString();
            probe.kill();
            probe.waitForFinished();
            // A failed call adds no line, so the returned list is shorter than the calls and the
            // caller's comparison fails too.
            continue;
        }
        lines << QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
    }
    return lines;
}

// The order counts: the read finds what the write stored, and the remove clears it. Tests also
// pick entries by position, the write being 0 and the read 1.
const QStringList kEveryCall = {QStringLiteral("write https://dav.example.org/ alice pw"),
                                QStringLiteral("read https://dav.example.org/"),
                                QStringLiteral("remove https://dav.example.org/")};

// The probe's own patience is the default ten seconds; the answers below come
// from the failure, not from the clock.
TEST(SecretStoreWithoutService, EveryCallSaysTheStoreIsNotThere) {
    CPrivateSessionBus nowhere(CPrivateSessionBus::Kind::kNoBus);
    const QString nowhereAddress = nowhere.Address();
    CPrivateSessionBus empty;
    ASSERT_TRUE(empty.IsReady());
    CPrivateSessionBus deserted;
    ASSERT_TRUE(deserted.IsReady());
    {
        // The inner block ends the service while its bus keeps running. Checking that it was ready
        // first makes sure that there was a service to lose.
        CSecretServiceDaemon service(deserted);
        ASSERT_TRUE(service.IsReady());
    }
    const struct {
        const char* name;
        QString address;
    } rows[] = {
        {"no session bus", nowhereAddress},
        {"a bus without a secret service", empty.Address()},
        {"a bus whose secret service went away", deserted.Address()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // One status for each of the three calls. The remove must say unavailable as well,
        // although removing a missing password is ok when a service answers.
        EXPECT_EQ(Probe(row.address, kEveryCall),
                  QStringList(kEveryCall.size(), QStringLiteral("unavailable")));
    }
}

TEST(SecretStoreWithoutService, ALockedStoreIsToldAsLockedNotAsNoPassword) {
    CPrivateSessionBus bus;
    ASSERT_TRUE(bus.IsReady());
    const CSecretServiceDaemon service(bus);
    ASSERT_TRUE(service.IsReady());
    // The write before locking shows that the store works and puts a password there, so the denied
    // read below can't be a mere notFound.
    ASSERT_EQ(Probe(bus.Address(), {kEveryCall[0]}), QStringList{QStringLiteral("ok")});
    ASSERT_TRUE(service.Lock());
    // mid(0, 2) takes the write and the read and leaves out the remove.
    EXPECT_EQ(Probe(bus.Address(), kEveryCall.mid(0, 2)),
              (QStringList{QStringLiteral("denied"), QStringLiteral("denied")}));
}

TEST(SecretStoreWithoutService, AProgramWithoutItsOwnApplicationUsesTheStore) {
    CPrivateSessionBus bus;
    ASSERT_TRUE(bus.IsReady());
    const CSecretServiceDaemon service(bus);
    ASSERT_TRUE(service.IsReady());
    // Each call is a process of its own, so the pw in the second answer comes from the service and
    // not from memory. The extra read after the remove then gives notFound.
    EXPECT_EQ(Probe(bus.Address(), kEveryCall + QStringList{QStringLiteral("read https://dav.example.org/")}),
              (QStringList{QStringLiteral("ok"), QStringLiteral("ok pw"), QStringLiteral("ok"),
                           QStringLiteral("notFound")}));
}
} // namespace
