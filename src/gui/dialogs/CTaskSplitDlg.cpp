/*
 * Builds a fixed-size modal form with a spin box and a free text field. The constructor does all
 * the set-up; the accessors read the live widgets, so they give the current contents whichever way
 * the dialog was closed. The widgets are children of the dialog, so pointers to them must not
 * outlive it.
 */
#include "CTaskSplitDlg.h"

#include "OkCancelButtons.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

CTaskSplitDlg::CTaskSplitDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("taskSplitDialog"));
    setWindowTitle(QString::fromUtf8("タスク分割します"));
    setModal(true);

    m_pParts = new QSpinBox(this);
    m_pParts->setObjectName(QStringLiteral("control1022"));
    // The spin box holds its value within this range, so Parts() stays between 1 and 100.
    m_pParts->setRange(kMinimumParts, kMaximumParts);
    m_pParts->setValue(kMinimumParts);
    m_pParts->setAlignment(Qt::AlignRight);
    auto* partsLabel = new QLabel(QString::fromUtf8("分割数(&D)"), this);
    // The buddy lets the label's mnemonic, Alt+D, move the focus to the spin box.
    partsLabel->setBuddy(m_pParts);

    m_pTimePerTask = new QLineEdit(this);
    m_pTimePerTask->setObjectName(QStringLiteral("control1047"));
    auto* timeLabel = new QLabel(QString::fromUtf8("１タスクあたりの割当て時間(&T)"), this);
    timeLabel->setBuddy(m_pTimePerTask);

    const COkCancelButtons okCancel = CreateOkCancelButtons(*this);
    QDialogButtonBox* buttons = okCancel.box;
    m_pOk = okCancel.ok;

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(8);
    fields->addWidget(partsLabel, 0, 0);
    fields->addWidget(m_pParts, 0, 1, Qt::AlignLeft);
    fields->addWidget(timeLabel, 1, 0);
    fields->addWidget(m_pTimePerTask, 1, 1);
    fields->setColumnStretch(1, 1);
    // Room for about 16 digits in the field's own font.
    fields->setColumnMinimumWidth(
        1, m_pTimePerTask->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 16);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int CTaskSplitDlg::Parts() const {
    return m_pParts->value();
}

// The text comes back as typed, possibly empty and not parsed.
QString CTaskSplitDlg::TimePerTask() const {
    return m_pTimePerTask->text();
}
