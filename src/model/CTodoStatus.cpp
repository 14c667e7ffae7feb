#include "CTodoStatus.h"

#include "TextUtil.h"

IMPLEMENT_DYNAMIC(CTodoStatus, CItemStatus)

CTodoStatus::CTodoStatus()
    : m_arrStateTexts{Sjis("定義なし"), Sjis("作業中"), Sjis("完了"), Sjis("中断")} {}

void CTodoStatus::GetStateTexts(std::vector<std::string>& texts) const {
    texts = m_arrStateTexts;
}

void CTodoStatus::RefreshText() {
    if (m_nTodoState >= 0 && m_nTodoState < kStateCount)
        m_strText = m_arrStateTexts[static_cast<size_t>(m_nTodoState)];
}
