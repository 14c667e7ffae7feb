#pragma once

#include "TimeUtil.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CDataArray;
class CItemBase;

// TODO items into the tree from an iCalendar file: every VTODO becomes a
// TODO item by the inverse of the export's mapping. Parsing is libical's;
// no file access here, the document reads the bytes.

// One VTODO as the import keeps it.
struct CCalendarTask {
    std::string uid;
    std::string parentUid; // RELATED-TO;RELTYPE=PARENT; empty when none
    std::string name;      // SUMMARY; empty when the VTODO has none
    std::string memo;      // DESCRIPTION with CR LF line breaks
    CTime start = 0;       // DTSTART; 0 when absent
    CTime end = 0;         // DUE; 0 when absent
    int state = 0;         // TODO state of STATUS
    int priority = 4;      // of PRIORITY; undefined when absent or 0
    int percent = 0;       // PERCENT-COMPLETE, 0 to 100
    std::vector<std::string> categories; // folder path, top first
};

// A SUMMARY as a name: one line (line breaks and tabs become spaces, other
// control characters, which no TEXT value may hold, are dropped, as the
// export drops them), no space at either end, and valid UTF-8.
[[nodiscard]] std::string CalendarName(std::string_view summary);
// A DESCRIPTION as a memo: CR LF line breaks, as the program keeps memos.
[[nodiscard]] std::string CalendarMemo(std::string_view description);

// Why a file was refused.
struct CCalendarError {
    enum class Cause { notICalendar, broken, unstorableTime };
    Cause cause = Cause::notICalendar;
    std::string task; // the SUMMARY of the VTODO at fault, for unstorableTime
};

// Reads the VTODOs of an iCalendar object in file order. DATE values are
// local midnight, DATE-TIME values in UTC or in a time zone libical knows
// (the file's VTIMEZONE or its own) are converted, floating ones and those
// of an unknown zone are local time. Properties and components not used are
// ignored; so is a property whose value libical cannot parse (it removes
// it), which leaves a garbled DTSTART as no start. A file that is not
// iCalendar, whose components do not end, or holding a time beyond what a
// document can keep is refused: nullopt, and `error` says why.
[[nodiscard]] std::optional<std::vector<CCalendarTask>> ReadICalendar(std::string_view bytes,
                                                                      CCalendarError& error);

// Adds the tasks as new TODO items owned by `items`, in one block after the
// last top-level item before `trash` (may be null). A task whose parent UID
// names another task of the list goes below that TODO (a loop of parents is
// cut where it closes); the others go into the folder path of their
// categories from the top level, reusing the folders of those names that
// exist and making the missing ones. A child whose categories extend its
// parent's gets the extra folders below the parent. Returns, per task added
// in block order, the names from the top of the tree down to it.
std::vector<std::vector<std::string>> InsertCalendarTasks(CDataArray& items, const CItemBase* trash,
                                                          const std::vector<CCalendarTask>& tasks);
