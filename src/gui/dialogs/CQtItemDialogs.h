#pragma once

#include "IItemDialogs.h"

#include <QPointer>
#include <QWidget>

class CMirelView;
class CPrinterSetup;
class QPrintPreviewDialog;
class QPrinter;

// The item view's dialogs on Qt: the item property, add-item, task split,
// link list, keyword and drop confirmation dialogs, the reminder popup's
// window, and printing the view's tree (print dialog, print preview). The
// view and the printer must outlive this object; the dialogs are modal to
// `parent`. Printing and the preview use the application's printer, with the
// page set-up the user chose for it.
class CQtItemDialogs final : public IItemDialogs {
public:
    CQtItemDialogs(CMirelView& view, CPrinterSetup& printer, QWidget* parent);

    bool EditItemProperties(CItemBase& item, int page) override;
    std::optional<CAddItemChoice> AskAddItem() override;
    std::optional<CTaskSplitValues> AskTaskSplit() override;
    void Print() override;
    void PrintPreview() override;
    std::optional<std::vector<CLinkChoice>> ChooseLinks(const std::string& pageAddress,
                                                        const std::vector<std::string>& anchors,
                                                        LinkListMode mode) override;
    void ShowKeywordText(const std::string& text) override;
    std::optional<CFileDropChoice> ConfirmFileDrop(const std::string& targetName,
                                                   const std::string& copyFolder,
                                                   const std::vector<std::string>& paths) override;
    // A tool window over `parent`, which never takes the focus.
    std::unique_ptr<IReminderWindow> CreateReminderWindow(CReminderDlg& popup) override;

    // Prints the view's rows on `printer` without asking; the number of
    // pages the tree takes.
    int PrintTo(QPrinter& printer) const;

    // The preview window's own keys: PageDown and PageUp turn the page,
    // Escape closes the preview.
    static void InstallPreviewKeys(QPrintPreviewDialog& preview);

private:
    CMirelView& m_view;
    CPrinterSetup& m_printer;
    QPointer<QWidget> m_parent;
};
