#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// A failure of the file system while a document is opened, read, written or
// closed. Carries the cause the user is told, the path of the file and the
// errno that led to it (0 when none). what() is a developer's English text.
class CFileException final : public std::runtime_error {
public:
    enum class Cause {
        none,
        generic,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    // `filePath` is the file-system path (UTF-8 bytes on this platform).
    CFileException(Cause cause, std::string filePath, int osError = 0);

    // The exception for a failed system call on `filePath`, from its errno.
    [[nodiscard]] static CFileException FromErrno(int error, std::string filePath);
    [[nodiscard]] static Cause ErrnoToCause(int error);

    [[nodiscard]] Cause GetCause() const { return m_cause; }
    [[nodiscard]] const std::string& GetFilePath() const { return m_filePath; }
    [[nodiscard]] int GetOsError() const { return m_osError; }

    // The user's text for this failure, %1 replaced by the path.
    [[nodiscard]] std::string GetUserMessage() const;

    // The user's text for `cause` with %1 replaced by `displayPath`, which is
    // inserted as given.
    [[nodiscard]] static std::string MessageFor(Cause cause, std::string_view displayPath);

private:
    Cause m_cause;
    std::string m_filePath;
    int m_osError;
};
