#include "CItemSeparator.h"

#include "TextUtil.h"

IMPLEMENT_SERIAL(CItemSeparator, CItemBase, 1)

CItemSeparator::CItemSeparator() {
    SetName(std::string("セパレータ"));
    m_texts.Set(CItemTexts::kReference, std::string("ただの区切り線"));
    m_nType = kSeparator;
}
