#include "CItemStatus.h"

#include "TextUtil.h"

const std::string& CItemStatus::Text(int index) {
    static const std::string texts[] = {"初期化中", "通信中", "アイドル", "処理中", "削除中",
                                        "定義なし", "作業中", "完了",     "中断"};
    return texts[index];
}

CItemStatus::CItemStatus(bool todo) : m_bTodo(todo) {
    SetPhase(kInitialising);
}

void CItemStatus::SetPhase(int phase) {
    // Phases are the five constants; anything else is not kept.
    if (phase >= kInitialising && phase <= kDeleting) {
        m_nPhase = static_cast<std::int8_t>(phase);
        m_nText = static_cast<std::int8_t>(phase);
    }
}

void CItemStatus::EndActivity() {
    SetPhase(kIdle);
    RefreshText();
}

void CItemStatus::RefreshText() {
    // A state outside 0..3 keeps the old text.
    if (m_bTodo && m_nTodoState >= 0 && m_nTodoState < kStateCount)
        m_nText = static_cast<std::int8_t>(kFirstStateText + m_nTodoState);
}
