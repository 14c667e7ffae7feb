#pragma once

#include "CItemBase.h"

#include <memory>

class CURLCtrl;

// A link to a web page. Executing it opens the address with the desktop's
// handler; the page analysis commands download the page into its memo.
// Also the base of the feed item and of the feed entry.
class CItemHTML : public CItemBase {
    DECLARE_SERIAL(CItemHTML)

public:
    CItemHTML();
    ~CItemHTML() override;

    void SetMemo(const std::string& memo) override { SetMemoText(memo); }
    [[nodiscard]] std::string GetMemo() override { return std::string(GetMemoText()); }
    [[nodiscard]] std::optional<std::string_view> GetMemoView() const override {
        return GetMemoText();
    }
    // Downloads the page into the memo; when `tag` is not empty, also
    // collects every anchor of the page into `list` and returns their count.
    int FetchPage(std::string& tag, std::vector<std::string>& list) override;
    // Web items are not counted in their parent's child count. A new item
    // without an address asks for one, takes it as its name for now and
    // waits for its first download (TakeFirstDownloadRequest).
    int OnInserted(CTreeCtrl& tree) override;
    // Whether the item was given its address on insertion and still wants
    // its first download; asking clears the request.
    // An address given by other means than the insertion's question wants
    // its first download too.
    void RequestFirstDownload() { m_bFirstDownloadWanted = true; }
    bool TakeFirstDownloadRequest() {
        const bool wanted = m_bFirstDownloadWanted;
        m_bFirstDownloadWanted = false;
        return wanted;
    }
    [[nodiscard]] int GetSize() override { return m_nSize; }
    // Opens the reference, with "%%%%NAME%%%%" replaced by the name.
    int Execute(CWnd* view) override;

    // The address Execute opens.
    [[nodiscard]] std::string GetExecuteAddress() const;

    // Downloads the reference; on success `text` receives the page (UTF-8),
    // the name becomes the page title and the size follows the content
    // length. On failure the user is told, `text` is untouched and the name
    // is the address. Returns whether the download succeeded.
    bool DownloadPage(std::string& text);
    // A download of the reference as DownloadPage makes it, not yet run.
    [[nodiscard]] std::unique_ptr<CURLCtrl> NewPageDownload() const;
    // What DownloadPage does once `download` (`fetched`: what its Fetch
    // answered) ended, for downloads run elsewhere, e.g. on a worker thread.
    bool TakePage(std::unique_ptr<CURLCtrl> download, int fetched, std::string& text);
    // What FetchPage does with a finished download of the reference.
    virtual int TakeFetchedPage(std::unique_ptr<CURLCtrl> download, int fetched, std::string& tag,
                                std::vector<std::string>& list);
    // The downloader of the last DownloadPage, or null.
    [[nodiscard]] CURLCtrl* GetFetcher() const;

protected:
    // Asks for the address with the add-address dialog; true on OK.
    static bool AskForAddress(std::string& address);
    static void ShowNetworkFailure();

    // The flags and the size fit in the space the base item leaves at its
    // end, so that a page costs no more than a plain item.
    bool m_bFirstDownloadWanted : 1 = false;
    // A downloader of this item is kept (see GetFetcher).
    bool m_bFetcherKept : 1 = false;
    // The length of the last page downloaded, in kilobytes: 0 until a page
    // is downloaded, as it is not stored, and seldom above 127 after.
    CCompactInt m_nSize = 0;
};
