#include "CSettingsGeneralPage.h"

#include "CIniDocument.h"
#include "CIniReminder.h"

#include <QCheckBox>

CSettingsGeneralPage::CSettingsGeneralPage(QWidget* parent)
    : CSettingsSwitchPage(QString::fromUtf8("最後に使ったTDTファイルを記録する(&T)"),
                          std::make_unique<CIniDocument>(), parent) {
    setObjectName(QStringLiteral("settingsGeneralPage"));
    m_pNotificationBox = AddCheckBox(
        QString::fromUtf8("リマインダーをデスクトップ通知でも知らせる(&N)"),
        CIniReminder().IsDesktopNotificationOn(),
        [](bool checked) { CIniReminder().SetDesktopNotification(checked); });
    m_pNotificationBox->setObjectName(QStringLiteral("desktopNotificationBox"));
}
