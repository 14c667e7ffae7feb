#include "CItemTrash.h"

#include "TextUtil.h"

IMPLEMENT_SERIAL(CItemTrash, CItemBase, 1)

CItemTrash::CItemTrash() {
    m_strName = Sjis("ゴミ箱");
    m_strReference.clear();
    m_strSizeUnit = Sjis("個");
    m_nType = kTrash;
    SetFlag(kFlagShowHidden, 1);
}
