#include "CItemTrash.h"

#include "TextUtil.h"

IMPLEMENT_SERIAL(CItemTrash, CItemBase, 1)

CItemTrash::CItemTrash() {
    m_strName = Sjis("ゴミ箱");
    m_strReference.clear();
    SetSizeUnit(Sjis("個"));
    m_nType = kTrash;
    SetFlag(kFlagShowHidden, 1);
}
