/*
 * Exercises reading, safe replacement, copying and path lookup on real files in a temporary
 * folder. Failures that are hard to bring about are made by scoped hooks, which make one file step
 * fail with a chosen error until the hook goes out of scope. After a failed write or copy the
 * tests look at three things: the reported cause or error, the contents that must have survived,
 * and the folder listing, where a forgotten temporary or partial file would show. Two helpers turn
 * the exception into an optional cause, so that a call and its outcome fit in one expectation.
 */
#include "FileBytes.h"

#include "CScopedFileSizeLimit.h"

#include "CFileException.h"
#include "CScopedFileStepFailure.h"
#include "CTempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
namespace fs = std::filesystem;

// Sorted because a directory iterator gives the entries in no set order, and the tests compare
// them with fixed lists. Every entry counts, so a leftover under an unexpected name makes the
// comparison fail.
std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// An empty result means that the read succeeded. The path in the exception is checked here as
// well, so each test using this helper also proves that the failure names the file asked for.
std::optional<CFileException::Cause> ReadFailure(const std::string& path) {
    try {
        (void)ReadFileBytes(path);
    } catch (const CFileException& failure) {
        EXPECT_EQ(failure.GetFilePath(), path);
        return failure.GetCause();
    }
    return std::nullopt;
}

// The writing counterpart: no value means the bytes were written, and the file is then left
// changed for the caller's later checks.
std::optional<CFileException::Cause> WriteFailure(const std::string& path,
                                                  const std::string& bytes) {
    try {
        WriteFileBytesSafely(path, bytes);
    } catch (const CFileException& failure) {
        EXPECT_EQ(failure.GetFilePath(), path);
        return failure.GetCause();
    }
    return std::nullopt;
}

} // namespace

TEST(FileBytesTest, ReadsEveryByte) {
    CTempDir folder;
    std::string bytes(200000, '\0');
    // As 7 is odd, the pattern runs through all 256 byte values before it repeats, zero and both
    // line-end bytes included: 36 gives 252 and 37 gives 259, which is stored as 3. A read that
    // stopped at a zero or translated line ends would not match.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    EXPECT_EQ(ReadFileBytes(folder.WriteFile("a.tdt", bytes)), bytes);
    EXPECT_EQ(ReadFileBytes(folder.WriteFile("empty.tdt", "")), "");
    // A file whose size the system does not know beforehand is read to its
    // end all the same.
    const std::string status = ReadFileBytes("/proc/self/status");
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with the name.
    EXPECT_EQ(status.rfind("Name:", 0), 0u);
    EXPECT_NE(status.find("VmRSS:"), std::string::npos);
    EXPECT_EQ(status.back(), '\n');
}

TEST(FileBytesTest, ReadFailuresCarryTheirCause) {
    using Cause = CFileException::Cause;
    CTempDir folder;
    const std::string file = folder.WriteFile("a.tdt", "x");
    // The system gives the same error, ENOENT, for a missing file and for a missing folder on the
    // way to it, yet the two causes expected here differ.
    EXPECT_EQ(ReadFailure(folder.File("missing.tdt")), Cause::fileNotFound);
    EXPECT_EQ(ReadFailure(folder.File("no-folder/a.tdt")), Cause::badPath);
    EXPECT_EQ(ReadFailure(file + "/a.tdt"), Cause::badPath);
    EXPECT_EQ(ReadFailure(folder.Path().string()), Cause::accessDenied);
    // 300 bytes are more than the 255 that Linux file systems commonly allow for one name, so the
    // path itself is at fault and not the absence of a file.
    EXPECT_EQ(ReadFailure(folder.File(std::string(300, 'n'))), Cause::badPath);
    {
        // As for a file its owner made unreadable (permissions do not stop root).
        CScopedFileStepFailure unreadable(FileStep::open, EACCES, file);
        EXPECT_EQ(ReadFailure(file), Cause::accessDenied);
    }
    EXPECT_EQ(ReadFileBytes(file), "x") << "the failure ends with its hook";
}

// The file's bytes read `step` at a time into room for all of them.
std::string ReadInPieces(const std::string& path, std::size_t step) {
    CFilePieceReader reader(path);
    std::string bytes;
    // Room for one step beyond the expected size lets a read that starts at the very end still
    // fit. With less, the string might have to move its storage and the pointer check below would
    // fail.
    bytes.reserve(reader.ExpectedSize() + step);
    // Taken after the reserve, since reserving may itself move the storage.
    const char* storage = bytes.data();
    while (reader.ReadMore(bytes, step)) {
        EXPECT_EQ(bytes.data(), storage) << "the bytes read stay where they are";
    }
    EXPECT_FALSE(reader.ReadMore(bytes, step)) << "the end stays the end";
    return bytes;
}

TEST(FileBytesTest, AFileReadInPiecesGivesEveryByte) {
    CTempDir folder;
    std::string bytes(200000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    const std::string path = folder.WriteFile("a.tdt", bytes);
    EXPECT_EQ(CFilePieceReader(path).ExpectedSize(), bytes.size());
    // 1000 divides the 200000 bytes evenly, so the last full piece ends just at the end of the
    // file. 65536 leaves a last piece of 3392 bytes, and the third step asks for more than the
    // file holds.
    for (const std::size_t step : {std::size_t{1000}, std::size_t{65536}, bytes.size() + 1}) {
        SCOPED_TRACE(step);
        EXPECT_EQ(ReadInPieces(path, step), bytes);
    }
    EXPECT_EQ(ReadInPieces(folder.WriteFile("empty.tdt", ""), 10), "");
    EXPECT_EQ(CFilePieceReader("/proc/self/status").ExpectedSize(), 0u)
        << "a size the system does not know is not taken for the file's";
}

TEST(FileBytesTest, AFileThatCannotBeReadInPiecesIsRefusedAsAWholeReadRefusesIt) {
    using Cause = CFileException::Cause;
    CTempDir folder;
    const std::string file = folder.WriteFile("a.tdt", "x");
    // Stays armed for the whole loop, so the last path fails in the same way for the whole read
    // and for the reader in pieces.
    CScopedFileStepFailure unreadable(FileStep::open, EACCES, file);
    for (const std::string& path : {folder.File("missing.tdt"), folder.File("no-folder/a.tdt"),
                                    folder.Path().string(), file}) {
        SCOPED_TRACE(path);
        const std::optional<Cause> whole = ReadFailure(path);
        // Must stop the test here if there is no value, because the cause is dereferenced below.
        ASSERT_TRUE(whole.has_value());
        try {
            // The constructor alone has to throw: a caller learns of an unreadable file before it
            // asks for the first piece.
            CFilePieceReader reader(path);
            ADD_FAILURE() << "opened";
        } catch (const CFileException& failure) {
            EXPECT_EQ(failure.GetCause(), *whole);
            EXPECT_EQ(failure.GetFilePath(), path);
        }
    }
}

TEST(FileBytesTest, SafeWriteReplacesTheFileAndLeavesNothingBehind) {
    CTempDir folder;
    const std::string path = folder.File("doc.tdt");
    WriteFileBytesSafely(path, "first");
    EXPECT_EQ(ReadFileBytes(path), "first");

    // Gives the file a mode of its own, so that the check below shows whether the replacement took
    // it over from the old file.
    chmod(path.c_str(), 0640);
    // The length is given because the literal holds a zero byte: 6 letters, the zero and 11 more
    // characters make 18.
    WriteFileBytesSafely(path, std::string("second\0with a zero", 18));
    EXPECT_EQ(ReadFileBytes(path), std::string("second\0with a zero", 18));
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the bits for the file type and leaves the permission bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(Listing(folder.Path()), std::vector<std::string>{"doc.tdt"});

    // A relative path writes into the current folder.
    const fs::path previous = fs::current_path();
    fs::current_path(folder.Path());
    WriteFileBytesSafely("relative.tdt", "here");
    // The current folder belongs to the whole process, so it is put back before anything else uses
    // a relative path.
    fs::current_path(previous);
    EXPECT_EQ(ReadFileBytes(folder.File("relative.tdt")), "here");
}

// A rename onto the link's own name would put a plain file in the link's place and leave the
// target old. The write therefore has to reach the file the link points to, and the target's
// folder is the one checked for leftovers.
TEST(FileBytesTest, SafeWriteThroughALinkKeepsTheLink) {
    CTempDir folder;
    const std::string target = folder.WriteFile("real/doc.tdt", "old");
    const std::string link = folder.File("link.tdt");
    fs::create_symlink(target, link);
    WriteFileBytesSafely(link, "new");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(target), "new");
    EXPECT_EQ(Listing(folder.Path() / "real"), std::vector<std::string>{"doc.tdt"});
}

TEST(FileBytesTest, FailedWriteKeepsTheOldFile) {
    using Cause = CFileException::Cause;
    CTempDir folder;
    const std::string path = folder.WriteFile("doc.tdt", "old contents");

    // Runs out of space half-way (a file size limit binds root as well).
    std::optional<Cause> cause;
    {
        // The inner block ends the limit before the checks and the later writes. 100000 bytes do
        // not fit in 4096, so the write breaks off after the old file could already have been
        // harmed.
        CScopedFileSizeLimit limit(4096);
        cause = WriteFailure(path, std::string(100000, 'n'));
    }
    EXPECT_EQ(cause, Cause::diskFull);
    EXPECT_EQ(ReadFileBytes(path), "old contents");
    EXPECT_EQ(Listing(folder.Path()), std::vector<std::string>{"doc.tdt"});

    // The name is taken by a folder: the new file cannot take its place.
    fs::create_directory(folder.Path() / "taken.tdt");
    // A file cannot be renamed over a folder. By then the new contents have been written under
    // another name, so the listing below also shows that they were removed again.
    EXPECT_EQ(WriteFailure(folder.File("taken.tdt"), "x"), Cause::accessDenied);
    EXPECT_TRUE(fs::is_directory(folder.Path() / "taken.tdt"));
    EXPECT_EQ(Listing(folder.Path()), (std::vector<std::string>{"doc.tdt", "taken.tdt"}));

    EXPECT_EQ(WriteFailure(folder.File("no-folder/doc.tdt"), "x"), Cause::badPath);
    EXPECT_EQ(Listing(folder.Path()), (std::vector<std::string>{"doc.tdt", "taken.tdt"}));
}

TEST(FileBytesTest, AFailureAtAnyStepKeepsTheOldFileAndLeavesNothingBehind) {
    using Cause = CFileException::Cause;
    // One step to fail, the system error it fails with, and the cause that the caller must see.
    struct Row {
        const char* name;
        FileStep step;
        int error;
        Cause cause;
    };
    // The rows follow the order of a safe write. A rename needs permission for the folder only, so
    // a read-only file is refused just because the write also has an open step for the existing
    // file. A reached quota counts as a full disk, and an error without a cause of its own, such
    // as EXDEV, comes out as generic.
    const Row rows[] = {
        {"read-only file", FileStep::open, EACCES, Cause::accessDenied},
        {"read-only folder", FileStep::create, EACCES, Cause::accessDenied},
        {"read-only file system", FileStep::create, EROFS, Cause::accessDenied},
        {"no room for another file", FileStep::create, ENOSPC, Cause::diskFull},
        {"too many open files", FileStep::create, EMFILE, Cause::tooManyOpenFiles},
        {"disk full while writing", FileStep::write, ENOSPC, Cause::diskFull},
        {"failing disk while writing", FileStep::write, EIO, Cause::hardIO},
        {"quota reached when closing", FileStep::flush, EDQUOT, Cause::diskFull},
        {"failing disk when closing", FileStep::flush, EIO, Cause::hardIO},
        {"failing disk when syncing", FileStep::sync, EIO, Cause::hardIO},
        {"rename refused", FileStep::rename, EACCES, Cause::accessDenied},
        {"rename across file systems", FileStep::rename, EXDEV, Cause::generic},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh folder, so one row's leftovers cannot make another fail.
        CTempDir folder;
        const std::string path = folder.WriteFile("doc.tdt", "old contents");
        {
            // The hook is given the final path even for steps that work on the temporary file,
            // whose name the test does not know.
            CScopedFileStepFailure failure(row.step, row.error, path);
            EXPECT_EQ(WriteFailure(path, std::string(100000, 'n')), row.cause);
        }
        EXPECT_EQ(ReadFileBytes(path), "old contents");
        EXPECT_EQ(Listing(folder.Path()), std::vector<std::string>{"doc.tdt"});
        // Nothing stays armed: the same write now goes through.
        WriteFileBytesSafely(path, "new contents");
        EXPECT_EQ(ReadFileBytes(path), "new contents");
    }
}

// A file written in pieces as they are made, on this thread or on the
// writer's own: the pieces in order, or the old file and nothing else.
TEST(FileBytesTest, AFileWrittenInPiecesIsWholeOrNotThere) {
    using Cause = CFileException::Cause;
    for (const bool inBackground : {false, true}) {
        SCOPED_TRACE(inBackground ? "in the background" : "on this thread");
        CTempDir folder;
        const std::string path = folder.WriteFile("doc.tdt", "old contents");
        std::string expected;
        {
            // The writer lives in a block of its own, so it is destroyed before the folder is
            // listed.
            CSafeFileWriter writer(path, inBackground);
            for (int piece = 0; piece < 40; ++piece) {
                // Pieces grow from 1000 to 39103 bytes, 802060 in all, and neighbouring pieces
                // have different letters, so a lost or swapped piece changes the result.
                const std::string bytes(1000 + piece * 977, static_cast<char>('a' + piece % 26));
                writer.Write(bytes);
                expected += bytes;
            }
            EXPECT_EQ(ReadFileBytes(path), "old contents") << "not before the commit";
            writer.Commit();
        }
        EXPECT_EQ(ReadFileBytes(path), expected);
        EXPECT_EQ(Listing(folder.Path()), std::vector<std::string>{"doc.tdt"});

        // Given up half-way: the old file stays.
        {
            // No commit follows: destroying the writer must discard what was written and leave the
            // name alone.
            CSafeFileWriter writer(path, inBackground);
            writer.Write("half");
        }
        EXPECT_EQ(ReadFileBytes(path), expected);
        EXPECT_EQ(Listing(folder.Path()), std::vector<std::string>{"doc.tdt"});

        // The disk fills while the pieces are written: the failure comes out
        // before the file takes the name.
        std::optional<Cause> cause;
        {
            // Declared outside the try block so that it outlives the writer and is still armed
            // while a background writer finishes its pieces.
            CScopedFileStepFailure failure(FileStep::write, ENOSPC, path);
            try {
                CSafeFileWriter writer(path, inBackground);
                // Either a write or the commit may throw, as a background failure can come to
                // light later than the piece that caused it. Both are therefore inside the try
                // block, and only the cause is compared.
                for (int piece = 0; piece < 10; ++piece)
                    writer.Write(std::string(5000, 'x'));
                writer.Commit();
            } catch (const CFileException& error) {
                cause = error.GetCause();
            }
        }
        EXPECT_EQ(cause, Cause::diskFull);
        EXPECT_EQ(ReadFileBytes(path), expected);
        EXPECT_EQ(Listing(folder.Path()), std::vector<std::string>{"doc.tdt"});
    }
}

TEST(FileBytesTest, StepHooksApplyOnlyToTheirFileAndTheNewestWins) {
    using Cause = CFileException::Cause;
    CTempDir folder;
    const std::string chosen = folder.WriteFile("chosen.tdt", "old");
    const std::string other = folder.WriteFile("other.tdt", "old");
    // Without a path the hook applies to every file. It is set first, so the hook for one file
    // below takes precedence where both match.
    CScopedFileStepFailure anyFile(FileStep::rename, EACCES);
    {
        CScopedFileStepFailure oneFile(FileStep::rename, ENOSPC, chosen);
        EXPECT_EQ(WriteFailure(chosen, "new"), Cause::diskFull);
        // The newer hook does not match this file, so the search goes on to the older one; ENOSPC
        // would have given diskFull.
        EXPECT_EQ(WriteFailure(other, "new"), Cause::accessDenied);
    }
    EXPECT_EQ(WriteFailure(chosen, "new"), Cause::accessDenied) << "the older hook is back";
    EXPECT_EQ(ReadFileBytes(other), "old");
}

TEST(FileBytesTest, ATemporaryFileThatCannotBeRemovedDoesNotHideTheFirstFailure) {
    using Cause = CFileException::Cause;
    CTempDir folder;
    const std::string path = folder.WriteFile("doc.tdt", "old contents");
    {
        CScopedFileStepFailure renameRefused(FileStep::rename, EACCES, path);
        CScopedFileStepFailure removeRefused(FileStep::remove, EIO, path);
        // The rename fails first and the clean-up after it fails too. EIO would be reported as
        // hardIO, so accessDenied shows that the first error was kept. The listing is not compared
        // here, since the temporary file may remain.
        EXPECT_EQ(WriteFailure(path, "new contents"), Cause::accessDenied);
    }
    EXPECT_EQ(ReadFileBytes(path), "old contents");

    // A successful replacement removes nothing, so a removal that would fail
    // does not stand in its way.
    CScopedFileStepFailure removeRefused(FileStep::remove, EIO, path);
    WriteFileBytesSafely(path, "new contents");
    EXPECT_EQ(ReadFileBytes(path), "new contents");
}

TEST(FileBytesTest, CreatingFilesInAFolderCanBeRefused) {
    CTempDir folder;
    const std::string path = folder.Path().string();
    EXPECT_TRUE(CanCreateFilesIn(path));
    EXPECT_FALSE(CanCreateFilesIn(folder.File("missing")));
    // For this question the hook takes the folder's own path, as there is no file name yet.
    CScopedFileStepFailure readOnly(FileStep::create, EACCES, path);
    EXPECT_FALSE(CanCreateFilesIn(path));
}

TEST(FileBytesTest, CopyKeepsEveryByteAndNeverReplacesAFile) {
    CTempDir folder;
    std::string bytes(150000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 13);
    const std::string source = folder.WriteFile("a.txt", bytes);
    CopyFileWithoutOverwrite(source, folder.File("copy.txt"));
    EXPECT_EQ(ReadFileBytes(folder.File("copy.txt")), bytes);

    const std::string other = folder.WriteFile("b.txt", "other");
    try {
        CopyFileWithoutOverwrite(other, folder.File("copy.txt"));
        ADD_FAILURE() << "an existing file was replaced";
    } catch (const CFileException& failure) {
        // The error must be EEXIST and the path the target's: the source was readable, and it is
        // the taken name that stopped the copy.
        EXPECT_EQ(failure.GetOsError(), EEXIST);
        EXPECT_EQ(failure.GetFilePath(), folder.File("copy.txt"));
    }
    EXPECT_EQ(ReadFileBytes(folder.File("copy.txt")), bytes);
}

TEST(FileBytesTest, AFailedCopyNamesThePathAndLeavesNoPartialFile) {
    CTempDir folder;
    const std::string source = folder.WriteFile("a.txt", "abc");
    const std::string target = folder.File("copy.txt");
    // The path the hook watches and the path the exception must name are kept apart, as a copy has
    // two files and the failure has to name the right one.
    struct Row {
        const char* name;
        FileStep step;
        std::string hookPath;
        std::string failedPath;
    };
    const Row rows[] = {
        {"unreadable source", FileStep::open, source, source},
        {"read-only folder", FileStep::create, target, target},
        {"disk full", FileStep::write, target, target},
        {"failing close", FileStep::flush, target, target},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CScopedFileStepFailure failing(row.step, EIO, row.hookPath);
        try {
            CopyFileWithoutOverwrite(source, target);
            ADD_FAILURE() << "no failure";
        } catch (const CFileException& failure) {
            EXPECT_EQ(failure.GetFilePath(), row.failedPath);
            EXPECT_EQ(failure.GetOsError(), EIO);
        }
        // This check also keeps the rows independent: a partial copy left behind would make the
        // next row fail with EEXIST instead of its own error.
        EXPECT_EQ(Listing(folder.Path()), std::vector<std::string>{"a.txt"});
    }
}

TEST(FileBytesTest, PathKindTellsFoldersFromFilesAndUnreadablePaths) {
    CTempDir folder;
    const std::string file = folder.WriteFile("a.txt", "x");
    EXPECT_EQ(ReadPathKind(file), PathKind::file);
    EXPECT_EQ(ReadPathKind(folder.Path().string()), PathKind::directory);
    // No value stands both for a missing path and, as the hook below shows, for one whose status
    // cannot be read. A caller cannot tell the two apart from this result.
    EXPECT_EQ(ReadPathKind(folder.File("missing")), std::nullopt);
    CScopedFileStepFailure unreadable(FileStep::status, EACCES, file);
    EXPECT_EQ(ReadPathKind(file), std::nullopt);
}

// Names as they turn up in Japanese folders, including the characters that
// CP932 holds only in its extensions, ones it cannot hold at all, and names
// that are not UTF-8, which could not be shown or kept as they are.
TEST(FileBytesTest, InternalPathsReachTheFileSystemUnderTheirOwnNames) {
    const struct {
        const char* name;
        const char* path; // UTF-8, below the temporary folder
        // Tells whether a path is expected to have an internal form at all; only the two names
        // that are not valid UTF-8 have none.
        bool internalForm;
    } cases[] = {
        {"kana and kanji", "キーワード/検索結果.txt", true},
        {"half-width kana", "ﾊﾟｽ/ﾃｷｽﾄ.txt", true},
        {"NEC special characters", "①②/㈱.txt", true},
        {"IBM extension kanji", "髙橋/﨑.txt", true},
        {"ASCII with a question mark", "plain/why?.txt", true},
        {"hangul", "한국/파일.txt", true},
        {"a wave dash", "〜/a.txt", true},
        {"emoji and a character beyond the first plane", "😀/𠮷.txt", true},
        {"Latin-1 bytes", "caf\xE9/a.txt", false},
        {"a cut-short sequence", "a\xE3\x81/b.txt", false},
    };
    const CTempDir dir;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const fs::path utf8 = dir.Path() / row.path;
        const std::optional<std::string> internal = InternalPath(utf8.string());
        if (internal)
            EXPECT_EQ(*internal, utf8.string()) << "the name is kept as it is";
        // An assertion, because the value is dereferenced below. The row with a real question mark
        // must pass too: that character is part of the name and no sign of a failed conversion.
        ASSERT_EQ(internal.has_value(), row.internalForm);
        if (!internal)
            continue;
        fs::create_directories(utf8.parent_path());
        // The line end is CR LF so that any translation of line ends would show when the bytes are
        // read back.
        WriteFileBytesSafely(*internal, "bytes\r\n");
        EXPECT_EQ(ReadFileBytes(utf8.string()), "bytes\r\n");
        // Each row has a folder of its own, so the listing holds just this file, and its name is
        // compared byte for byte.
        EXPECT_EQ(Listing(utf8.parent_path()), std::vector<std::string>{utf8.filename().string()});
        EXPECT_EQ(ReadPathKind(*internal), PathKind::file);
    }
}
