/*
 * Builds a small modal box from an icon, two text labels and an OK button, filling the version
 * label from the path compiled in as TOLVAR_SOURCE_PATH; the two getters read back what the labels
 * show.
 */
#include "CAboutDlg.h"

#include "CommandIcons.h"
#include "VersionText.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

#ifndef TOLVAR_SOURCE_PATH
#error "The build must define TOLVAR_SOURCE_PATH: the main source file's path, naming the version."
#endif

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(QString::fromUtf8("Tolvar2のバージョン情報"));
    setModal(true);

    // Every widget here has the dialog as parent and is destroyed with it, so nothing is deleted
    // by hand.
    auto* icon = new QLabel(this);
    icon->setPixmap(ApplicationIcon().pixmap(QSize(48, 48)));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    m_pVersion = new QLabel(QStringLiteral("Tolvar2 Version 0.0"), this);
    m_pVersion->setObjectName(QStringLiteral("control1013"));
    m_pVersion->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pNotice = new QLabel(QString::fromUtf8("Copyright (C) Tolvar2 開発チーム"), this);
    m_pNotice->setObjectName(QStringLiteral("notice"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setHorizontalSpacing(16);
    layout->setVerticalSpacing(6);
    // The icon spans rows 0 and 1 beside both labels; the buttons span both columns of row 2.
    layout->addWidget(icon, 0, 0, 2, 1);
    layout->addWidget(m_pVersion, 0, 1);
    layout->addWidget(m_pNotice, 1, 1);
    layout->addWidget(buttons, 2, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    // Holds the dialog at its size hint, so the user cannot resize it and it still fits the text
    // set below.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The placeholder above is replaced as the dialog opens.
    m_pVersion->setText(QString::fromUtf8(VersionLine(TOLVAR_SOURCE_PATH)));
}

QString CAboutDlg::VersionText() const {
    return m_pVersion->text();
}

QString CAboutDlg::NoticeText() const {
    return m_pNotice->text();
}
