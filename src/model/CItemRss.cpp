#include "CItemRss.h"

#include "TextUtil.h"

IMPLEMENT_SERIAL(CItemRss, CItemBase, 1)

CItemRss::CItemRss() {
    m_strName = Sjis("RSSアイテム");
    m_strReference.clear();
    m_nType = kRss;
}

CItemRss::~CItemRss() = default;

int CItemRss::OnInserted(CTreeCtrl&) { return 0; }

int CItemRss::Execute(CWnd*) { return 0; }
