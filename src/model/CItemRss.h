#pragma once

#include "CItemHTML.h"

// A feed: its reference is the feed's address, its name the channel title.
// Downloading keeps the feed's entry elements; executing turns the new ones
// into feed entry children. Registered with CItemBase as its base class, so
// IsKindOf(CItemHTML) answers no although it shares the web item's code.
class CItemRss final : public CItemHTML {
    DECLARE_SERIAL(CItemRss)

public:
    CItemRss();
    ~CItemRss() override;

    int OnInserted(CTreeCtrl& tree) override;
    int Execute(CWnd* view) override;
};
