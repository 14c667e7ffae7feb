#pragma once

#include "CFeedParser.h"
#include "CURLCtrl.h"

// The feed downloader: a download whose body is read as a feed (RSS
// 0.9x, 1.0, 2.0 or Atom) by the feed parser, from the bytes as they arrived
// so that the parser can decode them itself; it is not read as a page
// (GetText and GetTitle stay empty).
class CRssCtrl final : public CURLCtrl {
public:
    explicit CRssCtrl(std::string url) : CURLCtrl(std::move(url)) { KeepRawBody(); }

    // The feed read by the last successful Fetch; empty (not a feed) before
    // and after a failed one.
    [[nodiscard]] const CFeedDocument& GetFeed() const { return m_feed; }

protected:
    void ParseContent() override;

private:
    CFeedDocument m_feed;
};
