/*
 * Runs the folder dialog and remembers the last choice; an empty answer counts as cancelling, so
 * the earlier path stays.
 */
#include "CFolderBrowser.h"

#include "IUIServices.h"
#include "TextUtil.h"

bool CFolderBrowser::Browse(CWnd*, std::string& path) {
    std::optional<std::string> chosen = UIServices().BrowseForFolder("フォルダを選択してください");
    if (!chosen || chosen->empty())
        return false;
    m_strPath = *chosen;
    path = *chosen;
    return true;
}

std::string CFolderBrowser::GetLeafName() const { return TextAfterLast(m_strPath, '/'); }
