#include "CTodoStatus.h"

IMPLEMENT_DYNAMIC(CTodoStatus, CItemStatus)

CTodoStatus::CTodoStatus() = default;

void CTodoStatus::GetStateTexts(std::vector<std::string>& texts) const {
    texts.clear();
    for (int state = 0; state < kStateCount; ++state)
        texts.push_back(Text(kFirstStateText + state));
}

void CTodoStatus::RefreshText() {
    if (m_nTodoState >= 0 && m_nTodoState < kStateCount)
        m_nText = static_cast<std::int8_t>(kFirstStateText + m_nTodoState);
}
