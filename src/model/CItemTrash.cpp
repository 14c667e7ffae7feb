#include "CItemTrash.h"

#include "TextUtil.h"

IMPLEMENT_SERIAL(CItemTrash, CItemBase, 1)

CItemTrash::CItemTrash() {
    SetName("ゴミ箱");
    m_texts.Set(CItemTexts::kReference, {});
    m_nType = kTrash;
    SetFlag(kFlagShowHidden, 1);
}

const std::string& CItemTrash::GetSizeUnit() const {
    static const std::string pieces("個");
    return pieces;
}
