#pragma once

#include "IItemDialogs.h"
#include "LinkListRows.h"

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// The link list ("ﾀﾞｲｱﾛｸﾞ"): one checkable row per anchor of a page with its
// text, its address as written and its absolute address. Link mode checks
// web links with a text at first, feed mode addresses that look like feeds;
// the user changes the checks and OK hands back the checked rows in row
// order. The radio buttons and the combo box only show the mode.
class CLinkListDlg final : public QDialog {
    Q_OBJECT

public:
    // `pageAddress` and the anchors (whole anchors as the page wrote them)
    // are code page 932 bytes; the list starts in link mode.
    CLinkListDlg(std::string pageAddress, std::vector<std::string> anchors,
                 QWidget* parent = nullptr);

    // Switches to feed mode (before the dialog is shown): the rows are
    // checked again by the feed rule.
    void SetFeedMode();
    // After OK: appends the checked rows (text, absolute address) to `list`.
    void GetSelection(std::vector<IItemDialogs::CLinkChoice>& list) const;

    [[nodiscard]] QTreeWidget* List() const { return m_pList; }
    [[nodiscard]] QRadioButton* HtmlRadio() const { return m_pHtmlRadio; }
    [[nodiscard]] QRadioButton* FeedRadio() const { return m_pFeedRadio; }
    [[nodiscard]] QComboBox* Combo() const { return m_pCombo; }
    [[nodiscard]] QPushButton* OkButton() const { return m_pOk; }

    void accept() override;

private:
    void FillRows();

    QTreeWidget* m_pList = nullptr;
    QRadioButton* m_pHtmlRadio = nullptr;
    QRadioButton* m_pFeedRadio = nullptr;
    QComboBox* m_pCombo = nullptr;
    QPushButton* m_pOk = nullptr;
    std::vector<IItemDialogs::CLinkChoice> m_result;
    std::vector<std::string> m_anchors;
    std::string m_strPageAddress;
    std::vector<CLinkRow> m_rows;
    LinkListMode m_mode = LinkListMode::link;
};
