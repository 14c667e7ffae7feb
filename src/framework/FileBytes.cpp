#include "FileBytes.h"

#include "CFileException.h"
#include "CScopedFileStepFailure.h"
#include "Cp932.h"
#include "TextUtil.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {
// True, with errno set, when a test hook makes this step fail for `path`.
bool Refused(FileStep step, const std::string& path) {
    if (int error = InjectedFileFailure(step, path); error != 0) {
        errno = error;
        return true;
    }
    return false;
}

// A file descriptor closed with its owner.
class CFileDescriptor final {
public:
    explicit CFileDescriptor(int descriptor) : m_descriptor(descriptor) {}
    ~CFileDescriptor() {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;

    [[nodiscard]] int Get() const { return m_descriptor; }
    [[nodiscard]] bool IsOpen() const { return m_descriptor >= 0; }
    // Closes now so that the error of the close itself can be seen; 0 or errno.
    int Close() {
        int descriptor = std::exchange(m_descriptor, -1);
        return ::close(descriptor) == 0 ? 0 : errno;
    }

private:
    int m_descriptor;
};

// Removes the temporary file unless the rename took it. `requestedPath` is
// the file the caller asked to replace.
class CTemporaryFile final {
public:
    CTemporaryFile(std::string path, std::string requestedPath)
        : m_path(std::move(path)), m_requestedPath(std::move(requestedPath)) {}
    ~CTemporaryFile() {
        if (!m_path.empty() && !Refused(FileStep::remove, m_requestedPath))
            ::unlink(m_path.c_str());
    }
    CTemporaryFile(const CTemporaryFile&) = delete;
    CTemporaryFile& operator=(const CTemporaryFile&) = delete;

    [[nodiscard]] const std::string& Path() const { return m_path; }
    void Release() { m_path.clear(); }

private:
    std::string m_path;
    std::string m_requestedPath;
};

std::string FolderOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that really gets replaced: the target of a symbolic link, so the
// link survives the save.
std::string ResolveTarget(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return path; // a dangling link: replacing the link is all that can be done
    std::string target = resolved;
    std::free(resolved);
    return target;
}

// Creates a new file beside `target` with a name nobody else uses. Mode 0666
// lets the umask decide the permissions as for any new file.
int CreateTemporary(const std::string& target, const std::string& requestedPath,
                    std::string& temporaryPath) {
    if (Refused(FileStep::create, requestedPath))
        return -1;
    // Shortened so that a target name near the length limit still leaves room
    // for the prefix and suffix.
    std::string stem = FolderOf(target) + "/." + NameOf(target).substr(0, 200) + ".";
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, "%ld-%u.tmp", static_cast<long>(::getpid()),
                      ++counter);
        temporaryPath = stem + suffix;
        int descriptor =
            ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    errno = EEXIST;
    return -1;
}

// The exception for a failed call on `path`. A missing folder is a bad path
// rather than a missing file, as the user needs to hear.
CFileException Failure(int error, const std::string& path) {
    struct stat info;
    if (error == ENOENT && ::stat(FolderOf(path).c_str(), &info) != 0)
        return CFileException(CFileException::Cause::badPath, path, error);
    return CFileException::FromErrno(error, path);
}

int WriteAll(int descriptor, std::string_view bytes, const std::string& requestedPath) {
    while (!bytes.empty()) {
        ssize_t written = Refused(FileStep::write, requestedPath)
                              ? -1
                              : ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}
} // namespace

std::optional<std::string> InternalPath(std::string_view fileSystemPath) {
    if (!IsValidUtf8(fileSystemPath))
        return std::nullopt;
    return std::string(fileSystemPath);
}

std::string ReadFileBytes(const std::string& path) {
    CFileDescriptor file(
        Refused(FileStep::open, path) ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.IsOpen())
        throw Failure(errno, path);
    struct stat info;
    if (::fstat(file.Get(), &info) != 0)
        throw Failure(errno, path);
    if (S_ISDIR(info.st_mode))
        throw Failure(EISDIR, path);

    // Straight into a buffer of the file's size, so a large document is not
    // copied again and again as the buffer grows; a file that grows meanwhile
    // is read on to its end.
    std::string contents;
    if (S_ISREG(info.st_mode) && info.st_size > 0)
        contents.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    char more[65536];
    for (;;) {
        // Once the expected bytes are in, whatever follows goes through a
        // small buffer; usually that read only finds the end.
        const bool full = done == contents.size();
        ssize_t count = full ? ::read(file.Get(), more, sizeof more)
                             : ::read(file.Get(), contents.data() + done, contents.size() - done);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw Failure(errno, path);
        }
        if (count == 0)
            break;
        if (full)
            contents.append(more, static_cast<std::size_t>(count));
        done += static_cast<std::size_t>(count);
    }
    contents.resize(done);
    if (int error = file.Close(); error != 0)
        throw Failure(error, path);
    return contents;
}

CFilePieceReader::CFilePieceReader(std::string path) : m_strPath(std::move(path)) {
    m_nDescriptor =
        Refused(FileStep::open, m_strPath) ? -1 : ::open(m_strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_nDescriptor < 0)
        throw Failure(errno, m_strPath);
    struct stat info;
    const int error = ::fstat(m_nDescriptor, &info) != 0 ? errno
                      : S_ISDIR(info.st_mode)            ? EISDIR
                                                         : 0;
    if (error != 0) {
        ::close(m_nDescriptor);
        throw Failure(error, m_strPath);
    }
    if (S_ISREG(info.st_mode) && info.st_size > 0)
        m_nExpectedSize = static_cast<std::size_t>(info.st_size);
}

CFilePieceReader::~CFilePieceReader() {
    if (m_nDescriptor >= 0)
        ::close(m_nDescriptor);
}

bool CFilePieceReader::ReadMore(std::string& bytes, std::size_t most) {
    if (m_nDescriptor < 0 || most == 0)
        return false;
    const std::size_t before = bytes.size();
    bytes.resize(before + most);
    ssize_t count;
    do {
        count = ::read(m_nDescriptor, bytes.data() + before, most);
    } while (count < 0 && errno == EINTR);
    const int readError = count < 0 ? errno : 0;
    bytes.resize(before + static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
    if (readError != 0)
        throw Failure(readError, m_strPath);
    if (count > 0)
        return true;
    const int closeError = ::close(std::exchange(m_nDescriptor, -1)) == 0 ? 0 : errno;
    if (closeError != 0)
        throw Failure(closeError, m_strPath);
    return false;
}

bool CanCreateFilesIn(const std::string& folder) {
    const std::string& name = folder.empty() ? std::string(".") : folder;
    return !Refused(FileStep::create, folder) && ::access(name.c_str(), W_OK) == 0;
}

struct CSafeFileWriter::CState {
    CState(std::string requested, std::string resolved, int descriptor, std::string temporaryPath)
        : path(std::move(requested)), target(std::move(resolved)), file(descriptor),
          temporary(std::move(temporaryPath), path) {}
    ~CState() { Finish(); }

    // Waits for the pieces handed over; the first failure of their writes.
    int Finish() {
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        changed.notify_all();
        if (writer.joinable())
            writer.join();
        return error;
    }
    void Hand(std::string piece) {
        if (!writer.joinable())
            writer = std::thread([this] { Run(); });
        {
            std::lock_guard lock(mutex);
            pieces.push_back(std::move(piece));
        }
        changed.notify_all();
    }
    void Run() {
        for (;;) {
            std::string piece;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [this] { return done || !pieces.empty(); });
                if (pieces.empty())
                    return;
                piece = std::move(pieces.front());
                pieces.pop_front();
            }
            if (error != 0)
                continue; // the rest is not worth writing
            if (int failed = WriteAll(file.Get(), piece, path); failed != 0) {
                error = failed;
                continue;
            }
            // The disk starts on these bytes while the rest is made; a hint,
            // so its failure is no failure of the write.
            (void)::sync_file_range(file.Get(), written, static_cast<off_t>(piece.size()),
                                    SYNC_FILE_RANGE_WRITE);
            written += static_cast<off_t>(piece.size());
        }
    }

    std::string path;
    std::string target;
    CFileDescriptor file;
    CTemporaryFile temporary;
    // The writer thread's: where the next piece goes, the first errno.
    off_t written = 0;
    std::atomic<int> error = 0;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> pieces;
    bool done = false;
    bool background = false;
    std::thread writer;
};

CSafeFileWriter::CSafeFileWriter(const std::string& path, bool inBackground) {
    std::string target = ResolveTarget(path);
    // A file the user made read-only stays as it is, as it would when written
    // in place.
    if ((Refused(FileStep::open, path) || ::access(target.c_str(), W_OK) != 0) && errno != ENOENT)
        throw Failure(errno, path);

    std::string temporaryPath;
    const int descriptor = CreateTemporary(target, path, temporaryPath);
    if (descriptor < 0)
        throw Failure(errno, path);
    m_pState = std::make_unique<CState>(path, std::move(target), descriptor, std::move(temporaryPath));
    m_pState->background = inBackground;

    struct stat old;
    if (::stat(m_pState->target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(m_pState->file.Get(), old.st_mode & 07777); // best effort: the contents matter more
}

CSafeFileWriter::~CSafeFileWriter() = default;

void CSafeFileWriter::Write(std::string_view bytes) {
    CState& state = *m_pState;
    if (int error = state.error; error != 0)
        throw Failure(error, state.path);
    if (state.background) {
        state.Hand(std::string(bytes));
        return;
    }
    if (int error = WriteAll(state.file.Get(), bytes, state.path); error != 0)
        throw Failure(error, state.path);
    state.written += static_cast<off_t>(bytes.size());
}

void CSafeFileWriter::Commit() {
    CState& state = *m_pState;
    if (int error = state.Finish(); error != 0)
        throw Failure(error, state.path);
    if (Refused(FileStep::sync, state.path) || ::fsync(state.file.Get()) != 0)
        throw Failure(errno, state.path);
    // Closed whatever a hook says, so that a refused close leaks nothing.
    int closeError = state.file.Close();
    if (int injected = InjectedFileFailure(FileStep::flush, state.path); injected != 0)
        closeError = injected;
    if (closeError != 0)
        throw Failure(closeError, state.path);
    if (Refused(FileStep::rename, state.path) ||
        ::rename(state.temporary.Path().c_str(), state.target.c_str()) != 0)
        throw Failure(errno, state.path);
    state.temporary.Release();

    // Makes the new name itself durable; the file is already complete, so a
    // failure here is not reported.
    CFileDescriptor folder(::open(FolderOf(state.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.IsOpen())
        ::fsync(folder.Get());
}

void WriteFileBytesSafely(const std::string& path, std::string_view bytes) {
    CSafeFileWriter writer(path);
    writer.Write(bytes);
    writer.Commit();
}

std::optional<PathKind> ReadPathKind(const std::string& path) {
    struct stat info;
    if (Refused(FileStep::status, path) || ::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return S_ISDIR(info.st_mode) ? PathKind::directory : PathKind::file;
}

void CopyFileWithoutOverwrite(const std::string& source, const std::string& target) {
    CFileDescriptor input(
        Refused(FileStep::open, source) ? -1 : ::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!input.IsOpen())
        throw Failure(errno, source);
    // O_EXCL makes "not there yet" and "now mine" one step, so a file that
    // appears meanwhile is not overwritten either.
    CFileDescriptor output(Refused(FileStep::create, target)
                               ? -1
                               : ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                        0666));
    if (!output.IsOpen())
        throw Failure(errno, target);
    CTemporaryFile partial(target, target);
    char buffer[65536];
    for (;;) {
        ssize_t count = ::read(input.Get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw Failure(errno, source);
        }
        if (count == 0)
            break;
        if (int error = WriteAll(output.Get(), std::string_view(buffer, static_cast<std::size_t>(count)), target);
            error != 0)
            throw Failure(error, target);
    }
    if (int error = Refused(FileStep::flush, target) ? errno : output.Close(); error != 0)
        throw Failure(error, target);
    partial.Release();
}
