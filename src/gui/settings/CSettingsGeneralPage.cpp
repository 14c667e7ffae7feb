/*
 * Builds a column of three boxes: the base class makes the first over the document section it is
 * given, and the constructor adds the reminder's and then the autostart box.
 */
#include "CSettingsGeneralPage.h"

#include "CAutostartCheckBox.h"
#include "CIniDocument.h"
#include "CIniReminder.h"

#include <QBoxLayout>
#include <QCheckBox>

CSettingsGeneralPage::CSettingsGeneralPage(QWidget* parent)
    : CSettingsSwitchPage(QString::fromUtf8("最後に使ったTDTファイルを記録する(&T)"),
                          std::make_unique<CIniDocument>(), parent) {
    setObjectName(QStringLiteral("settingsGeneralPage"));
    // The lambda makes its own CIniReminder at each click and captures nothing, so it does not
    // depend on the one read here.
    m_pNotificationBox = AddCheckBox(
        QString::fromUtf8("リマインダーをデスクトップ通知でも知らせる(&N)"),
        CIniReminder().IsDesktopNotificationOn(),
        [](bool checked) { CIniReminder().SetDesktopNotification(checked); });
    m_pNotificationBox->setObjectName(QStringLiteral("desktopNotificationBox"));
    // Below the page's switches, above the stretch that fills the page.
    if (auto* column = qobject_cast<QBoxLayout*>(layout()))
        column->insertWidget(column->count() - 1, new CAutostartCheckBox(this), 0, Qt::AlignLeft);
}
