#include "CItemTrash.h"

#include "TextUtil.h"

IMPLEMENT_SERIAL(CItemTrash, CItemBase, 1)

CItemTrash::CItemTrash() {
    SetName(Sjis("ゴミ箱"));
    m_texts.Set(CItemTexts::kReference, {});
    SetSizeUnit(Sjis("個"));
    m_nType = kTrash;
    SetFlag(kFlagShowHidden, 1);
}
