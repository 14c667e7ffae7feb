#pragma once

#include "CQtUIServices.h"

#include <QDialog>
#include <QString>

#include <optional>
#include <string>

class QComboBox;
class QPushButton;
class QRadioButton;

// The add-address dialog: asks for the address of a new web page or feed.
// It opens with the clipboard's text in the address field; "直接入力" leaves
// the text to the user. The script way is shown but not available.
class CAddUrlDlg final : public QDialog {
    Q_OBJECT

public:
    // Ways of adding, with the radio buttons of the table below.
    enum Way { kFromClipboard = 0, kDirectInput = 1, kScript = 2 };

    explicit CAddUrlDlg(QWidget* parent = nullptr);

    // Opens on direct input with `address` in the field instead of the
    // clipboard's text.
    void StartWithAddress(const QString& address);

    // The address field's text when OK was pressed (an empty text counts).
    [[nodiscard]] const QString& EnteredAddress() const { return m_strAddress; }
    [[nodiscard]] int CurrentWay() const { return m_nWay; }

    [[nodiscard]] QComboBox* AddressField() const { return m_pAddress; }
    [[nodiscard]] QComboBox* ScriptList() const { return m_pScripts; }
    [[nodiscard]] QRadioButton* WayButton(int way) const;
    [[nodiscard]] QPushButton* OkButton() const { return m_pOk; }

    // Runs the dialog modally over `parent`; the address after OK, nothing
    // after Cancel. An `initial` address replaces the
    // clipboard's text.
    [[nodiscard]] static std::optional<std::string> Ask(QWidget* parent,
                                                        const std::string& initial);
    // The address question of the UI services answered by this dialog over
    // `parent` (null, or gone by then: no parent).
    [[nodiscard]] static CQtUIServices::AddressPrompt Prompt(QWidget* parent);

    void accept() override;

private:
    struct CWayButton {
        int nWay;
        QRadioButton* pButton;
    };

    void CheckWay(int way);
    void OnFromClipboard();
    void OnDirectInput();

    QString m_strAddress;
    QComboBox* m_pScripts = nullptr;
    QComboBox* m_pAddress = nullptr;
    int m_nWay = kFromClipboard;
    CWayButton m_ways[3] = {};
    QPushButton* m_pOk = nullptr;
};
