#include "CItemDirectory.h"

#include "CChildRowOffer.h"

#include "CFolderBrowser.h"
#include "CItemFile.h"
#include "CWnd.h"
#include "FileBytes.h"
#include "Messages.h"
#include "TextUtil.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

IMPLEMENT_SERIAL(CItemDirectory, CItemBase, 1)

namespace {
struct Entry {
    std::string name; // as the file system gives it (UTF-8 on this platform)
    bool isDirectory;
};

// Name order, letters compared without case first, as a user expects a listing.
bool EntryLess(const Entry& a, const Entry& b) {
    // Taken as unsigned char because std::tolower is undefined for the negative values that
    // non-ASCII bytes can have as plain char.
    const auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
    std::string left(a.name.size(), '\0'), right(b.name.size(), '\0');
    std::transform(a.name.begin(), a.name.end(), left.begin(), lower);
    std::transform(b.name.begin(), b.name.end(), right.begin(), lower);
    if (left != right)
        return left < right;
    // Names that differ only in case, such as "A.txt" and "a.txt", still need a fixed order, so
    // the raw bytes decide.
    return a.name < b.name;
}

// The file name without its extension; "." for "..", empty for ".profile".
std::string Title(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}
} // namespace

CItemDirectory::CItemDirectory() {
    ClearNameAndReference();
    m_nType = kDirectory;
}

int CItemDirectory::OnInserted(CTreeCtrl& tree) {
    CountInParent(tree);
    if (!GetReference().empty()) {
        SetName(TextAfterLast(GetReference(), '/'));
        return 0;
    }
    CFolderBrowser browser;
    std::string path;
    if (browser.Browse(nullptr, path)) {
        m_texts.Set(CItemTexts::kReference, path);
        SetName(browser.GetLeafName());
    }
    return 0;
}

int CItemDirectory::Execute(CWnd* view) {
    if (!view || GetReference().empty())
        return 0;
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator iterator(fs::path(GetReference()), error);
    if (error)
        return 0;

    std::vector<Entry> entries;
    for (const fs::directory_entry& entry : iterator) {
        std::error_code typeError;
        entries.push_back({entry.path().filename().string(), entry.is_directory(typeError)});
    }
    std::sort(entries.begin(), entries.end(), EntryLess);

    const auto row = reinterpret_cast<LPARAM>(m_hTreeItem);
    view->SendMessage(UM_CLEAR_CHILD_ROWS, 0, row);
    std::string base(GetReference());
    if (base.back() != '/')
        base += '/';
    for (const Entry& entry : entries) {
        // A name that is not UTF-8 has no text here; kept with a stand-in
        // character, it would link to some other file, or to none.
        const std::optional<std::string> name = InternalPath(entry.name);
        if (!name)
            continue;
        const std::string title = Title(entry.name);
        if (title.empty() || title == ".")
            continue;
        std::string path = base + *name;
        if (entry.isDirectory)
            path += '/';
        auto file = std::make_unique<CItemFile>();
        file->SetTransient();
        file->SetName(title);
        file->SetReference(path);
        // The row the view makes for it owns the item from here on.
        CChildRowOffer::Send(*view, std::move(file), m_hTreeItem);
    }
    view->SendMessage(UM_SCAN_DONE, 0, 0);
    return 0;
}
