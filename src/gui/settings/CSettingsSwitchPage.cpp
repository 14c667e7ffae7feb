#include "CSettingsSwitchPage.h"

#include "CIniSection.h"

#include <QCheckBox>
#include <QVBoxLayout>

CSettingsSwitchPage::CSettingsSwitchPage(const QString& label, std::unique_ptr<CIniSection> section,
                                         QWidget* parent)
    : QWidget(parent), m_pSection(std::move(section)) {
    m_pLayout = new QVBoxLayout(this);
    m_pLayout->addStretch(1);
    m_pCheckBox = AddCheckBox(label, m_pSection->IsEnable() == 1,
                              [this](bool checked) { m_pSection->SetEnable(checked ? 1 : 0); });
}

CSettingsSwitchPage::~CSettingsSwitchPage() = default;

QCheckBox* CSettingsSwitchPage::AddCheckBox(const QString& label, bool checked,
                                            std::function<void(bool)> store) {
    auto* box = new QCheckBox(label, this);
    box->setChecked(checked);
    // `clicked`, not `toggled`: only the user's click stores, not the state
    // the box was given from the file above.
    connect(box, &QCheckBox::clicked, this, std::move(store));
    // At its own width: a click only checks on the box or its text, and a
    // box stretched across the page would look clickable where it is not.
    // Above the stretch, below the boxes already there.
    m_pLayout->insertWidget(m_pLayout->count() - 1, box, 0, Qt::AlignLeft);
    return box;
}
