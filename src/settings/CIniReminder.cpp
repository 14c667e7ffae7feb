#include "CIniReminder.h"

namespace {
constexpr const char* kDesktopNotificationKey = "DesktopNotification";
constexpr const char* kOn = "Yes";
constexpr const char* kOff = "No";
} // namespace

CIniReminder::CIniReminder() : CIniSection("Reminder") {}

bool CIniReminder::IsDesktopNotificationOn() {
    // The default is not empty, so reading never writes: a setting nobody
    // changed stays out of the file.
    std::string value = kOn;
    GetString(kDesktopNotificationKey, value);
    return value == kOn;
}

int CIniReminder::SetDesktopNotification(bool on) {
    return SetString(kDesktopNotificationKey, on ? kOn : kOff);
}
