/*
 * Fills a grid of fields from the dialog's draft and writes each edit straight back into it. The
 * text fields write through pointers into the draft, the other controls through the m_draft
 * reference, so the draft must outlive the page. The grid has to be installed before the helpers
 * run, as they fetch it with layout(). Each control gets its first value before its signal is
 * connected, so that filling the page does not write to the draft.
 */
#include "CSettingsSyncPage.h"

#include "CSyncSettingsDraft.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {
enum Row { kUrlRow, kUserRow, kPasswordRow, kFolderRow, kAutoRow, kNoteRow };
} // namespace

CSettingsSyncPage::CSettingsSyncPage(CSyncSettingsDraft& draft, const QStringList& folders,
                                     QWidget* parent)
    : QWidget(parent), m_draft(draft) {
    setObjectName(QStringLiteral("settingsSyncPage"));
    auto* grid = new QGridLayout(this);
    grid->setColumnStretch(1, 1);

    m_pUrl = AddLine(kUrlRow, "サーバーのアドレス(&A):", QString::fromStdString(draft.values.url),
                     &draft.values.url);
    m_pUrl->setPlaceholderText(QStringLiteral("https://"));
    m_pUser = AddLine(kUserRow, "ユーザー名(&U):", QString::fromStdString(draft.values.user),
                      &draft.values.user);
    m_pPassword = AddLine(kPasswordRow, "パスワード(&P):", QString::fromStdString(draft.password),
                          &draft.password);
    // Can follow AddLine because the handler there asks for the echo mode at each change; this
    // mode is what makes it keep blanks in a password.
    m_pPassword->setEchoMode(QLineEdit::Password);
    m_pPassword->setPlaceholderText(QString::fromUtf8("変更しないときは空欄"));
    AddFolderBox(folders);

    m_pAutoSync = new QCheckBox(QString::fromUtf8("自動的に同期する(&S)"), this);
    m_pAutoSync->setChecked(draft.values.autoSync);
    m_pInterval = new QSpinBox(this);
    // The range goes first: a spin box starts with 0 to 99 and would cut a larger value down to
    // 99.
    m_pInterval->setRange(CIniCalendarSync::kMinInterval, CIniCalendarSync::kMaxInterval);
    m_pInterval->setValue(draft.values.interval);
    m_pInterval->setSuffix(QString::fromUtf8(" 分ごと"));
    m_pInterval->setEnabled(draft.values.autoSync);
    auto* intervalLabel = new QLabel(QString::fromUtf8("間隔(&I):"), this);
    intervalLabel->setBuddy(m_pInterval);
    auto* automatic = new QHBoxLayout;
    automatic->addWidget(m_pAutoSync);
    automatic->addSpacing(12);
    automatic->addWidget(intervalLabel);
    automatic->addWidget(m_pInterval);
    automatic->addStretch(1);
    grid->addLayout(automatic, kAutoRow, 0, 1, 2);
    // `toggled` also reports a change made by code, so the draft and the interval's enabled state
    // follow the box either way. Switching off leaves the interval in the draft.
    connect(m_pAutoSync, &QCheckBox::toggled, this, [this](bool on) {
        m_draft.values.autoSync = on;
        m_pInterval->setEnabled(on);
    });
    connect(m_pInterval, &QSpinBox::valueChanged, this,
            [this](int minutes) { m_draft.values.interval = minutes; });

    auto* note = new QLabel(
        QString::fromUtf8("パスワードは設定ファイルではなく、デスクトップの鍵束に保存されます。"), this);
    note->setWordWrap(true);
    grid->addWidget(note, kNoteRow, 0, 1, 2);
    // The empty row 6 below the note takes the spare height and keeps the fields together at the
    // top.
    grid->setRowStretch(kNoteRow + 1, 1);
}

QLineEdit* CSettingsSyncPage::FolderEdit() const {
    return m_pFolder->lineEdit();
}

void CSettingsSyncPage::AddFolderBox(const QStringList& folders) {
    m_pFolder = new QComboBox(this);
    m_pFolder->setEditable(true);
    m_pFolder->setInsertPolicy(QComboBox::NoInsert);
    // A long path does not widen the page; the list shows it whole.
    m_pFolder->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_pFolder->setMinimumContentsLength(8);
    m_pFolder->addItems(folders);
    // Filling an empty combo box selects its first entry, so the draft's folder is put in after
    // the items. The connection comes later still, or that first entry would land in the draft.
    m_pFolder->setEditText(QString::fromStdString(m_draft.values.folder));
    m_pFolder->lineEdit()->setPlaceholderText(QString::fromUtf8("空欄: ゴミ箱以外のすべてのTODO"));
    m_pFolder->setToolTip(
        QString::fromUtf8("一番上からのフォルダ名を「 / 」でつなぎます(例: 仕事 / 案件A)"));
    auto* caption = new QLabel(QString::fromUtf8("同期するフォルダ(&F):"), this);
    caption->setBuddy(m_pFolder);
    auto* grid = static_cast<QGridLayout*>(layout());
    grid->addWidget(caption, kFolderRow, 0);
    grid->addWidget(m_pFolder, kFolderRow, 1);
    connect(m_pFolder, &QComboBox::editTextChanged, this, [this](const QString& now) {
        m_draft.values.folder = now.trimmed().toStdString();
    });
}

// `value` must point at a string that outlives the edit, here one in the draft. A user name typed
// as " me " is stored as "me"; a password typed that way keeps both blanks.
QLineEdit* CSettingsSyncPage::AddLine(int row, const char* label, const QString& text,
                                      std::string* value) {
    auto* edit = new QLineEdit(text, this);
    auto* caption = new QLabel(QString::fromUtf8(label), this);
    caption->setBuddy(edit);
    auto* grid = static_cast<QGridLayout*>(layout());
    grid->addWidget(caption, row, 0);
    grid->addWidget(edit, row, 1);
    // Blanks around an address or a name are never meant.
    connect(edit, &QLineEdit::textChanged, this, [value, edit](const QString& now) {
        *value = edit->echoMode() == QLineEdit::Password ? now.toStdString()
                                                         : now.trimmed().toStdString();
    });
    return edit;
}
