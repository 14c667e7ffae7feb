#include "FileBytes.h"

#include "CScopedFileSizeLimit.h"

#include "CFileException.h"
#include "CTempDir.h"

#include <gtest/gtest.h>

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

std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<CFileException::Cause> ReadFailure(const std::string& path) {
    try {
        (void)ReadFileBytes(path);
    } catch (const CFileException& failure) {
        EXPECT_EQ(failure.GetFilePath(), path);
        return failure.GetCause();
    }
    return std::nullopt;
}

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
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    EXPECT_EQ(ReadFileBytes(folder.WriteFile("a.tdt", bytes)), bytes);
    EXPECT_EQ(ReadFileBytes(folder.WriteFile("empty.tdt", "")), "");
}

TEST(FileBytesTest, ReadFailuresCarryTheirCause) {
    using Cause = CFileException::Cause;
    CTempDir folder;
    const std::string file = folder.WriteFile("a.tdt", "x");
    EXPECT_EQ(ReadFailure(folder.File("missing.tdt")), Cause::fileNotFound);
    EXPECT_EQ(ReadFailure(folder.File("no-folder/a.tdt")), Cause::badPath);
    EXPECT_EQ(ReadFailure(file + "/a.tdt"), Cause::badPath);
    EXPECT_EQ(ReadFailure(folder.Path().string()), Cause::accessDenied);
    EXPECT_EQ(ReadFailure(folder.File(std::string(300, 'n'))), Cause::badPath);
    if (geteuid() != 0) {
        chmod(file.c_str(), 0);
        EXPECT_EQ(ReadFailure(file), Cause::accessDenied);
    }
}

TEST(FileBytesTest, SafeWriteReplacesTheFileAndLeavesNothingBehind) {
    CTempDir folder;
    const std::string path = folder.File("doc.tdt");
    WriteFileBytesSafely(path, "first");
    EXPECT_EQ(ReadFileBytes(path), "first");

    chmod(path.c_str(), 0640);
    WriteFileBytesSafely(path, std::string("second\0with a zero", 18));
    EXPECT_EQ(ReadFileBytes(path), std::string("second\0with a zero", 18));
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(Listing(folder.Path()), std::vector<std::string>{"doc.tdt"});

    // A relative path writes into the current folder.
    const fs::path previous = fs::current_path();
    fs::current_path(folder.Path());
    WriteFileBytesSafely("relative.tdt", "here");
    fs::current_path(previous);
    EXPECT_EQ(ReadFileBytes(folder.File("relative.tdt")), "here");
}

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
        CScopedFileSizeLimit limit(4096);
        cause = WriteFailure(path, std::string(100000, 'n'));
    }
    EXPECT_EQ(cause, Cause::diskFull);
    EXPECT_EQ(ReadFileBytes(path), "old contents");
    EXPECT_EQ(Listing(folder.Path()), std::vector<std::string>{"doc.tdt"});

    // The name is taken by a folder: the new file cannot take its place.
    fs::create_directory(folder.Path() / "taken.tdt");
    EXPECT_EQ(WriteFailure(folder.File("taken.tdt"), "x"), Cause::accessDenied);
    EXPECT_TRUE(fs::is_directory(folder.Path() / "taken.tdt"));
    EXPECT_EQ(Listing(folder.Path()), (std::vector<std::string>{"doc.tdt", "taken.tdt"}));

    EXPECT_EQ(WriteFailure(folder.File("no-folder/doc.tdt"), "x"), Cause::badPath);

    if (geteuid() == 0)
        return; // root writes anywhere; the permission cases need an ordinary user
    chmod(path.c_str(), 0444);
    EXPECT_EQ(WriteFailure(path, "new"), Cause::accessDenied);
    EXPECT_EQ(ReadFileBytes(path), "old contents");
    chmod(path.c_str(), 0644);
    chmod(folder.Path().c_str(), 0555);
    EXPECT_EQ(WriteFailure(path, "new"), Cause::accessDenied);
    chmod(folder.Path().c_str(), 0755);
    EXPECT_EQ(ReadFileBytes(path), "old contents");
    EXPECT_EQ(Listing(folder.Path()), (std::vector<std::string>{"doc.tdt", "taken.tdt"}));
}
