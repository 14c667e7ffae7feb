#pragma once

#include <QDialog>

#include <string>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// The keyword dialog ("ﾀﾞｲｱﾛｸﾞ", resizable): shows a downloaded text, which
// the user may edit and save to a file with CR LF line ends ("保存(&S)"). The
// keyword field, its search button and the result list do nothing.
class CKeywordDlg final : public QDialog {
    Q_OBJECT

public:
    explicit CKeywordDlg(QWidget* parent = nullptr);

    // The text to show, in code page 932.
    void SetText(const std::string& text);

    [[nodiscard]] QPlainTextEdit* TextField() const { return m_pText; }
    [[nodiscard]] QPushButton* SaveButton() const { return m_pSave; }
    [[nodiscard]] QPushButton* OkButton() const { return m_pOk; }

private:
    void OnSave();

    QLineEdit* m_pKeyword = nullptr;
    QPushButton* m_pSearch = nullptr;
    QListWidget* m_pResults = nullptr;
    QPlainTextEdit* m_pText = nullptr;
    QPushButton* m_pSave = nullptr;
    QPushButton* m_pOk = nullptr;
};
