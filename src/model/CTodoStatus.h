#pragma once

#include "CItemStatus.h"

#include <string>
#include <vector>

// Status of a TODO item: its state (undefined, in progress, done, suspended)
// and that state's text. It adds nothing to the plain status's fields, so
// an item keeps either kind in the same place.
class CTodoStatus final : public CItemStatus {
public:
    enum State { kUndefined = 0, kWorking = 1, kDone = 2, kSuspended = 3 };
    static constexpr int kStateCount = CItemStatus::kStateCount;

    CTodoStatus() : CItemStatus(true) {}

    // Clears `texts` and fills it with the four state texts in state order.
    void GetStateTexts(std::vector<std::string>& texts) const;
};
static_assert(sizeof(CTodoStatus) == sizeof(CItemStatus));
