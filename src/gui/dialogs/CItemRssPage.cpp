#include "CItemRssPage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

CItemRssPage::CItemRssPage(CItemBase& item, QWidget* parent) : CItemPageBase(item, parent) {
    setObjectName(QStringLiteral("rssPage"));

    auto* group = new QGroupBox(this);
    m_pAutoUpdate = new QCheckBox(QString::fromUtf8("自動更新(&A)"), group);
    m_pAutoUpdate->setObjectName(QStringLiteral("control1003"));
    // The interval label has no field to lead to; its mnemonic is drawn the
    // way a label with a field would show it.
    auto* interval = new QLabel(QString::fromUtf8("更新周期（<u>T</u>)"), group);
    interval->setObjectName(QStringLiteral("intervalLabel"));
    interval->setTextFormat(Qt::RichText);

    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setSpacing(kSpacing);
    groupLayout->addWidget(m_pAutoUpdate);
    groupLayout->addWidget(interval);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addWidget(group);
    layout->addStretch(1);
}
