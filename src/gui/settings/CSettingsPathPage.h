#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The settings dialog's "パス" page: a combo box, an edit, a "..." button
// and a list of named paths whose only row says "使用不可" (not available).
// Nothing on it does anything yet and nothing is stored. The row of three
// keeps its width proportions across the page, the list takes the rest.
class CSettingsPathPage final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMargin = 8;
    static constexpr int kGap = 3;
    // Widths the row of three is laid out in proportion to.
    static constexpr int kComboShare = 120;
    static constexpr int kEditShare = 220;
    static constexpr int kButtonShare = 24;

    explicit CSettingsPathPage(QWidget* parent = nullptr);

    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] QSize sizeHint() const override;

    [[nodiscard]] QComboBox* Combo() const { return m_pCombo; }
    [[nodiscard]] QLineEdit* Edit() const { return m_pEdit; }
    [[nodiscard]] QPushButton* BrowseButton() const { return m_pBrowse; }
    [[nodiscard]] QTreeWidget* List() const { return m_pList; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayOut();
    [[nodiscard]] int RowHeight() const;

    QComboBox* m_pCombo = nullptr;
    QLineEdit* m_pEdit = nullptr;
    QPushButton* m_pBrowse = nullptr;
    QTreeWidget* m_pList = nullptr;
};
