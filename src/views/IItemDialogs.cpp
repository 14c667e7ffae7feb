#include "IItemDialogs.h"

#include "IChartDialogs.h"
#include "IReminderWindow.h"

namespace {
class CSilentItemDialogs final : public IItemDialogs {
public:
    bool EditItemProperties(CItemBase&, int) override { return false; }
    std::optional<CAddItemChoice> AskAddItem() override { return std::nullopt; }
    std::optional<CTaskSplitValues> AskTaskSplit() override { return std::nullopt; }
    void Print() override {}
    void PrintPreview() override {}
    std::optional<std::vector<CLinkChoice>>
    ChooseLinks(const std::string&, const std::vector<std::string>&, LinkListMode) override {
        return std::nullopt;
    }
    void ShowKeywordText(const std::string&) override {}
    std::optional<CFileDropChoice> ConfirmFileDrop(const std::string&, const std::string&,
                                                   const std::vector<std::string>&) override {
        return std::nullopt;
    }
    // Null means no window was made, so the caller has to check the pointer before using it.
    std::unique_ptr<IReminderWindow> CreateReminderWindow(CReminderDlg&) override { return nullptr; }
};
} // namespace

IItemDialogs& SilentItemDialogs() {
    static CSilentItemDialogs silent;
    return silent;
}

namespace {
class CSilentChartDialogs final : public IChartDialogs {
public:
    std::optional<CTime> AskDisplayDate(CTime, int) override { return std::nullopt; }
    void OpenResizePopup(CWnd&, CItemBase&, const CRect&) override {}
    // Nothing can be open here, so closing succeeds, in agreement with IsResizePopupOpen.
    bool CloseResizePopup() override { return true; }
    bool IsResizePopupOpen() const override { return false; }
};
} // namespace

IChartDialogs& SilentChartDialogs() {
    static CSilentChartDialogs silent;
    return silent;
}
