#pragma once

#include <string>
#include <vector>

// The work of a file drop that needs no window: the copy folder offered, the
// type the confirmation shows for each dropped path, the copying the user
// asked for, and the texts that tell the user what could not be done.

// The copy folder offered at first: "Tolvar2/copies" in the user's home
// folder, empty when the home folder's name is not UTF-8. It is created when
// a file is first copied into it.
[[nodiscard]] std::string DefaultDropCopyFolder();

// "ディレクトリ", "ファイル", or "不明" when the path's attributes cannot be
// read.
[[nodiscard]] std::string DropPathTypeText(const std::string& path);

// Where a copy of `path` goes: `copyFolder` + "/" + the path's last
// component, its extension kept.
[[nodiscard]] std::string DropCopyTarget(const std::string& copyFolder, const std::string& path);

// One copy that was not made: the dropped path and why.
struct CDropCopyFailure {
    std::string path;
    std::string reason;
};

// `target` with " (number)" before its extension: "a/x.txt", 2 -> "a/x (2).txt".
[[nodiscard]] std::string NumberedDropCopyTarget(const std::string& target, int number);

// Copies every path whose mark is set into `copyFolder` (created when
// missing), never over an existing file, and replaces the path by its copy's
// path, also when the copy failed, so that an earlier copy of the same name
// is linked. A name this call has already linked for another dropped path
// is not used again: that file is copied under the first free numbered name
// (NumberedDropCopyTarget). With an empty copy folder nothing is copied and
// the paths stay. Returns the copies that were not made, in path order.
[[nodiscard]] std::vector<CDropCopyFailure> CopyMarkedFiles(std::vector<std::string>& paths,
                                                            const std::vector<bool>& copyMarks,
                                                            const std::string& copyFolder);

// The message telling which copies failed and why.
[[nodiscard]] std::string CopyFailureMessage(const std::vector<CDropCopyFailure>& failures);
// The message telling which dropped paths were left out for names that are
// not UTF-8; the bytes that are not show as U+FFFD.
[[nodiscard]] std::string SkippedPathsMessage(const std::vector<std::string>& paths);
