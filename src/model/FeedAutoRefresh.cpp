/*
 * Converts between a feed's refresh setting and one signed number in the item, whose sign is the
 * switch.
 */
#include "FeedAutoRefresh.h"

#include "CItemBase.h"

#include <algorithm>
#include <cstdlib>

CAutoRefresh GetAutoRefresh(const CItemBase& item) {
    const int stored = item.GetReserved1();
    CAutoRefresh setting;
    setting.enabled = stored > 0;
    const int minutes = std::abs(stored);
    // The switch survives an unusable interval: a stored 3 reads as on, every 60 minutes.
    if (minutes >= CAutoRefresh::kMinMinutes && minutes <= CAutoRefresh::kMaxMinutes)
        setting.minutes = minutes;
    return setting;
}

void SetAutoRefresh(CItemBase& item, CAutoRefresh setting) {
    const int minutes = std::clamp(setting.minutes, CAutoRefresh::kMinMinutes, CAutoRefresh::kMaxMinutes);
    if (item.GetReserved1() == 0 && !setting.enabled && minutes == CAutoRefresh::kDefaultMinutes)
        return;
    item.SetReserved1(setting.enabled ? minutes : -minutes);
}
