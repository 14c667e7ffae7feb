/*
 * Gives a separator row its fixed name, reference text and type code.
 */
#include "CItemSeparator.h"

#include "TextUtil.h"

IMPLEMENT_SERIAL(CItemSeparator, CItemBase, 1)

CItemSeparator::CItemSeparator() {
    SetName(Sjis("セパレータ"));
    m_texts.Set(CItemTexts::kReference, Sjis("ただの区切り線"));
    m_nType = kSeparator;
}
