/*
 * Edits a feed's automatic refresh with a check box and a field for the minutes. The constructor
 * loads both values with GetAutoRefresh, and Apply writes both back in one SetAutoRefresh call.
 */
#include "CItemRssPage.h"

#include "FeedAutoRefresh.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

CItemRssPage::CItemRssPage(CItemBase& item, QWidget* parent) : CItemPageBase(item, parent) {
    setObjectName(QStringLiteral("rssPage"));

    auto* group = new QGroupBox(this);
    m_pAutoUpdate = new QCheckBox(QString::fromUtf8("自動更新(&A)"), group);
    m_pAutoUpdate->setObjectName(QStringLiteral("control1003"));
    auto* interval = new QLabel(QString::fromUtf8("更新周期（&T)"), group);
    interval->setObjectName(QStringLiteral("intervalLabel"));
    m_pInterval = new QSpinBox(group);
    m_pInterval->setObjectName(QStringLiteral("intervalField"));
    // Must come before setValue: a spin box starts with the range 0 to 99, so a stored 120 would
    // turn into 99.
    m_pInterval->setRange(CAutoRefresh::kMinMinutes, CAutoRefresh::kMaxMinutes);
    m_pInterval->setSuffix(QString::fromUtf8(" 分"));
    interval->setBuddy(m_pInterval);

    const CAutoRefresh setting = GetAutoRefresh(item);
    m_pAutoUpdate->setChecked(setting.enabled);
    m_pInterval->setValue(setting.minutes);
    // The connection below reports later changes only, so the first state is set by hand.
    m_pInterval->setEnabled(setting.enabled);
    connect(m_pAutoUpdate, &QCheckBox::toggled, m_pInterval, &QWidget::setEnabled);

    auto* intervalRow = new QHBoxLayout;
    intervalRow->addWidget(interval);
    intervalRow->addWidget(m_pInterval);
    intervalRow->addStretch(1);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setSpacing(kSpacing);
    groupLayout->addWidget(m_pAutoUpdate);
    groupLayout->addLayout(intervalRow);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addWidget(group);
    layout->addStretch(1);
}

void CItemRssPage::Apply() {
    // The minutes are passed even when the box is unchecked; a disabled field keeps its value.
    SetAutoRefresh(Item(), CAutoRefresh{m_pAutoUpdate->isChecked(), m_pInterval->value()});
}
