/*
 * Chooses a per-user folder, checks who owns it, and offers the tests and the lock that work
 * inside it. FindInstanceFolder returns either a path or a problem, and a path comes back only
 * after lstat has shown a real folder with the right owner and mode. The socket and lock names are
 * joined to that folder by plain text, so both need a result whose path is not empty.
 */
#include "InstanceFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The socket and the lock are the user's own: nobody else may enter the
// folder, and the folder is no symbolic link someone else could point.
std::string PrivateFolderProblem(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return path + ": " + std::strerror(errno);
    if (!S_ISDIR(status.st_mode))
        return path + " is not a folder";
    if (status.st_uid != ::geteuid())
        return path + " belongs to another user";
    // The mask covers all group and other bits: 0700 passes, while 0750 leaves 050 and is refused.
    if ((status.st_mode & 077) != 0)
        return path + " can be entered by other users";
    return {};
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

CInstanceFolder PrepareFolder(const std::string& base, const std::string& name) {
    const std::string path = base + "/" + name;
    // EEXIST also comes back for a file or a symbolic link of that name, so the check below must
    // follow in either case.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return {{}, path + ": " + std::strerror(errno)};
    if (std::string problem = PrivateFolderProblem(path); !problem.empty())
        return {{}, std::move(problem)};
    return {path, {}};
}
} // namespace

CInstanceFolder FindInstanceFolder() {
    const std::string runtime = Environment("XDG_RUNTIME_DIR");
    if (!runtime.empty() && runtime.front() == '/') {
        // A runtime folder that fails ends the search with its problem; TMPDIR is not tried
        // instead.
        if (std::string problem = PrivateFolderProblem(runtime); !problem.empty())
            return {{}, std::move(problem)};
        return PrepareFolder(runtime, "tolvar2");
    }
    std::string temporary = Environment("TMPDIR");
    if (temporary.empty() || temporary.front() != '/')
        temporary = "/tmp";
    return PrepareFolder(temporary, "tolvar2-" + std::to_string(::geteuid()));
}

std::string InstanceSocketPath(const std::string& folder) {
    return folder + "/instance.socket";
}

bool IsSocketOfThisUser(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode) &&
           status.st_uid == ::geteuid();
}

bool PathExists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

bool PeerIsThisUser(int fd) {
    ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials)
        return false;
    return credentials.uid == ::geteuid();
}

CInstanceLock::CInstanceLock(const std::string& folder) {
    const std::string path = folder + "/instance.lock";
    // O_CLOEXEC matters for the lock: a started program that inherited the descriptor would keep
    // it held after this object closes its own.
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0)
        return;
    // Only a signal repeats the wait; any other error leaves the file open but unlocked.
    while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

CInstanceLock::~CInstanceLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}
