#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class CIniSection;
class QCheckBox;
class QVBoxLayout;

// A settings page of check boxes over switches of the settings, the first
// over a section's "Enable" switch: each box shows its switch when the page
// is made, and each click stores it at once ("Yes" when checked, "No"
// otherwise).
class CSettingsSwitchPage : public QWidget {
    Q_OBJECT

public:
    ~CSettingsSwitchPage() override;

    // The box of the section's switch.
    [[nodiscard]] QCheckBox* CheckBox() const { return m_pCheckBox; }

protected:
    // `label` carries the access key; the page owns `section`.
    CSettingsSwitchPage(const QString& label, std::unique_ptr<CIniSection> section,
                        QWidget* parent);
    // Another box below the others, showing `checked`; `store` gets each
    // click's state.
    QCheckBox* AddCheckBox(const QString& label, bool checked, std::function<void(bool)> store);

private:
    std::unique_ptr<CIniSection> m_pSection;
    QCheckBox* m_pCheckBox = nullptr;
    QVBoxLayout* m_pLayout = nullptr;
};
