/*
 * Ties the one-check-box page to the CIniWindow section; loading and storing happen in the base.
 */
#include "CSettingsWindowPage.h"

#include "CIniWindow.h"

CSettingsWindowPage::CSettingsWindowPage(QWidget* parent)
    : CSettingsSwitchPage(QString::fromUtf8("終了時にウィンドウ位置を記録する(&W)"),
                          std::make_unique<CIniWindow>(), parent) {
    setObjectName(QStringLiteral("settingsWindowPage"));
}
