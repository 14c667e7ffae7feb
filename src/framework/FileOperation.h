#pragma once

#include <functional>

// Whether a file operation reads a file or writes one; the user's texts for
// its failures differ.
enum class FileDirection { load, store };

// Runs `operation`, which reads or writes a file, and reports its failure to
// the user: a CFileException, a CArchiveException or std::bad_alloc thrown by
// it is shown through the UI services as an exclamation message with the
// text for its cause, and false comes back. Any other exception passes
// through. True when the operation completed.
[[nodiscard]] bool RunFileOperation(FileDirection direction,
                                    const std::function<void()>& operation);
