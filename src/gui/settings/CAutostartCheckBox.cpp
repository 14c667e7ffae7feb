/*
 * Turns clicks into writing or removing the autostart entry, and takes the box's state from the
 * entry itself.
 */
#include "CAutostartCheckBox.h"

#include "AutostartEntry.h"

#include <QCoreApplication>

CAutostartCheckBox::CAutostartCheckBox(QWidget* parent)
    : QCheckBox(QString::fromUtf8("ログイン時にトレイで起動する(&L)"), parent) {
    setObjectName(QStringLiteral("autostartCheckBox"));
    setChecked(CAutostartEntry().Exists());
    // `clicked` is not emitted by setChecked, so the correction in OnClicked cannot trigger it
    // again.
    connect(this, &QCheckBox::clicked, this, &CAutostartCheckBox::OnClicked);
}

void CAutostartCheckBox::OnClicked(bool checked) {
    const CAutostartEntry entry;
    if (checked)
        (void)entry.Write(QCoreApplication::applicationFilePath().toStdString());
    else
        (void)entry.Remove();
    setChecked(entry.Exists());
}
