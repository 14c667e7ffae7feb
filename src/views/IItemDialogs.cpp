#include "IItemDialogs.h"

namespace {
class CSilentItemDialogs final : public IItemDialogs {
public:
    bool EditItemProperties(CItemBase&, int) override { return false; }
    std::optional<CAddItemChoice> AskAddItem() override { return std::nullopt; }
    std::optional<CTaskSplitValues> AskTaskSplit() override { return std::nullopt; }
    void Print() override {}
    void PrintPreview() override {}
};
} // namespace

IItemDialogs& SilentItemDialogs() {
    static CSilentItemDialogs silent;
    return silent;
}
