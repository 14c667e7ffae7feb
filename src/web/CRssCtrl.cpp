#include "CRssCtrl.h"

void CRssCtrl::ParseContent() {
    CURLCtrl::ParseContent();
    // Relative entry links resolve against the address the feed was asked for.
    m_feed = ParseFeed(TakeRawBody(), GetURL());
}
