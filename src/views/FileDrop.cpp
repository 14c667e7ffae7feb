#include "FileDrop.h"

#include "CFileException.h"
#include "FileBytes.h"
#include "TextUtil.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace {
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    // A session started without HOME still has an account entry.
    if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_dir)
        return account->pw_dir;
    return "/tmp";
}
} // namespace

std::string DefaultDropCopyFolder() {
    // A home folder the internal text cannot name offers no folder, rather
    // than one with "?" in its name that copies would be made into.
    return InternalPath(HomeFolder() + "/Tolvar2/copies").value_or(std::string());
}

const std::string& DropPathTypeText(const std::string& path) {
    const std::optional<PathKind> kind = ReadPathKind(FileSystemPath(path));
    if (!kind)
        return Sjis("不明");
    return *kind == PathKind::directory ? Sjis("ディレクトリ") : Sjis("ファイル");
}

std::string DropCopyTarget(const std::string& copyFolder, const std::string& path) {
    return copyFolder + "/" + TextAfterLast(path, '/');
}

std::vector<CDropCopyFailure> CopyMarkedFiles(std::vector<std::string>& paths,
                                              const std::vector<bool>& copyMarks,
                                              const std::string& copyFolder) {
    std::vector<CDropCopyFailure> failures;
    bool folderMade = false;
    for (std::size_t i = 0; i < paths.size() && i < copyMarks.size(); ++i) {
        if (!copyMarks[i])
            continue;
        if (copyFolder.empty()) {
            failures.push_back({paths[i], Sjis("コピー先のフォルダが指定されていません。")});
            continue;
        }
        if (!folderMade) {
            // A folder that cannot be made shows up as the copy's own failure.
            std::error_code ignored;
            std::filesystem::create_directories(FileSystemPath(copyFolder), ignored);
            folderMade = true;
        }
        const std::string target = DropCopyTarget(copyFolder, paths[i]);
        try {
            CopyFileWithoutOverwrite(FileSystemPath(paths[i]), FileSystemPath(target));
        } catch (const CFileException& failure) {
            failures.push_back({paths[i], failure.GetOsError() == EEXIST
                                              ? Sjis("コピー先に同じ名前のファイルがあります: ") + target
                                              : failure.GetUserMessage()});
        }
        paths[i] = target;
    }
    return failures;
}

std::string CopyFailureMessage(const std::vector<CDropCopyFailure>& failures) {
    std::string text = Sjis("次のファイルはコピーできませんでした。");
    for (const CDropCopyFailure& failure : failures)
        text += "\n\n" + failure.path + "\n" + failure.reason;
    return text;
}

std::string SkippedPathsMessage(const std::vector<std::string>& utf8Paths) {
    std::string text = Sjis("次のパスには Shift_JIS で表せない文字があるため、追加しませんでした。\n");
    for (const std::string& path : utf8Paths)
        text += "\n" + Utf8ToCp932(path);
    return text;
}
