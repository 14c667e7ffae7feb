#pragma once

#include "CSettingsSwitchPage.h"

// The settings dialog's "一般" page: whether the last used document is
// remembered (section Document), and whether the program starts in the
// tray at login (CAutostartCheckBox).
class CSettingsGeneralPage final : public CSettingsSwitchPage {
    Q_OBJECT

public:
    explicit CSettingsGeneralPage(QWidget* parent = nullptr);
};
