#pragma once

#include <string>

// Where the running program listens for later starts of the same user, and
// the checks that keep other users out. The socket lives in a folder only
// its user can enter: $XDG_RUNTIME_DIR/tolvar2 (the runtime folder is the
// user's own by the session's rules), or ${TMPDIR:-/tmp}/tolvar2-UID when
// there is no runtime folder. A folder that is not a real folder of this
// user with no access for anyone else is never used, and neither is a
// socket another user owns: the program then starts on its own.

struct CInstanceFolder {
    // The folder, made when missing; empty when there is none to trust.
    std::string path;
    // Why there is none (for the message on standard error).
    std::string problem;
};

// Finds (and makes, with mode 0700) the folder from the environment.
[[nodiscard]] CInstanceFolder FindInstanceFolder();

// The socket's path in `folder`.
[[nodiscard]] std::string InstanceSocketPath(const std::string& folder);

// Whether `path` is a socket owned by this process's user (not following a
// symbolic link). False when it is missing or anything else.
[[nodiscard]] bool IsSocketOfThisUser(const std::string& path);

// Whether `path` is there at all (also as a dangling symbolic link).
[[nodiscard]] bool PathExists(const std::string& path);

// Whether the process at the other end of the connected local socket `fd`
// runs as this process's user (SO_PEERCRED).
[[nodiscard]] bool PeerIsThisUser(int fd);

// Serialises the starts of one user: held while a start decides whether to
// hand over or to listen, so that two starts at once do not both listen.
// Waits for the lock; without it (the lock file cannot be made) it holds
// nothing and the starts may race, which costs a second window at worst.
class CInstanceLock final {
public:
    explicit CInstanceLock(const std::string& folder);
    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

private:
    int m_fd = -1;
};
