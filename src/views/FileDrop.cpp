#include "FileDrop.h"

#include "CFileException.h"
#include "FileBytes.h"
#include "Cp932.h"
#include "TextUtil.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace {
std::string HomeFolder() {
    // An empty HOME counts as unset; otherwise the copy folder would become "/Tolvar2/copies".
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    // A session started without HOME still has an account entry.
    if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_dir)
        return account->pw_dir;
    return "/tmp";
}
} // namespace

std::string DefaultDropCopyFolder() {
    // A home folder whose name is not UTF-8 offers no folder, rather than
    // one with a stand-in character in its name that copies would go into.
    return InternalPath(HomeFolder() + "/Tolvar2/copies").value_or(std::string());
}

std::string DropPathTypeText(const std::string& path) {
    const std::optional<PathKind> kind = ReadPathKind(path);
    if (!kind)
        return "不明";
    return *kind == PathKind::directory ? "ディレクトリ" : "ファイル";
}

std::string DropCopyTarget(const std::string& copyFolder, const std::string& path) {
    return copyFolder + "/" + TextAfterLast(path, '/');
}

std::string NumberedDropCopyTarget(const std::string& target, int number) {
    const std::size_t nameStart = target.rfind('/') + 1;
    std::size_t dot = target.rfind('.');
    // A name that starts with its only dot has no extension to keep apart.
    if (dot == std::string::npos || dot <= nameStart)
        dot = target.size();
    return target.substr(0, dot) + " (" + std::to_string(number) + ")" + target.substr(dot);
}

namespace {
// Copies `source` to `target`; returns the failure to report, if any.
std::optional<CDropCopyFailure> CopyWithoutOverwrite(const std::string& source,
                                                     const std::string& target) {
    try {
        CopyFileWithoutOverwrite(source, target);
        return std::nullopt;
    } catch (const CFileException& failure) {
        return CDropCopyFailure{source,
                                failure.GetOsError() == EEXIST
                                    ? "コピー先に同じ名前のファイルがあります: " + target
                                    : failure.GetUserMessage()};
    }
}

// The name of a copy this drop has already given another file is taken: the
// copy goes under the first numbered name no file has yet, never linking one
// dropped file to another's copy.
std::string CopyUnderFreeName(const std::string& source, const std::string& taken,
                              std::vector<CDropCopyFailure>& failures) {
    constexpr int kLastNumber = 9999;
    std::string target;
    for (int number = 2; number <= kLastNumber; ++number) {
        target = NumberedDropCopyTarget(taken, number);
        try {
            CopyFileWithoutOverwrite(source, target);
            return target;
        } catch (const CFileException& failure) {
            if (failure.GetOsError() == EEXIST)
                continue;
            failures.push_back({source, failure.GetUserMessage()});
            return target;
        }
    }
    // Every numbered name is taken: the link goes to the dropped file itself.
    failures.push_back({source, "コピー先に同じ名前のファイルがあります: " + target});
    return source;
}
} // namespace

std::vector<CDropCopyFailure> CopyMarkedFiles(std::vector<std::string>& paths,
                                              const std::vector<bool>& copyMarks,
                                              const std::string& copyFolder) {
    std::vector<CDropCopyFailure> failures;
    // Each copy this drop links to, and the dropped path it is linked for.
    std::map<std::string, std::string> linkedCopies;
    bool folderMade = false;
    for (std::size_t i = 0; i < paths.size() && i < copyMarks.size(); ++i) {
        if (!copyMarks[i])
            continue;
        if (copyFolder.empty()) {
            failures.push_back({paths[i], "コピー先のフォルダが指定されていません。"});
            continue;
        }
        if (!folderMade) {
            // A folder that cannot be made shows up as the copy's own failure.
            std::error_code ignored;
            std::filesystem::create_directories(copyFolder, ignored);
            folderMade = true;
        }
        std::string target = DropCopyTarget(copyFolder, paths[i]);
        const auto linked = linkedCopies.find(target);
        if (linked != linkedCopies.end() && linked->second != paths[i]) {
            target = CopyUnderFreeName(paths[i], target, failures);
        } else if (std::optional<CDropCopyFailure> failure =
                       CopyWithoutOverwrite(paths[i], target)) {
            // An existing copy of the same name is linked, as for a file dropped again.
            failures.push_back(std::move(*failure));
        }
        linkedCopies.emplace(target, paths[i]);
        paths[i] = target;
    }
    return failures;
}

std::string CopyFailureMessage(const std::vector<CDropCopyFailure>& failures) {
    std::string text = "次のファイルはコピーできませんでした。";
    for (const CDropCopyFailure& failure : failures)
        text += "\n\n" + failure.path + "\n" + failure.reason;
    return text;
}

std::string SkippedPathsMessage(const std::vector<std::string>& paths) {
    std::string text = "次のパスの名前は UTF-8 として読めないため、追加しませんでした。\n";
    for (const std::string& path : paths)
        text += "\n" + ValidUtf8(path);
    return text;
}
