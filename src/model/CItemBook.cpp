#include "CItemBook.h"

#include "CArchive.h"
#include "TextUtil.h"

IMPLEMENT_SERIAL(CItemBook, CItemBase, 1)

CItemBook::CItemBook() {
    m_strName = Sjis("無題");
    m_strReference = Sjis("未保存");
    m_nType = kBook;
}

void CItemBook::Serialize(CArchive& archive) {
    // The book shows the file the document was last written to.
    if (archive.IsStoring() && !archive.GetFilePath().empty()) {
        m_strName = TextAfterLast(archive.GetFilePath(), '/');
        m_strReference = archive.GetFilePath();
    }
    CItemBase::Serialize(archive);
}
