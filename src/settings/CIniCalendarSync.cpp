/*
 * Loads and stores the calendar sync settings as one set of values, and splits the folder text
 * into names. Read and Write both stop at the section's switch, then go to CProfileFile directly
 * instead of through the inherited reads and writes. That lets Write report a failure, which the
 * inherited calls swallow.
 */
#include "CIniCalendarSync.h"

#include "CProfileFile.h"

#include <algorithm>
#include <optional>

namespace {
constexpr const char* kSection = "CalendarSync";
constexpr const char* kOn = "Yes";
constexpr const char* kOff = "No";

std::string Trimmed(std::string text) {
    const auto blank = [](unsigned char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(static_cast<unsigned char>(text.back())))
        text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && blank(static_cast<unsigned char>(text[start])))
        ++start;
    return text.substr(start);
}
} // namespace

CIniCalendarSync::CIniCalendarSync() : CIniSection(kSection) {}

CIniCalendarSync::CValues CIniCalendarSync::Read() const {
    CValues values;
    if (!IsEnable())
        return values;
    // Straight from the file: the section's own reads would write the
    // defaults back.
    const CProfileFile file(GetFilePath());
    values.url = file.ReadValue(kSection, "Url").value_or("");
    values.user = file.ReadValue(kSection, "User").value_or("");
    values.folder = file.ReadValue(kSection, "Folder").value_or("");
    values.autoSync = file.ReadValue(kSection, "AutoSync").value_or(kOff) == kOn;
    const std::string interval = file.ReadValue(kSection, "Interval").value_or("");
    // std::stoi throws on empty or non-numeric text and on a number too large for int, and each
    // case ends in the default of 30. A number that parses is clamped: "0" becomes 1 and "5000"
    // becomes 1440.
    try {
        values.interval = std::clamp(std::stoi(interval), kMinInterval, kMaxInterval);
    } catch (const std::exception&) {
        values.interval = kDefaultInterval;
    }
    return values;
}

bool CIniCalendarSync::Write(const CValues& values) {
    // A switched-off section counts as success, so the caller sees no error although nothing was
    // stored.
    if (!IsEnable())
        return true;
    const CProfileFile file(GetFilePath());
    // The keys are written one at a time and the first failure skips the rest; keys already
    // written stay in the file.
    return file.WriteValue(kSection, "Url", values.url) &&
           file.WriteValue(kSection, "User", values.user) &&
           file.WriteValue(kSection, "Folder", values.folder) &&
           file.WriteValue(kSection, "AutoSync", values.autoSync ? kOn : kOff) &&
           file.WriteValue(kSection, "Interval", std::to_string(values.interval));
}

std::vector<std::string> CIniCalendarSync::SplitFolder(const std::string& folder) {
    std::vector<std::string> names;
    const std::string separator = kFolderSeparator;
    std::size_t start = 0;
    // "A / B" has size 5: the separator at 1 gives "A" and start 4, then the end gives "B" and
    // start 8, which ends the loop. A trailing separator leaves start equal to the size, where
    // substr is still valid and yields an empty name that is dropped.
    while (start <= folder.size()) {
        std::size_t end = folder.find(separator, start);
        if (end == std::string::npos)
            end = folder.size();
        std::string name = Trimmed(folder.substr(start, end - start));
        if (!name.empty())
            names.push_back(std::move(name));
        start = end + separator.size();
    }
    return names;
}
