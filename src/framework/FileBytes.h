#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Whole-file reading and writing for documents. Paths are file-system paths
// (UTF-8 bytes, as every text inside). Failures are thrown as CFileException with the path and the
// cause taken from errno. Each step can be made to fail in tests through
// CScopedFileStepFailure.

// A file-system path as the program keeps it: its own bytes when they are
// valid UTF-8, the encoding of every text inside; nothing otherwise. A name
// that is not UTF-8 could not be shown, typed or written to a document
// file as it is, and a changed form would name some other file, which a
// save could even overwrite: it has to be refused where it comes in.
[[nodiscard]] std::optional<std::string> InternalPath(std::string_view fileSystemPath);

// The whole contents of the file at `path`.
[[nodiscard]] std::string ReadFileBytes(const std::string& path);

// A file read a piece at a time, for a reader that starts on the first bytes
// while the rest are still to come. Opening and reading fail as
// ReadFileBytes fails (CFileException with the path and the cause).
class CFilePieceReader final {
public:
    explicit CFilePieceReader(std::string path);
    ~CFilePieceReader();
    CFilePieceReader(const CFilePieceReader&) = delete;
    CFilePieceReader& operator=(const CFilePieceReader&) = delete;

    // The size the file had when it was opened; 0 when that says nothing
    // (an empty file, or no regular file).
    [[nodiscard]] std::size_t ExpectedSize() const { return m_nExpectedSize; }
    // Appends up to `most` more bytes to `bytes` (which must have room for
    // them if its storage is to stay where it is). False once the file has
    // no more; the file is closed then.
    bool ReadMore(std::string& bytes, std::size_t most);

private:
    std::string m_strPath;
    int m_nDescriptor = -1;
    std::size_t m_nExpectedSize = 0;
};

// Whether this process may create files in `folder` (empty: the current
// folder). False also when the folder is missing.
[[nodiscard]] bool CanCreateFilesIn(const std::string& folder);

// Replaces the file at `path` with `bytes` so that a failure can never cost
// the previous contents: the bytes go to a new file in the same folder, are
// flushed to the disk, and only then take the old file's name. On failure
// the old file is untouched and the new one removed. A symbolic link is
// kept and the file it points to replaced; the old file's permission bits
// are kept.
void WriteFileBytesSafely(const std::string& path, std::string_view bytes);

// The same replacement in steps, for bytes that are made while they are
// written: the new file is made at construction, each Write appends to it,
// Commit flushes it and gives it the old file's name. Destroyed without a
// Commit, the new file goes and the old one is untouched. Every step throws
// CFileException. With `inBackground` the bytes are copied and written by a
// thread of the writer's own, so that making the next ones goes on
// meanwhile; a failure of those writes comes out of the next Write or of
// Commit.
class CSafeFileWriter final {
public:
    explicit CSafeFileWriter(const std::string& path, bool inBackground = false);
    ~CSafeFileWriter();
    CSafeFileWriter(const CSafeFileWriter&) = delete;
    CSafeFileWriter& operator=(const CSafeFileWriter&) = delete;

    void Write(std::string_view bytes);
    void Commit();

private:
    struct CState;
    std::unique_ptr<CState> m_pState;
};

enum class PathKind { file, directory };

// Whether `path` names a folder or something else, following symbolic
// links; nothing when its attributes cannot be read (missing, no access).
[[nodiscard]] std::optional<PathKind> ReadPathKind(const std::string& path);

// Copies the file at `source` to the new file `target`, never replacing an
// existing one (that fails with EEXIST). On failure a partly written target
// is removed and the CFileException names the path that failed.
void CopyFileWithoutOverwrite(const std::string& source, const std::string& target);
