#include "CRssCtrl.h"

void CRssCtrl::ParseContent() {
    // The feed's own title counts, not an HTML one, so the text of the
    // page reader is not looked at.
    // Relative entry links resolve against the address the feed was asked for.
    m_feed = ParseFeed(TakeRawBody(), GetURL());
}
