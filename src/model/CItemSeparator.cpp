#include "CItemSeparator.h"

#include "TextUtil.h"

IMPLEMENT_SERIAL(CItemSeparator, CItemBase, 1)

CItemSeparator::CItemSeparator() {
    m_strName = Sjis("セパレータ");
    m_strReference = Sjis("ただの区切り線");
    m_nType = kSeparator;
}
