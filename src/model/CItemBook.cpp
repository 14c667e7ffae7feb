#include "CItemBook.h"

#include "TextUtil.h"

IMPLEMENT_SERIAL(CItemBook, CItemBase, 1)

CItemBook::CItemBook() {
    m_strName = Sjis("無題");
    m_strReference = Sjis("未保存");
    m_nType = kBook;
}

void CItemBook::Serialize(CArchive& archive) { CItemBase::Serialize(archive); }
