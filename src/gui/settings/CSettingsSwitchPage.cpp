#include "CSettingsSwitchPage.h"

#include "CIniSection.h"

#include <QCheckBox>
#include <QVBoxLayout>

CSettingsSwitchPage::CSettingsSwitchPage(const QString& label, std::unique_ptr<CIniSection> section,
                                         QWidget* parent)
    : QWidget(parent), m_pSection(std::move(section)) {
    m_pCheckBox = new QCheckBox(label, this);
    m_pCheckBox->setChecked(m_pSection->IsEnable() == 1);
    // `clicked`, not `toggled`: only the user's click stores, not the state
    // the box was given from the file above.
    connect(m_pCheckBox, &QCheckBox::clicked, this,
            [this](bool checked) { m_pSection->SetEnable(checked ? 1 : 0); });

    auto* layout = new QVBoxLayout(this);
    // At its own width: a click only checks on the box or its text, and a
    // box stretched across the page would look clickable where it is not.
    layout->addWidget(m_pCheckBox, 0, Qt::AlignLeft);
    layout->addStretch(1);
}

CSettingsSwitchPage::~CSettingsSwitchPage() = default;
