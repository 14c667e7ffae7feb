#include "FeedRefresh.h"

#include "CFeedLanding.h"
#include "CFeedParser.h"
#include "CFetchCache.h"
#include "CItemRss.h"
#include "CMirelDoc.h"
#include "CRssCtrl.h"
#include "FetchScheduler.h"
#include "PoliteFetch.h"
#include "TextUtil.h"
#include "TimeUtil.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {
constexpr std::size_t kParallelDownloads = 4;

struct CDownload {
    std::string address;
    std::unique_ptr<CRssCtrl> fetcher;
    int fetched = 0;
    bool heldBack = false;
};

// Reports each download in document order and lands the new entries of
// those that brought a feed; returns how many failed.
int LandDownloads(CFeedLanding& landing, std::vector<CDownload>& downloads, CFetchCache& cache,
                  CTime now, std::ostream& out) {
    int failed = 0;
    const std::vector<CItemRss*>& feeds = landing.Feeds();
    for (std::size_t i = 0; i < feeds.size(); ++i) {
        CDownload& download = downloads[i];
        const std::string address = download.address;
        if (download.heldBack) {
            // The server asked for a pause; there is nothing new to tell.
            out << "0 " << address << '\n';
            continue;
        }
        RememberAnswer(cache, download.address, *download.fetcher, download.fetched, now);
        if (!download.fetched) {
            out << "failed " << address << ": " << download.fetcher->LastErrorText() << '\n';
            ++failed;
            continue;
        }
        if (download.fetcher->IsNotModified()) {
            out << "0 " << address << '\n';
            continue;
        }
        if (!download.fetcher->GetFeed().isFeed) {
            out << "failed " << address << ": not a feed (HTTP status "
                << download.fetcher->GetStatus() << ")\n";
            ++failed;
            continue;
        }
        feeds[i]->TakeDownload(std::move(download.fetcher), download.fetched);
        out << landing.Land(*feeds[i]) << ' ' << address << '\n';
    }
    return failed;
}
} // namespace

int RefreshDocumentFeeds(CMirelDoc& document, CFetchCache& cache, std::ostream& out) {
    if (!document.GetItems())
        return 0;
    // The entries land as the program's own view lands them, so the rules
    // for new and read entries are the ones the program follows.
    CFeedLanding landing(document);
    const std::vector<CItemRss*>& feeds = landing.Feeds();

    // Workers touch only their own download, never an item.
    std::vector<CDownload> downloads(feeds.size());
    std::vector<std::string> hosts;
    for (std::size_t i = 0; i < feeds.size(); ++i) {
        downloads[i].address = feeds[i]->GetReference();
        hosts.push_back(HostOfAddress(downloads[i].address));
    }
    InitFeedParser();
    const CTime now = TimeNow();
    RunPerHost(hosts, kParallelDownloads, [&downloads, &cache, now](std::size_t index) {
        CDownload& download = downloads[index];
        auto fetcher = std::make_unique<CRssCtrl>(download.address);
        if (!PrepareFetch(cache, download.address, *fetcher, now)) {
            download.heldBack = true;
            return;
        }
        download.fetched = fetcher->Fetch();
        download.fetcher = std::move(fetcher);
    });

    const int failed = LandDownloads(landing, downloads, cache, now, out);
    // Also when nothing landed, the file gets the tree as the program
    // writes it.
    landing.Finish();
    return failed;
}
