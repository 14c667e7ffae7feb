#pragma once

#include <optional>
#include <string>
#include <string_view>

// Whole-file reading and writing for documents. Paths are file-system paths
// (UTF-8 bytes). Failures are thrown as CFileException with the path and the
// cause taken from errno. Each step can be made to fail in tests through
// CScopedFileStepFailure.

// The file-system form of a path the program keeps as its internal text
// (CP932: item references, document names, what the file dialogs answered).
// Every such path takes this one conversion on its way to the calls below,
// and only that one: a path already in file-system form must not take it.
[[nodiscard]] std::string FileSystemPath(std::string_view internalPath);

// The internal form (CP932) of a file-system path; nothing when the path
// holds a character with no CP932 form. Such a path would come back from
// FileSystemPath with "?" in that place and so name some other file, which
// a save could even overwrite: it has to be refused where it comes in.
[[nodiscard]] std::optional<std::string> InternalPath(std::string_view fileSystemPath);

// The whole contents of the file at `path`.
[[nodiscard]] std::string ReadFileBytes(const std::string& path);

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

enum class PathKind { file, directory };

// Whether `path` names a folder or something else, following symbolic
// links; nothing when its attributes cannot be read (missing, no access).
[[nodiscard]] std::optional<PathKind> ReadPathKind(const std::string& path);

// Copies the file at `source` to the new file `target`, never replacing an
// existing one (that fails with EEXIST). On failure a partly written target
// is removed and the CFileException names the path that failed.
void CopyFileWithoutOverwrite(const std::string& source, const std::string& target);
