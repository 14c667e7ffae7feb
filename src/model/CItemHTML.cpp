#include "CItemHTML.h"

#include "CIniHtmlAction.h"
#include "CTagText.h"
#include "CURLCtrl.h"
#include "IUIServices.h"
#include "TextUtil.h"

#include <mutex>
#include <unordered_map>
#include <utility>

IMPLEMENT_SERIAL(CItemHTML, CItemBase, 1)

namespace {
// The downloader of each page item's last download. Few of a document's
// pages are downloaded in a session: kept beside the items, not in a field
// every page would pay for.
class CKeptFetchers {
public:
    // Replaces and destroys the item's previous downloader, so a pointer obtained earlier from
    // GetFetcher is invalid afterwards.
    void Keep(const CItemHTML* item, std::unique_ptr<CURLCtrl> fetcher) {
        const std::lock_guard lock(m_mutex);
        m_fetchers[item] = std::move(fetcher);
    }
    // The lock covers the lookup only. The returned pointer lasts until the next Keep or Forget
    // for the same item.
    [[nodiscard]] CURLCtrl* Find(const CItemHTML* item) const {
        const std::lock_guard lock(m_mutex);
        const auto found = m_fetchers.find(item);
        return found == m_fetchers.end() ? nullptr : found->second.get();
    }
    void Forget(const CItemHTML* item) {
        const std::lock_guard lock(m_mutex);
        m_fetchers.erase(item);
    }

private:
    mutable std::mutex m_mutex;
    std::unordered_map<const CItemHTML*, std::unique_ptr<CURLCtrl>> m_fetchers;
};

// Never destroyed: items may go in other static destructors.
CKeptFetchers& KeptFetchers() {
    static CKeptFetchers& fetchers = *new CKeptFetchers;
    return fetchers;
}
} // namespace

static_assert(sizeof(CItemHTML) <= 88, "a page per item: keep it small");

CItemHTML::CItemHTML() {
    ClearNameAndReference();
    m_nType = kHtml;
}

CItemHTML::~CItemHTML() {
    // The map is never destroyed, so an entry left behind would hold its downloader for the rest
    // of the run. The flag spares items that were never downloaded the lock and the lookup.
    if (m_bFetcherKept)
        KeptFetchers().Forget(this);
}

CURLCtrl* CItemHTML::GetFetcher() const {
    return m_bFetcherKept ? KeptFetchers().Find(this) : nullptr;
}

bool CItemHTML::AskForAddress(std::string& address) {
    std::optional<std::string> entered = UIServices().AskAddress({});
    if (!entered)
        return false;
    address = *entered;
    return true;
}

void CItemHTML::ShowNetworkFailure() {
    UIServices().MessageBox("ネットワーク接続に失敗しました", MessageBoxButtons::Ok,
                            MessageBoxIcon::Exclamation);
}

int CItemHTML::OnInserted(CTreeCtrl&) {
    if (!GetReference().empty())
        return 0;
    std::string address;
    if (!AskForAddress(address)) {
        // This text is not empty, so an item whose dialog was dismissed is not asked again when
        // its row is next made.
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
    // Taken before the move: the map then owns the object, `download` is null, and this reference
    // still reaches it.
    CURLCtrl& fetcher = *download;
    KeptFetchers().Keep(this, std::move(download));
    m_bFetcherKept = true;
    // Set before the result is checked, so a failed download leaves the address as the name;
    // success replaces it with the title below.
    SetName(GetReference());
    if (!fetched) {
        ShowNetworkFailure();
        return false;
    }
    text = fetcher.GetText();
    SetName(fetcher.GetTitle());
    const int length = fetcher.GetLength();
    // A negative length counts as 0; 5000 bytes give 4.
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
    // The result can be ignored: after a failure `text` is still empty, which clears the memo and
    // leaves no page to search.
    TakePage(std::move(download), fetched, text);
    SetMemo(text);
    // `tag` only switches the search on; its value is not used, and anchors are what is collected.
    if (tag.empty())
        return 0;
    // Anchors are cut from the page as written, so that addresses keep the
    // case the server expects; the search itself runs on the upper-cased tags.
    const CURLCtrl* fetcher = GetFetcher();
    const std::string pageText = fetcher && !text.empty() ? fetcher->GetPageText() : text;
    CTagText page(text);
    int count = 0;
    // The search itself moves `position` on and sets it to -1 when no anchor is left, so the test
    // must come before the push. `list` is appended to, not cleared, while `count` covers this
    // page alone.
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
    // The mode is part of the key: mode 2 reads "path_2".
    action.GetString(Format("%s_%d", "path", mode), program);
    (void)UIServices().ShellOpen(address);
    return 0;
}
