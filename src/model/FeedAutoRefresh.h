#pragma once

class CItemBase;

// A feed's automatic refresh: whether it is on and every how many minutes.
// It lives in the item record's first reserved field, so a document that
// never uses it keeps its bytes, and the field's old readers, which keep the
// value without looking at it, still open the file: 0 for never set, the
// minutes while it is on, minus the minutes while it is off (the interval the
// user chose is kept for when it is switched on again).
struct CAutoRefresh {
    static constexpr int kMinMinutes = 5;
    static constexpr int kMaxMinutes = 1440;
    static constexpr int kDefaultMinutes = 60;

    bool enabled = false;
    int minutes = kDefaultMinutes;
    bool operator==(const CAutoRefresh&) const = default;
};

// What the item carries; a value out of range reads as the default interval.
[[nodiscard]] CAutoRefresh GetAutoRefresh(const CItemBase& item);
// Stores the setting (the minutes brought into range). Storing the default of
// an item that never had one leaves the field 0.
void SetAutoRefresh(CItemBase& item, CAutoRefresh setting);
