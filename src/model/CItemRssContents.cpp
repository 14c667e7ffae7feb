#include "CItemRssContents.h"

#include "CArchive.h"
#include "CHtmlToText.h"
#include "CURLCtrl.h"
#include "Cp932.h"

IMPLEMENT_SERIAL(CItemRssContents, CItemHTML, 1)

namespace {
// The length the text has in CP932, the size the original program shows for
// it: two bytes for a double-byte character, one for any other (a character
// without a form is one "?" there).
std::size_t Cp932Length(std::string_view text) {
    std::size_t length = 0;
    for (std::size_t offset = 0; offset < text.size();)
        length += Cp932Width(NextCodePoint(text, offset), 1);
    return length;
}
} // namespace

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
    // A failed download leaves `page` empty, which clears the entry text too.
    TakePage(std::move(download), fetched, page);
    SetMemoText(page);
    text = page;
    return 0;
}

std::string CItemRssContents::GetMemo() { return CHtmlToText(GetMemoText()).GetText(); }

int CItemRssContents::GetSize() { return static_cast<int>(Cp932Length(GetMemoText()) / 1024); }
