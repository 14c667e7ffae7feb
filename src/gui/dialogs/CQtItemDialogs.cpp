/*
 * Runs each dialog on the stack and turns its outcome into a plain return value, so callers need
 * no Qt dialog types. The asking methods share one pattern: construct, fill, exec, then read the
 * controls while the dialog still exists; nullopt means it was not accepted. Printing and preview
 * both end in PrintTo, which draws the view's tree on the printer it is given.
 */
#include "CQtItemDialogs.h"

#include "CAcceleratorTable.h"
#include "CAddItemDlg.h"
#include "CDropConfirmDlg.h"
#include "CItemPropertyDlg.h"
#include "CKeywordDlg.h"
#include "CLinkListDlg.h"
#include "CMirelDoc.h"
#include "CMirelView.h"
#include "CPrinterSetup.h"
#include "CReminderWindow.h"
#include "IReminderWindow.h"
#include "CTaskSplitDlg.h"
#include "CTreePrinter.h"
#include "CommandIds.h"
#include "MenuResources.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QShortcut>

// The parent is held in a QPointer: if that widget is destroyed first, it reads as null and later
// dialogs open without a parent.
CQtItemDialogs::CQtItemDialogs(CMirelView& view, CPrinterSetup& printer, QWidget* parent)
    : m_view(view), m_printer(printer), m_parent(parent) {}

// False does not mean the item is unchanged: page changes made before Cancel may already have been
// applied to it.
bool CQtItemDialogs::EditItemProperties(CItemBase& item, int page) {
    CItemPropertyDlg dialog(item, page, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

std::optional<IItemDialogs::CAddItemChoice> CQtItemDialogs::AskAddItem() {
    CAddItemDlg dialog(m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return CAddItemChoice{dialog.ChosenType(), dialog.ChosenPlace()};
}

std::optional<IItemDialogs::CTaskSplitValues> CQtItemDialogs::AskTaskSplit() {
    CTaskSplitDlg dialog(m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return CTaskSplitValues{dialog.Parts(), dialog.TimePerTask().toStdString()};
}

std::optional<std::vector<IItemDialogs::CLinkChoice>>
CQtItemDialogs::ChooseLinks(const std::string& pageAddress, const std::vector<std::string>& anchors,
                            LinkListMode mode) {
    CLinkListDlg dialog(pageAddress, anchors, m_parent);
    // The dialog starts in link mode, so only feed mode needs a call, and it must come before exec
    // or it would discard the user's checks.
    if (mode == LinkListMode::feed)
        dialog.SetFeedMode();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    std::vector<CLinkChoice> chosen;
    dialog.GetSelection(chosen);
    // An accepted dialog with no row checked gives an empty vector, which differs from the nullopt
    // of a cancelled one.
    return chosen;
}

std::optional<IItemDialogs::CFileDropChoice>
CQtItemDialogs::ConfirmFileDrop(const std::string& targetName, const std::string& copyFolder,
                                const std::vector<std::string>& paths) {
    CDropConfirmDlg dialog(m_parent);
    dialog.SetDropTargetName(targetName);
    dialog.SetCopyFolder(copyFolder);
    dialog.SetPaths(paths);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The folder is read back from the dialog, not taken from the argument.
    return CFileDropChoice{dialog.CopyFolder(), dialog.CopyMarks()};
}

std::unique_ptr<IReminderWindow> CQtItemDialogs::CreateReminderWindow(CReminderDlg& popup) {
    return CReminderWindow::Create(popup, m_parent);
}

void CQtItemDialogs::ShowKeywordText(const std::string& text) {
    CKeywordDlg dialog(m_parent);
    dialog.SetText(text);
    dialog.exec();
}

int CQtItemDialogs::PrintTo(QPrinter& printer) const {
    const CMirelDoc* document = m_view.GetDocument();
    // A view without a document prints with an empty title.
    const QString title = document ? QString::fromUtf8(document->GetTitle()) : QString();
    return CTreePrinter(m_view.GetTreeCtrl(), title).Print(printer);
}

void CQtItemDialogs::Print() {
    QPrinter& printer = m_printer.Printer();
    // The dialog works on the shared printer itself, so accepted settings are in place for PrintTo
    // and stay there afterwards.
    QPrintDialog dialog(&printer, m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintTo(printer);
}

void CQtItemDialogs::PrintPreview() {
    QPrintPreviewDialog preview(&m_printer.Printer(), m_parent);
    // The preview emits this whenever it needs its pages drawn, again after a change of
    // orientation for example, so PrintTo can run several times for one preview.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [this](QPrinter* target) { PrintTo(*target); });
    InstallPreviewKeys(preview);
    preview.exec();
}

void CQtItemDialogs::InstallPreviewKeys(QPrintPreviewDialog& preview) {
    const std::vector<CAccelerator>* table = LoadAcceleratorTable(AFX_IDR_PREVIEW_ACCEL);
    // The page widget is created by the preview dialog's constructor, so it can be found before
    // exec. Without it or the key table, no keys are added.
    auto* pages = preview.findChild<QPrintPreviewWidget*>();
    if (!table || !pages)
        return;
    for (const CAccelerator& accelerator : *table) {
        // Owned by the preview, so the shortcuts go when it closes.
        auto* shortcut = new QShortcut(
            CAcceleratorTable::KeySequence(accelerator.modifiers, accelerator.key), &preview);
        switch (accelerator.id) {
        case ID_PREVIEW_NEXT:
            QObject::connect(shortcut, &QShortcut::activated, pages,
                             [pages] { pages->setCurrentPage(pages->currentPage() + 1); });
            break;
        case ID_PREVIEW_PREV:
            QObject::connect(shortcut, &QShortcut::activated, pages,
                             [pages] { pages->setCurrentPage(pages->currentPage() - 1); });
            break;
        case ID_PREVIEW_CLOSE:
            QObject::connect(shortcut, &QShortcut::activated, &preview, &QDialog::reject);
            break;
        default:
            // A shortcut left without a handler would still take its key from the preview.
            delete shortcut;
            break;
        }
    }
}
