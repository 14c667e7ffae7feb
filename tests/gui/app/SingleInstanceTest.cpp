// One running program per user, with real starts of the program: a second
// start hands its document or feed to the running one and ends with 0; a
// start with --new-instance runs on its own; a socket or folder another user
// could have made is never used. Each program is a link to the built
// executable in a folder of the test's, so that each has its settings file
// beside it (the program's own rule) and the test reads there which document
// it opened; feeds are seen by their first download reaching a loopback
// server.
#include "CHttpTestServer.h"
#include "CItemFactory.h"
#include "CTempDir.h"
#include "InstanceFolder.h"
#include "ProgramTestSupport.h"
#include "TextUtil.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kPatienceMs = 60000;
constexpr uid_t kOtherUser = 65534; // nobody

// A private world for the programs: runtime folder, home and temporary
// folder of their own.
class CProgramWorld final {
public:
    CProgramWorld() {
        for (const char* folder : {"run", "home", "tmp"})
            std::filesystem::create_directory(m_dir.File(folder));
        ::chmod(m_dir.File("run").c_str(), 0700);
        RegisterStoredClasses();
        m_document = WriteSampleDocument(m_dir.File("todo.tdt"), {{CItemBase::kTodo, "task", -1, "", ""}});
    }
    ~CProgramWorld() {
        for (const auto& process : m_processes) {
            process->kill();
            process->waitForFinished(kPatienceMs);
        }
    }

    // A program of its own settings file, named `name`.
    std::string Program(const std::string& name) {
        const std::filesystem::path folder = m_dir.File(name);
        std::filesystem::create_directory(folder);
        const std::filesystem::path program = folder / "tolvar2";
        std::error_code error;
        std::filesystem::create_hard_link(TOLVAR2_PROGRAM, program, error);
        if (error)
            std::filesystem::copy_file(TOLVAR2_PROGRAM, program);
        return program.string();
    }
    QProcess& Start(const std::string& program, const QStringList& arguments) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(Runtime()));
        environment.insert(QStringLiteral("HOME"), QString::fromStdString(m_dir.File("home")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           QString::fromStdString(m_dir.File("home/.config")));
        environment.insert(QStringLiteral("TMPDIR"), QString::fromStdString(m_dir.File("tmp")));
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QString::fromStdString(program), arguments);
        EXPECT_TRUE(process->waitForStarted(kPatienceMs));
        m_processes.push_back(std::move(process));
        return *m_processes.back();
    }
    // Started, and listening for later starts.
    QProcess& StartListening(const std::string& program) {
        QProcess& process = Start(program, {});
        EXPECT_TRUE(QTest::qWaitFor([&] { return IsSocketOfThisUser(Socket()); }, kPatienceMs))
            << "the first program never listened";
        return process;
    }
    // Which document the program of `program` opened last (its settings).
    static std::string OpenedBy(const std::string& program) {
        const std::string ini = program + ".ini";
        if (!std::filesystem::exists(ini))
            return {};
        const std::string text = ReadWholeFile(ini);
        const size_t key = text.find("Last Used Path=");
        if (key == std::string::npos)
            return {};
        const size_t start = key + 15;
        return text.substr(start, text.find_first_of("\r\n", start) - start);
    }
    bool WaitUntilOpened(const std::string& program, const std::string& document) {
        return QTest::qWaitFor([&] { return OpenedBy(program) == document; }, kPatienceMs);
    }

    std::string Runtime() const { return m_dir.File("run"); }
    std::string Socket() const { return InstanceSocketPath(Runtime() + "/tolvar2"); }
    const std::string& Document() const { return m_document; }
    std::string WriteDocument(const std::string& name) {
        return WriteSampleDocument(m_dir.File(name), {{CItemBase::kTodo, name, -1, "", ""}});
    }

private:
    CTempDir m_dir;
    std::string m_document;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// Ends with 0 on its own, having handed over.
void ExpectHandedOver(QProcess& second) {
    ASSERT_TRUE(second.waitForFinished(kPatienceMs)) << "the second start did not end";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
}

TEST(SingleInstanceTest, ASecondStartHandsItsDocumentToTheRunningProgramAndEnds) {
    CProgramWorld world;
    const std::string first = world.Program("first");
    const std::string second = world.Program("second");
    QProcess& running = world.StartListening(first);
    ExpectHandedOver(world.Start(second, {QString::fromStdString(world.Document())}));
    EXPECT_TRUE(world.WaitUntilOpened(first, world.Document()));
    EXPECT_EQ(CProgramWorld::OpenedBy(second), "") << "the second start opened nothing itself";
    EXPECT_EQ(running.state(), QProcess::Running);
}

TEST(SingleInstanceTest, FeedLinksReachTheRunningProgramWhichDownloadsThem) {
    CHttpTestServer server;
    const std::string feed =
        "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>News</title>"
        "<item><title>One</title><link>http://127.0.0.1/one</link></item></channel></rss>";
    const auto rss = server.Serve("/one.rss", CHttpTestServer::Page(feed));
    const auto atom = server.Serve("/two.rss", CHttpTestServer::Page(feed));
    const auto added = server.Serve("/three.rss", CHttpTestServer::Page(feed));
    const std::string host = "127.0.0.1:" + std::to_string(server.Port());
    const struct {
        const char* name;
        QStringList arguments;
        const char* path;
    } cases[] = {
        {"feed:http://", {QString::fromStdString("feed:http://" + host + "/one.rss")}, "/one.rss"},
        {"feed://", {QString::fromStdString("feed://" + host + "/two.rss")}, "/two.rss"},
        {"--add-feed",
         {QStringLiteral("--add-feed"), QString::fromStdString(server.Url("/three.rss"))},
         "/three.rss"},
    };
    CProgramWorld world;
    const std::string program = world.Program("program");
    QProcess& running = world.StartListening(program);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ExpectHandedOver(world.Start(program, row.arguments));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (const CHttpTestServer::CRequest& request : server.Requests()) {
                    if (request.target == row.path)
                        return true;
                }
                return false;
            },
            kPatienceMs))
            << "no first download of " << row.path;
        EXPECT_EQ(running.state(), QProcess::Running);
    }
}

TEST(SingleInstanceTest, ANewInstanceRunsOnItsOwnAndLeavesTheSocketToTheFirst) {
    CProgramWorld world;
    const std::string first = world.Program("first");
    const std::string separate = world.Program("separate");
    QProcess& running = world.StartListening(first);
    QProcess& own = world.Start(separate, {QStringLiteral("--new-instance"),
                                           QString::fromStdString(world.Document())});
    EXPECT_TRUE(world.WaitUntilOpened(separate, world.Document()));
    EXPECT_EQ(CProgramWorld::OpenedBy(first), "");

    // A later start still reaches the first program, not the separate one.
    const std::string later = world.WriteDocument("later.tdt");
    ExpectHandedOver(world.Start(separate, {QString::fromStdString(later)}));
    EXPECT_TRUE(world.WaitUntilOpened(first, later));
    EXPECT_EQ(CProgramWorld::OpenedBy(separate), world.Document());
    EXPECT_EQ(running.state(), QProcess::Running);
    EXPECT_EQ(own.state(), QProcess::Running);
}

// A listening socket the test holds at `path`; says whether anybody knocked.
class CWatchedSocket final {
public:
    explicit CWatchedSocket(const std::string& path) {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(m_fd, 4), 0);
    }
    ~CWatchedSocket() { ::close(m_fd); }
    CWatchedSocket(const CWatchedSocket&) = delete;
    CWatchedSocket& operator=(const CWatchedSocket&) = delete;

    [[nodiscard]] bool WasConnected() const {
        pollfd entry{m_fd, POLLIN, 0};
        return ::poll(&entry, 1, 0) > 0;
    }

private:
    int m_fd = -1;
};

TEST(SingleInstanceTest, ASocketOrFolderOthersCouldHaveMadeIsNeverUsed) {
    const struct {
        const char* name;
        mode_t folderMode;
        bool socketOfOtherUser;
    } cases[] = {
        {"the socket belongs to another user", 0700, true},
        {"the folder can be entered by others", 0755, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        CProgramWorld world;
        const std::string folder = world.Runtime() + "/tolvar2";
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        const CWatchedSocket planted(world.Socket());
        if (row.socketOfOtherUser) {
            ASSERT_EQ(::chown(world.Socket().c_str(), kOtherUser, kOtherUser), 0);
        }
        ASSERT_EQ(::chmod(folder.c_str(), row.folderMode), 0);

        const std::string program = world.Program("program");
        QProcess& alone = world.Start(program, {QString::fromStdString(world.Document())});
        // The hand-over comes before the document is opened: by now any
        // attempt to connect would be waiting at the socket.
        EXPECT_TRUE(world.WaitUntilOpened(program, world.Document()));
        EXPECT_FALSE(planted.WasConnected());
        EXPECT_EQ(alone.state(), QProcess::Running);
    }
}
} // namespace
