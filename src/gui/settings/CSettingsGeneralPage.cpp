/*
 * Ties the one-check-box page to the CIniDocument section; the base class does the loading and
 * storing.
 */
#include "CSettingsGeneralPage.h"

#include "CIniDocument.h"

CSettingsGeneralPage::CSettingsGeneralPage(QWidget* parent)
    : CSettingsSwitchPage(QString::fromUtf8("最後に使ったTDTファイルを記録する(&T)"),
                          std::make_unique<CIniDocument>(), parent) {
    setObjectName(QStringLiteral("settingsGeneralPage"));
}
