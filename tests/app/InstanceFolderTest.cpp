// Where the running program listens for later starts, and the checks that
// keep other users out: a folder anyone else can enter, or that belongs to
// someone else, is never used; neither is a socket someone else owns. The
// tests run as root in CI, which can hand files to another user.
#include "InstanceFolder.h"

#include "CTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
constexpr uid_t kOtherUser = 65534; // nobody

// A listening socket at `path`, closed with the object.
class CListeningSocket final {
public:
    explicit CListeningSocket(const std::string& path) {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(m_fd, 1), 0);
    }
    ~CListeningSocket() { ::close(m_fd); }
    CListeningSocket(const CListeningSocket&) = delete;
    CListeningSocket& operator=(const CListeningSocket&) = delete;

private:
    int m_fd = -1;
};

TEST(InstanceFolderTest, OnlyAPrivateFolderOfThisUserIsUsed) {
    const struct {
        const char* name;
        mode_t runtimeMode;
        bool runtimeOfOtherUser;
        mode_t ownFolderMode; // 0: not there yet
        bool usable;
    } cases[] = {
        {"a private runtime folder: ours is made", 0700, false, 0, true},
        {"ours is there already", 0700, false, 0700, true},
        {"the runtime folder is open to others", 0755, false, 0, false},
        {"the runtime folder is another user's", 0700, true, 0, false},
        {"ours can be entered by others", 0700, false, 0750, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        CTempDir dir;
        const std::string runtime = dir.File("run");
        std::filesystem::create_directory(runtime);
        ::chmod(runtime.c_str(), row.runtimeMode);
        if (row.ownFolderMode != 0) {
            ::mkdir((runtime + "/tolvar2").c_str(), 0700);
            ::chmod((runtime + "/tolvar2").c_str(), row.ownFolderMode);
        }
        if (row.runtimeOfOtherUser) {
            ASSERT_EQ(::chown(runtime.c_str(), kOtherUser, kOtherUser), 0);
        }
        const CScopedEnv environment("XDG_RUNTIME_DIR", runtime.c_str());
        const CInstanceFolder folder = FindInstanceFolder();
        EXPECT_EQ(folder.path, row.usable ? runtime + "/tolvar2" : std::string());
        EXPECT_EQ(folder.problem.empty(), row.usable) << folder.problem;
        if (!row.usable)
            continue;
        {
            struct stat status {};
            ASSERT_EQ(::lstat(folder.path.c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 0777, 0700u);
        }
    }
}

TEST(InstanceFolderTest, WithoutARuntimeFolderAFolderOfTheUsersOwnInTheTemporaryFolder) {
    CTempDir dir;
    const CScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    const CScopedEnv temporary("TMPDIR", dir.Path().c_str());
    const std::string expected = dir.File("tolvar2-" + std::to_string(::geteuid()));
    EXPECT_EQ(FindInstanceFolder().path, expected);

    // A link someone put there in its place is no folder of ours.
    std::filesystem::remove(expected);
    std::filesystem::create_directory(dir.File("elsewhere"));
    ::chmod(dir.File("elsewhere").c_str(), 0700);
    std::filesystem::create_directory_symlink(dir.File("elsewhere"), expected);
    EXPECT_EQ(FindInstanceFolder().path, "");
}

TEST(InstanceFolderTest, ASocketIsUsedOnlyWhenThisUserOwnsIt) {
    CTempDir dir;
    const std::string path = InstanceSocketPath(dir.Path().string());
    EXPECT_FALSE(IsSocketOfThisUser(path)) << "missing";
    {
        const CListeningSocket socket(path);
        EXPECT_TRUE(IsSocketOfThisUser(path));
        ASSERT_EQ(::chown(path.c_str(), kOtherUser, kOtherUser), 0);
        EXPECT_FALSE(IsSocketOfThisUser(path)) << "another user's";
    }
    std::filesystem::remove(path);
    dir.WriteFile("instance.socket", "not a socket");
    EXPECT_FALSE(IsSocketOfThisUser(path));
}

TEST(InstanceFolderTest, APeerOfThisUserIsKnownAsSuch) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(PeerIsThisUser(pair[0]));
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_FALSE(PeerIsThisUser(-1));
}
} // namespace
