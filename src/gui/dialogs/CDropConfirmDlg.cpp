/*
 * Shows the dropped paths as rows and keeps the user's copy choices in those rows until the caller
 * reads them. The caller fills the fields and the list through the setters, runs the dialog, then
 * asks for CopyFolder and CopyMarks. Both read straight from the widgets, so no second copy of the
 * state has to be kept in step. Double clicks flip a row's mark, and the browse button replaces
 * the copy folder.
 */
#include "CDropConfirmDlg.h"

#include "OkCancelButtons.h"

#include "CFolderBrowser.h"
#include "FileDrop.h"
#include "IUIServices.h"
#include "TextUtil.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The copy mark lives with the row, as the list's own value would.
constexpr int kCopyMarkRole = Qt::UserRole;

// This text is for display only; the mark itself is the bool under kCopyMarkRole, so the two must
// be written together.
QString MarkText(bool copy) {
    return QString::fromUtf8(copy ? "有" : "無");
}
} // namespace

CDropConfirmDlg::CDropConfirmDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dropConfirmDialog"));
    setWindowTitle(QString::fromUtf8("ファイル追加の確認"));
    setModal(true);

    m_pCopyFolder = new QLineEdit(this);
    m_pCopyFolder->setObjectName(QStringLiteral("control1013"));
    // The user can't type here, so the folder changes only through SetCopyFolder or the browse
    // button.
    m_pCopyFolder->setEnabled(false);
    auto* copyFolderLabel = new QLabel(QString::fromUtf8("デフォルトコピー先(&D)"), this);
    copyFolderLabel->setBuddy(m_pCopyFolder);
    m_pBrowse = new QPushButton(QStringLiteral("..."), this);
    m_pBrowse->setObjectName(QStringLiteral("control1019"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then open
    // the folder choice instead of confirming.
    m_pBrowse->setAutoDefault(false);

    m_pDropTarget = new QLineEdit(this);
    m_pDropTarget->setObjectName(QStringLiteral("control1012"));
    m_pDropTarget->setEnabled(false);
    auto* dropTargetLabel = new QLabel(QString::fromUtf8("ドロップ先(&T)"), this);
    dropTargetLabel->setBuddy(m_pDropTarget);

    m_pFiles = new QTreeWidget(this);
    m_pFiles->setObjectName(QStringLiteral("control1000"));
    m_pFiles->setRootIsDecorated(false);
    m_pFiles->setItemsExpandable(false);
    m_pFiles->setUniformRowHeights(true);
    m_pFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pFiles->setColumnCount(3);
    m_pFiles->setHeaderLabels({QString::fromUtf8("ファイルパス"), QString::fromUtf8("ファイルタイプ"),
                               QString::fromUtf8("コピー有無")});
    // Dragging a header section changes only where a column is shown. The column numbers stay the
    // same, so the checks against kCopyColumn and kTypeColumn still hold afterwards.
    m_pFiles->header()->setSectionsMovable(true);
    m_pFiles->header()->setStretchLastSection(false);
    m_pFiles->setColumnWidth(kPathColumn, 200);
    m_pFiles->setColumnWidth(kTypeColumn, 100);
    m_pFiles->setColumnWidth(kCopyColumn, 100);
    m_pFiles->setMinimumSize(420, 160);
    auto* filesLabel = new QLabel(QString::fromUtf8("ドロップするファイル(&L)"), this);
    filesLabel->setBuddy(m_pFiles);

    // Whether the dialog may be skipped is not settled, so the box does nothing.
    m_pDoNotShow = new QCheckBox(QString::fromUtf8("次回から表示しない(&S)"), this);
    m_pDoNotShow->setObjectName(QStringLiteral("control1011"));
    m_pDoNotShow->setEnabled(false);

    const COkCancelButtons okCancel = CreateOkCancelButtons(*this);
    m_pOk = okCancel.ok;

    connect(m_pFiles, &QTreeWidget::itemDoubleClicked, this, &CDropConfirmDlg::OnDoubleClick);
    connect(m_pBrowse, &QPushButton::clicked, this, &CDropConfirmDlg::OnBrowse);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(6);
    fields->addWidget(copyFolderLabel, 0, 0);
    fields->addWidget(m_pCopyFolder, 0, 1);
    fields->addWidget(m_pBrowse, 0, 2);
    fields->addWidget(dropTargetLabel, 1, 0);
    fields->addWidget(m_pDropTarget, 1, 1, 1, 2);
    fields->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addLayout(fields);
    layout->addWidget(filesLabel);
    layout->addWidget(m_pFiles, 1);
    layout->addWidget(m_pDoNotShow);
    layout->addWidget(okCancel.box);
}

void CDropConfirmDlg::SetDropTargetName(const std::string& name) {
    m_pDropTarget->setText(QString::fromUtf8(name));
}

void CDropConfirmDlg::SetCopyFolder(const std::string& folder) {
    m_pCopyFolder->setText(QString::fromUtf8(folder));
}

void CDropConfirmDlg::SetPaths(const std::vector<std::string>& paths) {
    // Clearing deletes the old rows along with their marks, so a second call starts again with
    // nothing marked.
    m_pFiles->clear();
    for (const std::string& path : paths) {
        // Constructing the row with the tree as its parent appends it and gives the tree
        // ownership.
        auto* row = new QTreeWidgetItem(m_pFiles);
        row->setText(kPathColumn, QString::fromUtf8(path));
        row->setToolTip(kPathColumn, row->text(kPathColumn));
        row->setText(kTypeColumn, QString::fromUtf8(DropPathTypeText(path)));
        row->setData(kPathColumn, kCopyMarkRole, false);
        row->setText(kCopyColumn, MarkText(false));
    }
}

// Gives whatever was set last, be it by SetCopyFolder or by the browse button.
std::string CDropConfirmDlg::CopyFolder() const {
    return m_pCopyFolder->text().toStdString();
}

// The list is not sorted, so entry i belongs to path i given to SetPaths. With three files and one
// double click on the second row's copy column, the result is false, true, false; an empty list
// gives an empty vector.
std::vector<bool> CDropConfirmDlg::CopyMarks() const {
    std::vector<bool> marks;
    for (int i = 0; i < m_pFiles->topLevelItemCount(); ++i)
        marks.push_back(m_pFiles->topLevelItem(i)->data(kPathColumn, kCopyMarkRole).toBool());
    return marks;
}

void CDropConfirmDlg::OnDoubleClick(QTreeWidgetItem* row, int column) {
    if (!row || column != kCopyColumn)
        return;
    // Directories are recognised by the type text that SetPaths put in the row, so this literal
    // has to match the wording of DropPathTypeText. If they differed, directories could be marked
    // like files.
    if (row->text(kTypeColumn) == QString::fromUtf8("ディレクトリ")) {
        UIServices().MessageBox("ディレクトリのコピーはできません");
        return;
    }
    // Each double click flips the stored mark and then redraws its text: a new row goes from false
    // to true and from "無" to "有", and the next double click takes it back.
    const bool copy = !row->data(kPathColumn, kCopyMarkRole).toBool();
    row->setData(kPathColumn, kCopyMarkRole, copy);
    row->setText(kCopyColumn, MarkText(copy));
}

void CDropConfirmDlg::OnBrowse() {
    CFolderBrowser browser;
    std::string folder;
    // A cancelled choice empties the field, which then copies nothing.
    (void)browser.Browse(nullptr, folder);
    m_pCopyFolder->setText(QString::fromUtf8(folder));
}
