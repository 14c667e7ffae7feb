#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The drop confirmation ("ファイル追加の確認"): lists the dropped paths with
// their type and copy mark, shows the drop target and the copy folder, and
// lets the user mark files for copying (double click on the "コピー有無"
// column) and pick another copy folder ("..."). It copies nothing: on OK the
// caller reads the copy folder and the marks. Message boxes and the folder
// choice go through the UI services.
class CDropConfirmDlg final : public QDialog {
    Q_OBJECT

public:
    enum Column { kPathColumn = 0, kTypeColumn = 1, kCopyColumn = 2 };

    explicit CDropConfirmDlg(QWidget* parent = nullptr);

    // Set before the dialog runs.
    void SetDropTargetName(const std::string& name);
    void SetCopyFolder(const std::string& folder);
    // One row per path, in order, none marked for copying.
    void SetPaths(const std::vector<std::string>& paths);

    // The copy folder as the dialog shows it.
    [[nodiscard]] std::string CopyFolder() const;
    // Per row, whether it is marked for copying.
    [[nodiscard]] std::vector<bool> CopyMarks() const;

    [[nodiscard]] QTreeWidget* FileList() const { return m_pFiles; }
    [[nodiscard]] QLineEdit* CopyFolderField() const { return m_pCopyFolder; }
    [[nodiscard]] QLineEdit* DropTargetField() const { return m_pDropTarget; }
    [[nodiscard]] QPushButton* BrowseButton() const { return m_pBrowse; }
    [[nodiscard]] QCheckBox* DoNotShowBox() const { return m_pDoNotShow; }
    [[nodiscard]] QPushButton* OkButton() const { return m_pOk; }

private:
    void OnDoubleClick(QTreeWidgetItem* row, int column);
    void OnBrowse();

    QLineEdit* m_pCopyFolder = nullptr;
    QLineEdit* m_pDropTarget = nullptr;
    QTreeWidget* m_pFiles = nullptr;
    QPushButton* m_pBrowse = nullptr;
    QCheckBox* m_pDoNotShow = nullptr;
    QPushButton* m_pOk = nullptr;
};
