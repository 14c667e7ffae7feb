#include "CTodoStatus.h"

#include "TextUtil.h"

IMPLEMENT_DYNAMIC(CTodoStatus, CItemStatus)

namespace {
// Shared by every TODO: a large document has tens of thousands of them.
const std::vector<std::string>& StateTexts() {
    static const std::vector<std::string> texts{Sjis("定義なし"), Sjis("作業中"), Sjis("完了"),
                                                Sjis("中断")};
    return texts;
}
} // namespace

CTodoStatus::CTodoStatus() = default;

void CTodoStatus::GetStateTexts(std::vector<std::string>& texts) const {
    texts = StateTexts();
}

void CTodoStatus::RefreshText() {
    if (m_nTodoState >= 0 && m_nTodoState < kStateCount)
        m_pText = &StateTexts()[static_cast<size_t>(m_nTodoState)];
}
