// The companion's sync without --password-stdin takes the password kept for
// the calendar's address and the user in the secret store: a real Radicale,
// a real keyring, the companion as a process of its own.
#include "CRadicaleServer.h"
#include "CSecretStore.h"
#include "CTempDir.h"
#include "CSecretServiceDaemon.h"
#include "SecretTestBus.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {
struct CToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

CToolRun RunTool(const QStringList& arguments, const CTempDir& dir) {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), QString::fromStdString(dir.File("state")));
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral(TOLVAR2_TOOL), arguments);
    tool.closeWriteChannel();
    CToolRun run;
    if (!tool.waitForFinished(60000))
        return run;
    run.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    run.out = tool.readAllStandardOutput().toStdString();
    run.err = tool.readAllStandardError().toStdString();
    return run;
}
} // namespace

TEST(CompanionPasswordTest, TheSyncTakesThePasswordKeptForTheAddressAndTheUser) {
    ASSERT_TRUE(TestSecretService().IsReady());
    CRadicaleServer server;
    ASSERT_TRUE(server.Running()) << "Radicale (scripts/setup installs it) did not start";
    const std::string calendar = server.MakeCalendar("tasks");
    CTempDir dir;
    const std::string file = dir.File("tasks.tdt");
    const std::string ics = dir.WriteFile(
        "one.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\nBEGIN:VTODO\r\n"
                   "UID:1\r\nSUMMARY:鍵から 🔑\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    ASSERT_EQ(RunTool({"new", QString::fromStdString(file)}, dir).exitCode, 0);
    ASSERT_EQ(RunTool({"ical-import", QString::fromStdString(file), QString::fromStdString(ics)}, dir)
                  .exitCode,
              0);
    const QStringList sync{"sync", QString::fromStdString(file), QString::fromStdString(calendar),
                           "--user", CRadicaleServer::kUser};

    // Nothing kept yet: one clear line, nothing sent.
    const CToolRun none = RunTool(sync, dir);
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("tolvar2-tool: "), std::string::npos) << none.err;

    // Kept for another user of the same address: still not this user's.
    CSecretStore store;
    ASSERT_TRUE(store.Write(calendar, "bob", CRadicaleServer::kPassword).Ok());
    EXPECT_EQ(RunTool(sync, dir).exitCode, 1);

    ASSERT_TRUE(store.Write(calendar, CRadicaleServer::kUser, CRadicaleServer::kPassword).Ok());
    const CToolRun sent = RunTool(sync, dir);
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    EXPECT_EQ(sent.out, "sent 鍵から 🔑\n");
    EXPECT_EQ(sent.err.find(CRadicaleServer::kPassword), std::string::npos);
}
