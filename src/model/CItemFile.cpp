/*
 * Answers size and date from the linked file itself and opens it through the desktop. ReadStatus
 * asks the file system afresh each time GetSize or GetDisplayDate runs, and the item caches
 * nothing, so a changed or vanished file shows at the next call. The name follows the reference
 * through OnReferenceChanged; OnInserted stores its choice without that hook and so sets the name
 * itself.
 */
#include "CItemFile.h"

#include "FileBytes.h"
#include "IUIServices.h"
#include "TextUtil.h"

#include <fcntl.h>
#include <sys/stat.h>

IMPLEMENT_SERIAL(CItemFile, CItemBase, 1)

namespace {
struct FileStatus {
    long long size = 0;
    CTime created = 0;
    CTime accessed = 0;
    CTime modified = 0;
};

// Leaves `status` untouched on failure. Links are followed, so a symbolic link reports its target.
bool ReadStatus(std::string_view reference, FileStatus& status) {
    if (reference.empty())
        return false;
    const std::string path(reference);
    struct statx info {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        return false;
    status.size = static_cast<long long>(info.stx_size);
    status.accessed = info.stx_atime.tv_sec;
    status.modified = info.stx_mtime.tv_sec;
    // Not every file system records a birth time; the last status change is
    // the closest stand-in there.
    status.created = (info.stx_mask & STATX_BTIME) ? info.stx_btime.tv_sec : info.stx_ctime.tv_sec;
    return true;
}
} // namespace

CItemFile::CItemFile() {
    // Shared until set: a file link read from a document replaces it at once.
    static const CItemTexts& lasting = CItemTexts::MakeLasting("ファイル", {});
    m_texts.Share(lasting);
    m_nType = kFile;
}

const std::string& CItemFile::GetSizeUnit() const {
    static const std::string kilobytes("KB");
    return kilobytes;
}

void CItemFile::OnReferenceChanged(std::string newReference) {
    SetName(TextAfterLast(newReference, '/'));
}

int CItemFile::OnInserted(CTreeCtrl& tree) {
    CountInParent(tree);
    if (!GetReference().empty())
        return 0;
    std::optional<std::string> chosen = UIServices().GetOpenFileName(FileDialogOptions{});
    // A cancelled dialog leaves the reference empty, so the next insertion asks again.
    m_texts.Set(CItemTexts::kReference, chosen.value_or(std::string()));
    SetName(TextAfterLast(GetReference(), '/'));
    return 0;
}

int CItemFile::GetSize() {
    FileStatus status;
    if (!ReadStatus(GetReference(), status))
        return 0;
    // Rounded down: 1023 bytes give 0 and 2048 give 2.
    return static_cast<int>(status.size / 1024);
}

CTime CItemFile::GetDisplayDate() {
    FileStatus status;
    if (!ReadStatus(GetReference(), status))
        return 0;
    switch (m_nDateSelector) {
    case kDateRegistered:
        return status.created;
    case kDateLastAccess:
        return status.accessed;
    case kDateUpdated:
        return status.modified;
    default:
        // Start and due dates are not kept for a file; 0 leaves the date column empty.
        return 0;
    }
}

int CItemFile::Execute(CWnd*) {
    (void)UIServices().ShellOpen(std::string(GetReference()));
    return 0;
}
