/*
 * Answers each dialog request at once with what its caller takes as a cancel: false, an empty
 * optional or a null window. Neither silent class holds any state, so one shared object of each
 * can serve any number of views, and its methods may be called in any order.
 */
#include "IItemDialogs.h"

#include "IChartDialogs.h"
#include "IReminderWindow.h"

bool CSilentItemDialogs::EditItemProperties(CItemBase&, int) {
    return false;
}

std::optional<IItemDialogs::CAddItemChoice> CSilentItemDialogs::AskAddItem() {
    return std::nullopt;
}

std::optional<IItemDialogs::CTaskSplitValues> CSilentItemDialogs::AskTaskSplit() {
    return std::nullopt;
}

void CSilentItemDialogs::Print() {}

void CSilentItemDialogs::PrintPreview() {}

std::optional<std::vector<IItemDialogs::CLinkChoice>>
CSilentItemDialogs::ChooseLinks(const std::string&, const std::vector<std::string>&, LinkListMode) {
    return std::nullopt;
}

void CSilentItemDialogs::ShowKeywordText(const std::string&) {}

std::optional<IItemDialogs::CFileDropChoice>
CSilentItemDialogs::ConfirmFileDrop(const std::string&, const std::string&,
                                    const std::vector<std::string>&) {
    return std::nullopt;
}

std::unique_ptr<IReminderWindow> CSilentItemDialogs::CreateReminderWindow(CReminderDlg&) {
    return nullptr;
}

IItemDialogs& SilentItemDialogs() {
    // Built on the first call and kept until the program ends, so a view may hold on to the
    // reference.
    static CSilentItemDialogs silent;
    return silent;
}

namespace {
class CSilentChartDialogs final : public IChartDialogs {
public:
    std::optional<CTime> AskDisplayDate(CTime, int) override { return std::nullopt; }
    void OpenResizePopup(CWnd&, CItemBase&, const CRect&) override {}
    // True although nothing was closed: the result says that no popup is open now.
    bool CloseResizePopup() override { return true; }
    bool IsResizePopupOpen() const override { return false; }
};
} // namespace

IChartDialogs& SilentChartDialogs() {
    static CSilentChartDialogs silent;
    return silent;
}
