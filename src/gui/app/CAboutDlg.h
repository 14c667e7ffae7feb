#pragma once

#include <QDialog>

class QLabel;

// The about box (dialog 100, "Tolvar2のバージョン情報"): the program's icon,
// the version line (control 1013) read from the path the build recorded for
// the main source file, the maker's notice and an OK button.
class CAboutDlg final : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    [[nodiscard]] QString VersionText() const;
    [[nodiscard]] QString NoticeText() const;

private:
    QLabel* m_pVersion = nullptr;
    QLabel* m_pNotice = nullptr;
};
