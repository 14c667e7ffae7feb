/*
 * Builds a fixed-size modal form with two drop-down lists and reports the chosen rows as plain
 * numbers. The members' initial values pick the opening rows, and accept() copies the current rows
 * back, so changes in the lists count only once OK is pressed.
 */
#include "CAddItemDlg.h"

#include "OkCancelButtons.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// By type code.
const char* const kTypeLabels[] = {
    "RSSデータ", "TODO",   "HTML", "リンクファイル", "リンクディレクトリ",
    "フォルダ",  "分割先", "book", "ゴミ箱"};
// By place (after, before, last child, first child of the selected item).
const char* const kPlaceLabels[] = {
    "選択しているアイテムの次にTODO追加", "選択しているアイテムの前にTODO追加",
    "選択しているアイテムの子の最後にTODO追加", "選択しているアイテムの子の最初にTODO追加"};
} // namespace

CAddItemDlg::CAddItemDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("addItemDialog"));
    setWindowTitle(QString::fromUtf8("ﾀﾞｲｱﾛｸﾞ"));
    setModal(true);

    m_pTypeList = new QComboBox(this);
    m_pTypeList->setObjectName(QStringLiteral("control1024"));
    for (const char* label : kTypeLabels)
        m_pTypeList->addItem(QString::fromUtf8(label));
    m_pTypeList->setCurrentIndex(m_nChosenType);
    auto* typeLabel = new QLabel(QString::fromUtf8("アイテム種別(&T)"), this);
    typeLabel->setBuddy(m_pTypeList);

    m_pPlaceList = new QComboBox(this);
    m_pPlaceList->setObjectName(QStringLiteral("control1025"));
    // As with the types, the index is the result: the opening value 2 is the third label, last
    // child of the selected item.
    for (const char* label : kPlaceLabels)
        m_pPlaceList->addItem(QString::fromUtf8(label));
    m_pPlaceList->setCurrentIndex(m_nChosenPlace);
    auto* placeLabel = new QLabel(QString::fromUtf8("追加方法(&A)"), this);
    placeLabel->setBuddy(m_pPlaceList);

    const COkCancelButtons okCancel = CreateOkCancelButtons(*this);
    QDialogButtonBox* buttons = okCancel.box;
    m_pOk = okCancel.ok;

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(8);
    fields->addWidget(typeLabel, 0, 0);
    fields->addWidget(m_pTypeList, 0, 1);
    fields->addWidget(placeLabel, 1, 0);
    fields->addWidget(m_pPlaceList, 1, 1);
    fields->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The rows are stored before QDialog::accept() ends the dialog, so a caller returning from exec()
// already reads the new choice.
void CAddItemDlg::accept() {
    m_nChosenType = m_pTypeList->currentIndex();
    m_nChosenPlace = m_pPlaceList->currentIndex();
    QDialog::accept();
}
