#include "CItemHTML.h"

#include "CIniHtmlAction.h"
#include "CTagText.h"
#include "CURLCtrl.h"
#include "IUIServices.h"
#include "TextUtil.h"

IMPLEMENT_SERIAL(CItemHTML, CItemBase, 1)

CItemHTML::CItemHTML() {
    ClearNameAndReference();
    m_nType = kHtml;
}

CItemHTML::~CItemHTML() = default;

bool CItemHTML::AskForAddress(std::string& address) {
    std::optional<std::string> entered = UIServices().AskAddress({});
    if (!entered)
        return false;
    address = *entered;
    return true;
}

void CItemHTML::ShowNetworkFailure() {
    UIServices().MessageBox(Sjis("ネットワーク接続に失敗しました"), MessageBoxButtons::Ok,
                            MessageBoxIcon::Exclamation);
}

int CItemHTML::OnInserted(CTreeCtrl&) {
    if (!GetReference().empty())
        return 0;
    std::string address;
    if (!AskForAddress(address)) {
        m_texts.Set(CItemTexts::kReference, "http://");
        return 0;
    }
    m_texts.Set(CItemTexts::kReference, address);
    SetName(GetReference());
    m_bFirstDownloadWanted = true;
    return 0;
}

std::unique_ptr<CURLCtrl> CItemHTML::NewPageDownload() const {
    return std::make_unique<CURLCtrl>(std::string(GetReference()));
}

bool CItemHTML::DownloadPage(std::string& text) {
    std::unique_ptr<CURLCtrl> download = NewPageDownload();
    const int fetched = download->Fetch();
    return TakePage(std::move(download), fetched, text);
}

bool CItemHTML::TakePage(std::unique_ptr<CURLCtrl> download, int fetched, std::string& text) {
    m_pFetcher = std::move(download);
    SetName(GetReference());
    if (!fetched) {
        ShowNetworkFailure();
        return false;
    }
    text = m_pFetcher->GetText();
    SetName(m_pFetcher->GetTitle());
    const int length = m_pFetcher->GetLength();
    m_nSize = length < 0 ? 0 : length / 1024;
    return true;
}

int CItemHTML::FetchPage(std::string& tag, std::vector<std::string>& list) {
    std::unique_ptr<CURLCtrl> download = NewPageDownload();
    const int fetched = download->Fetch();
    return TakeFetchedPage(std::move(download), fetched, tag, list);
}

int CItemHTML::TakeFetchedPage(std::unique_ptr<CURLCtrl> download, int fetched, std::string& tag,
                               std::vector<std::string>& list) {
    std::string text;
    TakePage(std::move(download), fetched, text);
    SetMemo(text);
    if (tag.empty())
        return 0;
    // Anchors are cut from the page as written, so that addresses keep the
    // case the server expects; the search itself runs on the upper-cased tags.
    const std::string pageText = m_pFetcher && !text.empty() ? m_pFetcher->GetPageText() : text;
    CTagText page(text);
    int count = 0;
    for (int position = 0;;) {
        CTagText anchor = page.FindAnchorAsWritten(position, pageText);
        if (position == -1)
            break;
        list.push_back(anchor.GetText());
        ++count;
    }
    return count;
}

std::string CItemHTML::GetExecuteAddress() const {
    return ReplaceAll(GetReference(), "%%%%NAME%%%%", GetName());
}

int CItemHTML::Execute(CWnd*) {
    const std::string address = GetExecuteAddress();
    // The configured program of the current mode is read, as the settings
    // expect, but the desktop's own handler opens the page.
    CIniHtmlAction action;
    int mode = CIniHtmlAction::kDefaultMode;
    action.GetInt("mode", mode);
    std::string program;
    action.GetString(Format("%s_%d", "path", mode), program);
    (void)UIServices().ShellOpen(address);
    return 0;
}
