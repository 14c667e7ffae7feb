#pragma once

#include <string>

// The steps of reading a file and of safely replacing one, as the file code
// (FileBytes.h) carries them out.
enum class FileStep {
    open,   // opening an existing file, to read it or to see that it may be written
    create, // creating a new file in a folder (the replacement's temporary file)
    write,  // writing bytes into the new file
    flush,  // closing the new file, which reports the writes the system deferred
    sync,   // forcing the new file's bytes onto the disk
    rename, // giving the new file the old one's name
    remove, // removing a file: the new file after a failure, a file the user gave up
    status, // reading a path's attributes (whether it is there, file or folder)
};

// Makes one step of the file code fail with `error` (an errno value) while it
// lives: for every file, or only for the file at `path` (as the caller named
// it to the file function). This is how tests reach the failures the
// superuser never meets (read-only file or folder, full disk, failing disk).
// Hooks nest: the newest one that matches a step wins, and each restores what
// was there before it. Not for use by the program itself.
class CScopedFileStepFailure final {
public:
    CScopedFileStepFailure(FileStep step, int error, std::string path = {});
    ~CScopedFileStepFailure();
    CScopedFileStepFailure(const CScopedFileStepFailure&) = delete;
    CScopedFileStepFailure& operator=(const CScopedFileStepFailure&) = delete;

private:
    friend int InjectedFileFailure(FileStep step, const std::string& path);

    FileStep m_step;
    int m_error;
    std::string m_path;
    CScopedFileStepFailure* m_pOlder;
};

// The errno an active hook chose for `step` on the file at `path`, 0 when
// none applies. Without any hook this is one atomic load.
[[nodiscard]] int InjectedFileFailure(FileStep step, const std::string& path);
