#include "CItemRssContents.h"

#include "CArchive.h"
#include "CHtmlToText.h"
#include "CURLCtrl.h"

IMPLEMENT_SERIAL(CItemRssContents, CItemHTML, 1)

CItemRssContents::CItemRssContents() {
    ClearNameAndReference();
    m_nType = kRssContents;
}

void CItemRssContents::Serialize(CArchive& archive) {
    CItemBase::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteInt(m_nReserved3);
        archive.WriteString(GetMemoText());
        return;
    }
    m_nReserved3 = archive.ReadInt();
    SetMemoText(archive.ReadStringView(CArchive::TextBuffer::first));
}

int CItemRssContents::OnInserted(CTreeCtrl&) { return 0; }

int CItemRssContents::TakeFetchedPage(std::unique_ptr<CURLCtrl> download, int fetched,
                                      std::string& text, std::vector<std::string>&) {
    std::string page;
    TakePage(std::move(download), fetched, page);
    SetMemoText(page);
    text = page;
    return 0;
}

std::string CItemRssContents::GetMemo() { return CHtmlToText(GetMemoText()).GetText(); }

int CItemRssContents::GetSize() { return static_cast<int>(GetMemoText().size() / 1024); }
