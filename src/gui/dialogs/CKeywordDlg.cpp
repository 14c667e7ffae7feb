/*
 * Shows a text in an editable field and hands its current content to SaveKeywordText when the save
 * button is clicked. The constructor builds the widgets, SetText fills the field, and OnSave reads
 * it back, so the field itself is the only store for the text.
 */
#include "CKeywordDlg.h"

#include "KeywordText.h"
#include "OkCancelButtons.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSizeGrip>
#include <QVBoxLayout>

CKeywordDlg::CKeywordDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("keywordDialog"));
    setWindowTitle(QString::fromUtf8("ﾀﾞｲｱﾛｸﾞ"));
    setModal(true);
    setSizeGripEnabled(true);

    m_pKeyword = new QLineEdit(this);
    m_pKeyword->setObjectName(QStringLiteral("control1022"));
    auto* keywordLabel = new QLabel(QString::fromUtf8("キーワード(&K)"), this);
    keywordLabel->setBuddy(m_pKeyword);
    m_pSearch = new QPushButton(QString::fromUtf8("検索(&S)"), this);
    m_pSearch->setObjectName(QStringLiteral("control1019"));
    // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter could
    // press the search button. The save button is treated the same way below.
    m_pSearch->setAutoDefault(false);

    m_pResults = new QListWidget(this);
    m_pResults->setObjectName(QStringLiteral("control1000"));

    m_pText = new QPlainTextEdit(this);
    m_pText->setObjectName(QStringLiteral("control1049"));
    // Long lines stay on one row and are reached with the horizontal scroll bar.
    m_pText->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    m_pSave = new QPushButton(QString::fromUtf8("保存(&S)"), this);
    m_pSave->setObjectName(QStringLiteral("control1050"));
    m_pSave->setAutoDefault(false);
    connect(m_pSave, &QPushButton::clicked, this, &CKeywordDlg::OnSave);

    const COkCancelButtons okCancel = CreateOkCancelButtons(*this);
    m_pOk = okCancel.ok;

    auto* search = new QHBoxLayout;
    search->addWidget(keywordLabel);
    search->addWidget(m_pKeyword, 1);
    search->addWidget(m_pSearch);

    auto* panes = new QHBoxLayout;
    panes->addWidget(m_pResults, 1);
    // The panes share the width 1 to 3, so the text gets about three quarters of it.
    panes->addWidget(m_pText, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pSave);
    buttons->addStretch(1);
    buttons->addWidget(okCancel.box);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addLayout(search);
    // The only row with a stretch factor: height gained by resizing goes to the panes.
    layout->addLayout(panes, 1);
    layout->addLayout(buttons);
    resize(640, 420);
}

// Replaces the whole content, including edits not yet saved, and clears the field's undo history.
void CKeywordDlg::SetText(const std::string& text) {
    m_pText->setPlainText(QString::fromUtf8(text));
}

void CKeywordDlg::OnSave() {
    // What the field holds now, the user's edits included; the dialog stays open.
    (void)SaveKeywordText(m_pText->toPlainText().toStdString());
}
