#pragma once

#include <vector>

class CItemBase;

// Hears of each reminder the item view opens, to tell of it elsewhere too
// (the desktop's notifications). The program installs one on every item view.
class IReminderNotifier {
public:
    virtual ~IReminderNotifier() = default;
    // The reminder popup has opened on `items` (in its order, all in the
    // view's document at the time of the call).
    virtual void OnReminderOpened(const std::vector<CItemBase*>& items) = 0;
};
