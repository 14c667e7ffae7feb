#pragma once

#include "TimeUtil.h"

#include <string>
#include <vector>

class CDataArray;
class CItemBase;

// TODO items out of the tree for calendars and scripts: every TODO as an
// iCalendar VTODO, and the list of those overdue. The trash and everything
// below it are left out. The tree is read from the items' parent positions.

// An iCalendar (RFC 5545) object, UTF-8 with CRLF line ends and lines folded
// at 75 octets, holding one VTODO per TODO item in list order. Each has a
// UID made from the item's registration time and its rank among the items
// registered in the same second, so it stays the same from one export to
// the next; DTSTAMP is the item's last update (its registration when it has
// none), so an unchanged document exports the same bytes. CATEGORIES lists
// the folders above the item, top first; a TODO below another TODO (also
// through folders) names the nearest one's UID in RELATED-TO;RELTYPE=PARENT.
[[nodiscard]] std::string WriteICalendar(const CDataArray& items);

// A TODO state as iCalendar's STATUS ("NEEDS-ACTION" for a task not started).
[[nodiscard]] const char* CalendarStatusOf(int state);
// A priority as iCalendar's PRIORITY: 1 the highest, 9 the lowest, 0 none.
[[nodiscard]] int CalendarPriorityOf(int priority);

struct COverdueItem {
    CTime due = 0;
    // The names from the top of the tree down to the item.
    std::vector<std::string> path;
};

// The TODO items overdue at `now`, in list order: those not started whose
// start has passed and those in progress whose end has passed.
[[nodiscard]] std::vector<COverdueItem> CollectOverdueItems(const CDataArray& items, CTime now);
