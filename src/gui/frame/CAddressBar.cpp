/*
 * Builds a labelled, editable combo box and reports Enter in it to the frame by message. The open
 * request is not sent from the key handler but from WindowProc, so it depends on UM_ADDRESS_ENTER
 * arriving here.
 */
#include "CAddressBar.h"

#include "Messages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
const char* const kPresetAddresses[] = {"https://www.yahoo.co.jp/", "https://www.google.co.jp/"};
}

CAddressBar::CAddressBar(CWnd& frame, QWidget* parent) : QWidget(parent), m_frame(frame) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 1, 4, 1);
    layout->setSpacing(6);
    auto* label = new QLabel(QString::fromUtf8("アドレス(&U)"), this);
    m_pCombo = new QComboBox(this);
    m_pCombo->setObjectName(QStringLiteral("combo1016"));
    m_pCombo->setEditable(true);
    // The list holds the presets only; what is typed is not collected.
    m_pCombo->setInsertPolicy(QComboBox::NoInsert);
    m_pCombo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pCombo->setMinimumContentsLength(20);
    for (const char* address : kPresetAddresses)
        m_pCombo->addItem(QString::fromLatin1(address));
    // Adding the first preset to an empty combo box selects it, so the selection is cleared to
    // start with an empty field.
    m_pCombo->setCurrentIndex(-1);
    m_pCombo->clearEditText();
    // The buddy link makes the label's Alt+U shortcut focus the combo box.
    label->setBuddy(m_pCombo);
    layout->addWidget(label);
    layout->addWidget(m_pCombo, 1);
    connect(m_pCombo->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { m_frame.SendMessage(UM_ADDRESS_ENTER); });
}

std::string CAddressBar::GetAddress() const {
    return m_pCombo->currentText().toStdString();
}

LRESULT CAddressBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == UM_ADDRESS_ENTER)
        m_frame.SendMessage(UM_OPEN_URL);
    // UM_ADDRESS_ENTER goes on to the base class too, whose result is returned.
    return CWnd::WindowProc(message, wParam, lParam);
}
