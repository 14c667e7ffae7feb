#include "CSettingsGeneralPage.h"

#include "CAutostartCheckBox.h"
#include "CIniDocument.h"

#include <QBoxLayout>

CSettingsGeneralPage::CSettingsGeneralPage(QWidget* parent)
    : CSettingsSwitchPage(QString::fromUtf8("最後に使ったTDTファイルを記録する(&T)"),
                          std::make_unique<CIniDocument>(), parent) {
    setObjectName(QStringLiteral("settingsGeneralPage"));
    // Below the page's own switch, above the stretch that fills the page.
    if (auto* column = qobject_cast<QBoxLayout*>(layout()))
        column->insertWidget(1, new CAutostartCheckBox(this), 0, Qt::AlignLeft);
}
