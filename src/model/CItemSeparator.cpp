#include "CItemSeparator.h"

#include "TextUtil.h"

IMPLEMENT_SERIAL(CItemSeparator, CItemBase, 1)

CItemSeparator::CItemSeparator() {
    SetName("セパレータ");
    m_texts.Set(CItemTexts::kReference, "ただの区切り線");
    m_nType = kSeparator;
}
