#pragma once

#include "CIniSection.h"

// Section "Reminder": whether a reminder that comes due while the main window
// is out of sight is also sent to the desktop's notification service
// ("DesktopNotification", a switch: on unless it reads something other than
// "Yes", so a missing key counts as on).
class CIniReminder final : public CIniSection {
public:
    CIniReminder();

    // Also on while the section is switched off: its users keep the default.
    [[nodiscard]] bool IsDesktopNotificationOn();
    // Writes "Yes" or "No".
    int SetDesktopNotification(bool on);
};
