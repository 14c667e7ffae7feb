// The companion's sync as a process against a real CalDAV server: its
// lines, its exit status, the file left alone on failure, and a sync killed
// half-way that the next one finishes without duplicates.

#include "CDataArray.h"
#include "CItemBase.h"
#include "CItemFactory.h"
#include "CMirelDoc.h"
#include "CRadicaleServer.h"
#include "CScriptedUIServices.h"
#include "CTempDir.h"
#include "CalDavClient.h"
#include "DocumentItemRows.h"
#include "FileBytes.h"
#include "TextUtil.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {
// Gives each test its own CalDAV server with an empty calendar, a folder for documents and sync
// state, and password files to feed to the tool. The helpers build documents and command lines and
// look at the server through a client in the test's own process, apart from the tool being tested.
class SyncToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterStoredClasses();
        // A fatal failure in SetUp skips the test body, so no test runs without its server.
        ASSERT_TRUE(server.Running()) << "Radicale (scripts/setup installs it) did not start";
        calendar = server.MakeCalendar("tasks");
        // Inherited by the processes started later, so what the tool keeps there lands in the
        // test's folder and is found again by the next run.
        setenv("XDG_STATE_HOME", dir.File("state").c_str(), 1);
        // The file stands in for standard input, from which --password-stdin reads.
        password = dir.WriteFile("password.txt", std::string(CRadicaleServer::kPassword) + "\n");
        wrongPassword = dir.WriteFile("wrong.txt", "not it\n");
    }
    void TearDown() override { unsetenv("XDG_STATE_HOME"); }

    // A document of `rows` saved at `name`; its path.
    std::string WriteDocument(const std::string& name, const std::vector<CItemRow>& rows) {
        CScriptedUIServices ui;
        CMirelDoc doc;
        doc.OnNewDocument();
        AddItemRows(doc, rows);
        const std::string path = dir.File(name);
        EXPECT_TRUE(doc.OnSaveDocument(path));
        return path;
    }
    // Further options such as --folder can be appended to the result.
    std::vector<std::string> Sync(const std::string& file) { return {"sync", file, calendar, "--user", CRadicaleServer::kUser, "--password-stdin"}; }

    // The tasks' objects the server holds.
    std::size_t ServerObjects() {
        CCalDavClient client(CRadicaleServer::kUser, CRadicaleServer::kPassword);
        std::optional<std::vector<CCalendarCollection>> found = client.Discover(calendar);
        // A server that does not answer also counts as 0, so a caller that polls simply tries
        // again.
        if (!found || found->empty())
            return 0;
        std::optional<std::vector<CDavObject>> listed = client.List(found->front());
        return listed ? listed->size() : 0;
    }

    // Sorting frees the tests from the order in which changes are reported. The line feed at the
    // end adds no empty entry: "b\na\n" gives a and b.
    static std::vector<std::string> SortedLines(const std::string& out) {
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < out.size()) {
            const std::size_t end = out.find('\n', start);
            lines.push_back(out.substr(start, end - start));
            // Without a final line feed the rest is the last line; going on from npos + 1 would
            // wrap round to 0 and loop for ever.
            start = end == std::string::npos ? out.size() : end + 1;
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    CRadicaleServer server;
    CTempDir dir;
    std::string calendar;
    std::string password;
    std::string wrongPassword;
};
} // namespace

TEST_F(SyncToolTest, PrintsALinePerChangeSavesWhenSomethingChangedAndTellsAFailureByItsExitStatus) {
    const std::string file = WriteDocument("tasks.tdt", {
                                                            {CItemBase::kFolder, "仕事", "", -1},
                                                            {CItemBase::kTodo, "見積もり 📄", "", 0},
                                                            {CItemBase::kFolder, "家", "", -1},
                                                            {CItemBase::kTodo, "買い物", "", 2},
                                                            {CItemBase::kTrash, "", "", -1},
                                                        });
    const std::string before = ReadFileBytes(file);

    // Wrong use: nothing is read or sent.
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"sync", file}, {"sync", file, calendar},
          {"sync", file, calendar, "--user"}, {"sync", file, calendar, "--user", "alice", "--colour", "red"}}) {
        // The password is valid in each case, so the status 2 comes from the arguments alone.
        EXPECT_EQ(RunTool(dir, wrong, {}, password).exitCode, 2);
    }
    // Failures: one line on standard error, the file as it was.
    ToolRun wrong = RunTool(dir, Sync(file), {}, wrongPassword);
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_EQ(std::count(wrong.err.begin(), wrong.err.end(), '\n'), 1) << wrong.err;
    EXPECT_NE(wrong.err.find("パスワード"), std::string::npos) << wrong.err;
    EXPECT_EQ(wrong.err.find("not it"), std::string::npos) << "the password is never shown";
    std::vector<std::string> noFolder = Sync(file);
    // The first folder of the path exists and the second does not, so a partial match has to be
    // refused too.
    noFolder.insert(noFolder.end(), {"--folder", "仕事 / ない"});
    EXPECT_EQ(RunTool(dir, noFolder, {}, password).exitCode, 1);
    EXPECT_EQ(ReadFileBytes(file), before);

    // Only the folder asked for.
    std::vector<std::string> work = Sync(file);
    work.insert(work.end(), {"--folder", "仕事"});
    ToolRun sent = RunTool(dir, work, {}, password);
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    // 買い物 lies in the other folder and must not be sent.
    EXPECT_EQ(SortedLines(sent.out), (std::vector<std::string>{"sent 見積もり 📄"}));
    EXPECT_NE(ReadFileBytes(file), before) << "the synced item was numbered and the file saved";

    // A second document receives it; nothing new: no line, the file untouched.
    const std::string other = WriteDocument("other.tdt", {{CItemBase::kTrash, "", "", -1}});
    ToolRun received = RunTool(dir, Sync(other), {}, password);
    ASSERT_EQ(received.exitCode, 0) << received.err;
    // The server holds just the one task sent before, which shows from this side as well that the
    // other folder stayed at home.
    EXPECT_EQ(SortedLines(received.out), (std::vector<std::string>{"received 見積もり 📄"}));
    const std::string synced = ReadFileBytes(other);
    ToolRun idle = RunTool(dir, Sync(other), {}, password);
    ASSERT_EQ(idle.exitCode, 0) << idle.err;
    EXPECT_EQ(idle.out, "");
    EXPECT_EQ(ReadFileBytes(other), synced);

    // Comes last, since the syncs above need the server.
    server.Stop();
    ToolRun down = RunTool(dir, Sync(other), {}, password);
    EXPECT_EQ(down.exitCode, 1);
    EXPECT_NE(down.err.find("接続できません"), std::string::npos) << down.err;
    EXPECT_EQ(ReadFileBytes(other), synced);
}

TEST_F(SyncToolTest, ASyncKilledHalfWayIsFinishedByTheNextWithoutDuplicates) {
    // Enough tasks that the kill can land between the first and the last upload.
    constexpr int kTasks = 150;
    std::vector<CItemRow> rows;
    for (int i = 0; i < kTasks; ++i)
        rows.push_back({CItemBase::kTodo, Format("タスク %03d", i), "", -1});
    rows.push_back({CItemBase::kTrash, "", "", -1});
    const std::string file = WriteDocument("many.tdt", rows);
    const std::string before = ReadFileBytes(file);

    // Started as a process of its own and killed once part of the tasks
    // are on the server.
    std::vector<std::string> texts{TOLVAR2_TOOL};
    for (const std::string& argument : Sync(file))
        texts.push_back(argument);
    std::vector<char*> argv;
    // The pointers lead into the strings in texts, so that vector must not change or go away
    // before the spawn. posix_spawn wants writable strings and a null pointer at the end.
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    CSpawnActions actions;
    // Descriptor 0 becomes the password file and descriptor 1 is discarded; standard error stays
    // that of the test.
    posix_spawn_file_actions_addopen(actions.Get(), 0, password.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(actions.Get(), 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, TOLVAR2_TOOL, actions.Get(), nullptr, argv.data(), environ), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Waits for 37 tasks (150 / 4 in whole numbers), asking every 10 ms. After 60 seconds it goes
    // on regardless and leaves the verdict to the checks below.
    while (ServerObjects() < kTasks / 4 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(pid, SIGKILL);
    int status = 0;
    // Until this call the process id stays reserved, so the kill above cannot hit a stranger even
    // if the sync had already ended. The status tells the two cases apart.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the sync ended before it could be killed";
    // Counted after the process is gone, so the tool sends nothing more while the number is used
    // below.
    const std::size_t halfway = ServerObjects();
    EXPECT_GT(halfway, 0u);
    EXPECT_LT(halfway, static_cast<std::size_t>(kTasks));
    EXPECT_EQ(ReadFileBytes(file), before) << "killed before its save: the file is whole";

    ToolRun finished = RunTool(dir, Sync(file), {}, password);
    ASSERT_EQ(finished.exitCode, 0) << finished.err;
    EXPECT_EQ(ServerObjects(), static_cast<std::size_t>(kTasks));
    // With 40 tasks on the server at the kill, the second run prints 110 lines.
    EXPECT_EQ(SortedLines(finished.out).size(), kTasks - halfway)
        << "the tasks already there are known again, the others sent";

    const std::string other = WriteDocument("other.tdt", {{CItemBase::kTrash, "", "", -1}});
    ToolRun received = RunTool(dir, Sync(other), {}, password);
    ASSERT_EQ(received.exitCode, 0) << received.err;
    // A fresh document receives each task once; a duplicate on the server would add a line.
    EXPECT_EQ(SortedLines(received.out).size(), static_cast<std::size_t>(kTasks));
    ToolRun again = RunTool(dir, Sync(file), {}, password);
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(ServerObjects(), static_cast<std::size_t>(kTasks));
}
