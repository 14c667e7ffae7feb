#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

// The add-item dialog: which kind of item to add (type codes 0 to 8; feed
// entries are made only by feeds) and where, relative to the selected item.
// Opens on "TODO", as the last child.
class CAddItemDlg final : public QDialog {
    Q_OBJECT

public:
    explicit CAddItemDlg(QWidget* parent = nullptr);

    // The selections at the time OK was pressed (the opening ones before).
    [[nodiscard]] int ChosenType() const { return m_nChosenType; }
    [[nodiscard]] int ChosenPlace() const { return m_nChosenPlace; }

    [[nodiscard]] QComboBox* TypeList() const { return m_pTypeList; }
    [[nodiscard]] QComboBox* PlaceList() const { return m_pPlaceList; }
    [[nodiscard]] QPushButton* OkButton() const { return m_pOk; }

    void accept() override;

private:
    QComboBox* m_pTypeList = nullptr;
    QComboBox* m_pPlaceList = nullptr;
    QPushButton* m_pOk = nullptr;
    int m_nChosenType = 1;
    int m_nChosenPlace = 2;
};
