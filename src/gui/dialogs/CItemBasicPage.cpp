/*
 * Edits an item's name and reference in two text fields. The constructor copies both from the item
 * once, and Apply writes both back, so the page leaves the item unchanged until Apply is called.
 */
#include "CItemBasicPage.h"

#include "CItemBase.h"
#include "CReferenceComboBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <limits>

CItemBasicPage::CItemBasicPage(CItemBase& item, QWidget* parent) : CItemPageBase(item, parent) {
    setObjectName(QStringLiteral("basicPage"));

    m_pName = new QLineEdit(this);
    m_pName->setObjectName(QStringLiteral("control1002"));
    // Names and references are as long as the user makes them.
    m_pName->setMaxLength(std::numeric_limits<int>::max());
    // The limit has to be raised before this, since QLineEdit cuts text that is longer than its
    // current limit.
    m_pName->setText(QString::fromUtf8(item.GetName()));
    auto* nameLabel = new QLabel(QString::fromUtf8("名称(&N)"), this);
    nameLabel->setBuddy(m_pName);

    m_pReference = new CReferenceComboBox(this);
    m_pReference->setObjectName(QStringLiteral("control1004"));
    m_pReference->SetText(QString::fromUtf8(item.GetReference()));
    auto* referenceLabel = new QLabel(QString::fromUtf8("参照先(&L)"), this);
    referenceLabel->setBuddy(m_pReference);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setHorizontalSpacing(kSpacing);
    layout->setVerticalSpacing(kSpacing);
    layout->addWidget(nameLabel, 0, 0);
    layout->addWidget(m_pName, 0, 1);
    layout->addWidget(referenceLabel, 1, 0);
    layout->addWidget(m_pReference, 1, 1);
    layout->setColumnStretch(1, 1);
    // The empty third row takes up the spare height, which keeps both fields at the top.
    layout->setRowStretch(2, 1);
}

// Both values are stored even when the user changed neither.
void CItemBasicPage::Apply() {
    Item().SetName(m_pName->text().toStdString());
    Item().SetReference(m_pReference->Text().toStdString());
}
