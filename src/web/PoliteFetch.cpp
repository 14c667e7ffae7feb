/*
 * Carries what a server said in one answer over to the next request for the same address.
 * PrepareFetch runs before the transfer and reads the cache entry; RememberAnswer runs after it
 * and rewrites that entry, so the two work together only when both get the same cache and address.
 */
#include "PoliteFetch.h"

#include "CFetchCache.h"
#include "CURLCtrl.h"

bool PrepareFetch(const CFetchCache& cache, std::string_view address, CURLCtrl& download,
                  CTime now, bool sendValidators) {
    const std::optional<CFetchCache::CEntry> entry = cache.Find(address);
    if (!entry)
        return true;
    if (entry->retryAfter > now)
        return false;
    if (sendValidators)
        download.SetValidators(entry->etag, entry->lastModified);
    return true;
}

void RememberAnswer(CFetchCache& cache, std::string_view address, const CURLCtrl& download,
                    int fetched, CTime now) {
    if (!fetched)
        return;
    // Starting from the stored entry lets a 429 or 503 keep the old validators while only
    // retryAfter changes. A 304 without new validators keeps them too and just ends the pause.
    CFetchCache::CEntry entry = cache.Find(address).value_or(CFetchCache::CEntry{});
    const int status = download.GetStatus();
    if (status == 429 || status == 503) {
        entry.retryAfter = RetryAfterTime(download.GetRetryAfter(), now);
        cache.Put(address, entry);
        return;
    }
    entry.retryAfter = 0;
    if (status == 304) {
        if (!download.GetETag().empty())
            entry.etag = download.GetETag();
        if (!download.GetLastModified().empty())
            entry.lastModified = download.GetLastModified();
    } else if (status >= 200 && status < 300) {
        entry.etag = download.GetETag();
        entry.lastModified = download.GetLastModified();
    } else {
        // An error page's validators describe the error page, not the feed.
        entry.etag.clear();
        entry.lastModified.clear();
    }
    cache.Put(address, entry);
}
