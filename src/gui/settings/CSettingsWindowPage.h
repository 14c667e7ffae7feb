#pragma once

#include "CSettingsSwitchPage.h"

// The settings dialog's "ウィンドウ" page: whether the main window's
// placement is kept at exit (section Window).
class CSettingsWindowPage final : public CSettingsSwitchPage {
    Q_OBJECT

public:
    explicit CSettingsWindowPage(QWidget* parent = nullptr);
};
