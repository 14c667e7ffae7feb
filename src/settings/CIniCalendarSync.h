#pragma once

#include "CIniSection.h"

#include <string>
#include <vector>

// Section "CalendarSync": the CalDAV calendar the TODO items are kept in step
// with. "Url" (the calendar collection's or the server's address), "User",
// "Folder" (the synced folder as its names from the top joined by " / ";
// empty: every TODO item outside the trash), "AutoSync" ("Yes" or "No") and
// "Interval" (minutes between automatic syncs). The password is never here:
// it lives in the desktop's secret store.
//
// Reads never write: a user who never sets up a sync finds no section in the
// file. Like every section, it reads and writes nothing while switched off.
class CIniCalendarSync final : public CIniSection {
public:
    static constexpr int kDefaultInterval = 30;
    static constexpr int kMinInterval = 1;
    static constexpr int kMaxInterval = 24 * 60;
    // What joins the folder names in "Folder" and on the settings page.
    static constexpr const char* kFolderSeparator = " / ";

    struct CValues {
        std::string url;
        std::string user;
        std::string folder;
        bool autoSync = false;
        int interval = kDefaultInterval;
        bool operator==(const CValues&) const = default;
    };

    CIniCalendarSync();

    // The stored values over the defaults; an interval out of range is
    // brought into it.
    [[nodiscard]] CValues Read() const;
    // False when the file could not be written.
    bool Write(const CValues& values);

    // "A / B / C" as {"A", "B", "C"}, blanks around each name dropped; empty
    // names are left out, so an empty text is the empty path.
    [[nodiscard]] static std::vector<std::string> SplitFolder(const std::string& folder);
};
