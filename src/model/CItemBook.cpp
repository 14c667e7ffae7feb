#include "CItemBook.h"

#include "CArchive.h"
#include "TextUtil.h"

IMPLEMENT_SERIAL(CItemBook, CItemBase, 1)

CItemBook::CItemBook() {
    SetName("無題");
    m_texts.Set(CItemTexts::kReference, "未保存");
    m_nType = kBook;
}

void CItemBook::Serialize(CArchive& archive) {
    // The book shows the file the document was last written to.
    if (archive.IsStoring() && !archive.GetFilePath().empty()) {
        SetName(TextAfterLast(archive.GetFilePath(), '/'));
        m_texts.Set(CItemTexts::kReference, archive.GetFilePath());
    }
    CItemBase::Serialize(archive);
}
