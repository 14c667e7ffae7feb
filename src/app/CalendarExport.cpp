#include "CalendarExport.h"

#include "CDataArray.h"
#include "CItemBase.h"
#include "CItemTodo.h"
#include "CPriorityTable.h"
#include "CTodoStatus.h"
#include "TextUtil.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <optional>

namespace {
constexpr std::size_t kFoldOctets = 75;

// The items from the top of the tree down to the item, the item last; none
// for an item in the trash or caught in a loop of parent positions.
std::optional<std::vector<const CItemBase*>> PathOf(const CDataArray& items, int index) {
    std::vector<const CItemBase*> path;
    const int count = items.GetCount();
    for (int current = index, steps = 0; current >= 0 && current < count; ++steps) {
        const CItemBase* item = items.GetItem(current);
        if (!item || item->GetType() == CItemBase::kTrash || steps > count)
            return std::nullopt;
        path.insert(path.begin(), item);
        const int parent = item->GetParentIndex();
        // A parent position naming the item itself makes a top-level item.
        current = parent == current ? -1 : parent;
    }
    return path;
}

std::string UtcStamp(CTime time) {
    const std::time_t seconds = static_cast<std::time_t>(time);
    std::tm fields{};
    if (!gmtime_r(&seconds, &fields))
        return "19700101T000000Z";
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &fields);
    return text;
}

// A TEXT value: backslash, semicolon, comma and line breaks escaped.
std::string EscapeText(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        switch (c) {
        case '\\':
        case ';':
        case ',':
            out += '\\';
            out += c;
            break;
        case '\r':
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n')
                ++i;
            out += "\\n";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            // Other control characters are not allowed in a TEXT value.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
                out += c;
            break;
        }
    }
    return out;
}

// One content line, folded so that no line exceeds 75 octets, never inside
// a UTF-8 sequence; every line ends with CRLF.
void AppendLine(std::string& out, const std::string& line) {
    std::size_t start = 0;
    std::size_t limit = kFoldOctets;
    while (line.size() - start > limit) {
        std::size_t cut = start + limit;
        while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        // Bytes that are no UTF-8 at all are cut anywhere rather than never.
        if (cut == start)
            cut = start + limit;
        out.append(line, start, cut - start);
        out += "\r\n ";
        start = cut;
        // The leading space of a continuation counts.
        limit = kFoldOctets - 1;
    }
    out.append(line, start, std::string::npos);
    out += "\r\n";
}

// Every TODO item's UID, counted before the trash is looked at, so that
// deleting an item changes no other item's UID.
std::map<const CItemBase*, std::string> UidsOf(const CDataArray& items) {
    std::map<const CItemBase*, std::string> uids;
    std::map<CTime, int> registeredSoFar;
    for (int i = 0; i < items.GetCount(); ++i) {
        const CItemBase* item = items.GetItem(i);
        if (!item || item->GetType() != CItemBase::kTodo)
            continue;
        const int rank = registeredSoFar[item->GetRegistered()]++;
        uids[item] = Format("%lld-%d@tolvar2", static_cast<long long>(item->GetRegistered()), rank);
    }
    return uids;
}
} // namespace

const char* CalendarStatusOf(int state) {
    switch (state) {
    case CTodoStatus::kWorking:
        return "IN-PROCESS";
    case CTodoStatus::kDone:
        return "COMPLETED";
    case CTodoStatus::kSuspended:
        return "CANCELLED";
    default:
        return "NEEDS-ACTION";
    }
}

// iCalendar counts 1 as the highest and 9 as the lowest; 0 is undefined.
int CalendarPriorityOf(int priority) {
    switch (priority) {
    case CPriorityTable::kUrgent:
        return 1;
    case CPriorityTable::kHigh:
        return 3;
    case CPriorityTable::kNormal:
        return 5;
    case CPriorityTable::kLow:
        return 7;
    default:
        return 0;
    }
}
std::string WriteICalendar(const CDataArray& items) {
    std::string out;
    AppendLine(out, "BEGIN:VCALENDAR");
    AppendLine(out, "VERSION:2.0");
    AppendLine(out, "PRODID:-//Tolvar2//Tolvar2//JA");
    AppendLine(out, "CALSCALE:GREGORIAN");
    const std::map<const CItemBase*, std::string> uids = UidsOf(items);
    for (int i = 0; i < items.GetCount(); ++i) {
        CItemBase* item = items.GetItem(i);
        if (!item || item->GetType() != CItemBase::kTodo)
            continue;
        const std::optional<std::vector<const CItemBase*>> path = PathOf(items, i);
        if (!path)
            continue;
        const auto& todo = static_cast<const CItemTodo&>(*item);
        AppendLine(out, "BEGIN:VTODO");
        AppendLine(out, "UID:" + uids.at(item));
        // A TODO below another TODO, also through folders, names the
        // nearest one, so that the tree of tasks survives a calendar that
        // has no folders.
        for (auto ancestor = path->rbegin() + 1; ancestor != path->rend(); ++ancestor) {
            if ((*ancestor)->GetType() != CItemBase::kTodo)
                continue;
            AppendLine(out, "RELATED-TO;RELTYPE=PARENT:" + uids.at(*ancestor));
            break;
        }
        const CTime revised = item->GetUpdated() != 0 ? item->GetUpdated() : item->GetRegistered();
        AppendLine(out, "DTSTAMP:" + UtcStamp(revised));
        AppendLine(out, "SUMMARY:" + EscapeText(item->GetName()));
        CTime start = 0;
        CTime end = 0;
        todo.GetSchedule(start, end);
        if (start > 0)
            AppendLine(out, "DTSTART:" + UtcStamp(start));
        // A due time before the start is not allowed; such a schedule keeps its start only.
        if (end > 0 && end >= start)
            AppendLine(out, "DUE:" + UtcStamp(end));
        AppendLine(out, Format("PERCENT-COMPLETE:%d", std::clamp(todo.GetProgress(), 0, 100)));
        AppendLine(out, std::string("STATUS:") + CalendarStatusOf(todo.GetTodoState()));
        AppendLine(out, Format("PRIORITY:%d", CalendarPriorityOf(todo.GetPriority())));
        const std::string memo = item->GetMemo();
        if (!memo.empty())
            AppendLine(out, "DESCRIPTION:" + EscapeText(memo));
        std::string categories;
        for (const CItemBase* ancestor : *path) {
            if (ancestor == item || ancestor->GetType() != CItemBase::kFolder)
                continue;
            if (!categories.empty())
                categories += ',';
            categories += EscapeText(ancestor->GetName());
        }
        if (!categories.empty())
            AppendLine(out, "CATEGORIES:" + categories);
        AppendLine(out, "END:VTODO");
    }
    AppendLine(out, "END:VCALENDAR");
    return out;
}

std::vector<COverdueItem> CollectOverdueItems(const CDataArray& items, CTime now) {
    std::vector<COverdueItem> overdue;
    for (int i = 0; i < items.GetCount(); ++i) {
        const CItemBase* item = items.GetItem(i);
        if (!item || item->GetType() != CItemBase::kTodo)
            continue;
        CTime due = 0;
        if (!static_cast<const CItemTodo*>(item)->GetDueTime(due) || now <= due)
            continue;
        const std::optional<std::vector<const CItemBase*>> path = PathOf(items, i);
        if (!path)
            continue;
        COverdueItem entry;
        entry.due = due;
        for (const CItemBase* step : *path)
            entry.path.emplace_back(step->GetName());
        overdue.push_back(std::move(entry));
    }
    return overdue;
}
