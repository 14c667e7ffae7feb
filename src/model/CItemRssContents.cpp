#include "CItemRssContents.h"

IMPLEMENT_SERIAL(CItemRssContents, CItemHTML, 1)

CItemRssContents::CItemRssContents() {
    m_strName.clear();
    m_strReference.clear();
    m_nType = kRssContents;
}

void CItemRssContents::Serialize(CArchive& archive) { CItemHTML::Serialize(archive); }

std::string CItemRssContents::GetMemo() { return m_strText; }

int CItemRssContents::GetSize() { return static_cast<int>(m_strText.size() / 1024); }
