#pragma once

#include "LinkListRows.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CItemBase;
class CReminderDlg;
class IReminderWindow;

// The dialogs the item view's commands open: the item property dialog, the
// add-item dialog, the task split dialog, the print requests, the page
// analysis dialogs (link list, keyword text), the drop confirmation and the
// reminder popup's window. The Qt layer
// implements them with real dialogs and installs them on each view
// (CMirelView::SetItemDialogs); until then a silent implementation cancels
// everything. Message boxes and file dialogs go through IUIServices instead.
class IItemDialogs {
public:
    // Pages of the item property dialog, by index.
    enum Page { kBasicPage = 0, kRssPage = 1, kTodoPage = 2, kMemoPage = 3 };

    // Places of the add-item dialog's place list, by index.
    enum Place { kAfterSelected = 0, kBeforeSelected = 1, kLastChild = 2, kFirstChild = 3 };

    // The add-item dialog's answer on OK: the type list's index, which is the
    // type code (0 to 8), and the place list's index (Place).
    struct CAddItemChoice {
        int nType = 1;
        int nPlace = kLastChild;
    };

    // The task split dialog's answer on OK, as the user typed it.
    struct CTaskSplitValues {
        int nParts = 0;
        std::string strTimePerTask;
    };

    // A link the user chose in the link list: its text and absolute address.
    struct CLinkChoice {
        std::string name;
        std::string address;
        bool operator==(const CLinkChoice&) const = default;
    };

    // The drop confirmation's answer on OK: the copy folder as it then reads
    // and, per dropped path, whether the user marked it for copying.
    struct CFileDropChoice {
        std::string copyFolder;
        std::vector<bool> copyMarks;
    };

    virtual ~IItemDialogs() = default;

    // Runs the item property dialog modally on `page` (Page). The dialog
    // writes into `item` directly (pages applied before a Cancel stay
    // applied); `item` outlives the call. True when it ended with OK.
    virtual bool EditItemProperties(CItemBase& item, int page) = 0;
    // Runs the add-item dialog ("TODO" and "last child" chosen at first);
    // nothing when cancelled.
    virtual std::optional<CAddItemChoice> AskAddItem() = 0;
    // Runs the task split dialog; nothing when cancelled. The caller makes no
    // use of the values.
    virtual std::optional<CTaskSplitValues> AskTaskSplit() = 0;
    // The print and print preview commands; the view draws nothing on the page.
    virtual void Print() = 0;
    virtual void PrintPreview() = 0;
    // Runs the link list on the anchors of the page at `pageAddress`
    // (BuildLinkRows gives its rows and first checks). On OK the checked
    // rows in row order; nothing when cancelled.
    virtual std::optional<std::vector<CLinkChoice>>
    ChooseLinks(const std::string& pageAddress, const std::vector<std::string>& anchors,
                LinkListMode mode) = 0;
    // Runs the keyword dialog on `text` (code page 932), from which the user
    // can save the text to a file (SaveKeywordText).
    virtual void ShowKeywordText(const std::string& text) = 0;
    // Runs the drop confirmation on the dropped `paths` (in drop order), dropped on the item named `targetName`, offering `copyFolder`;
    // nothing when cancelled. Copies nothing itself.
    virtual std::optional<CFileDropChoice> ConfirmFileDrop(const std::string& targetName,
                                                           const std::string& copyFolder,
                                                           const std::vector<std::string>& paths) = 0;
    // Makes the window of a reminder popup, hidden, reporting to `popup`;
    // null when none can be made (the popup then does not open).
    virtual std::unique_ptr<IReminderWindow> CreateReminderWindow(CReminderDlg& popup) = 0;
};

// Answers every dialog as a user cancelling it would, and shows nothing; a
// base for dialogs that answer some of them.
class CSilentItemDialogs : public IItemDialogs {
public:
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
    std::unique_ptr<IReminderWindow> CreateReminderWindow(CReminderDlg& popup) override;
};

// Cancels every dialog and prints nothing. Lives for the whole program.
[[nodiscard]] IItemDialogs& SilentItemDialogs();
