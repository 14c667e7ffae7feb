#pragma once

#include <QWidget>

#include <memory>

class CIniSection;
class QCheckBox;

// A settings page of one check box over a section's "Enable" switch: the
// box shows the switch when the page is made, and each click stores it at
// once ("Yes" when checked, "No" otherwise).
class CSettingsSwitchPage : public QWidget {
    Q_OBJECT

public:
    ~CSettingsSwitchPage() override;

    [[nodiscard]] QCheckBox* CheckBox() const { return m_pCheckBox; }

protected:
    // `label` carries the access key; the page owns `section`.
    CSettingsSwitchPage(const QString& label, std::unique_ptr<CIniSection> section,
                        QWidget* parent);

private:
    std::unique_ptr<CIniSection> m_pSection;
    QCheckBox* m_pCheckBox = nullptr;
};
