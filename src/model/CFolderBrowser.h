#pragma once

#include <string>

class CWnd;

// Asks the user for a folder, titled "フォルダを選択してください".
class CFolderBrowser final {
public:
    // On a choice the path goes to `path` and is remembered; on cancel
    // neither changes. Returns whether a folder was chosen.
    bool Browse(CWnd* owner, std::string& path);
    // The text after the last "/" of the remembered path.
    [[nodiscard]] std::string GetLeafName() const;
    [[nodiscard]] const std::string& GetPath() const { return m_strPath; }

private:
    std::string m_strPath;
};
