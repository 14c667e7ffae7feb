#include "CItemStatus.h"

#include "TextUtil.h"

IMPLEMENT_DYNAMIC(CItemStatus, CObject)

namespace {
const std::string& PhaseText(int phase) {
    static const std::string* const texts[] = {&Sjis("初期化中"), &Sjis("通信中"), &Sjis("アイドル"),
                                               &Sjis("処理中"), &Sjis("削除中")};
    return *texts[phase];
}
} // namespace

CItemStatus::CItemStatus() { SetPhase(kInitialising); }

void CItemStatus::SetPhase(int phase) {
    m_nPhase = phase;
    if (phase >= kInitialising && phase <= kDeleting)
        m_pText = &PhaseText(phase);
}

void CItemStatus::EndActivity() {
    SetPhase(kIdle);
    RefreshText();
}

void CItemStatus::RefreshText() {}
