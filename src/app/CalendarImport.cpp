#include "CalendarImport.h"

#include "CDataArray.h"
#include "CItemBase.h"
#include "CItemFactory.h"
#include "CItemTodo.h"
#include "CPriorityTable.h"
#include "CTodoStatus.h"
#include "Cp932.h"
#include "ImportPosition.h"

#include <libical/ical.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <new>
#include <memory>
#include <utility>

namespace {
// Frees a component libical has handed over, together with everything inside it; pointers to its
// VTODOs and properties are borrowed and end with it.
struct CComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using CComponentPtr = std::unique_ptr<icalcomponent, CComponentFree>;

struct CParserFree {
    void operator()(icalparser* parser) const { icalparser_free(parser); }
};

// Hands libical the text a line at a time, as fgets would from a file.
struct CLineSource {
    // The text not yet handed out. It is a view, so the bytes must outlive the parsing loop.
    std::string_view rest;

    // The callback signature is libical's; `data` is the pointer given to icalparser_set_gen_data.
    // Null means the end of the text, as with fgets.
    static char* Next(char* buffer, std::size_t size, void* data) {
        auto& source = *static_cast<CLineSource*>(data);
        if (source.rest.empty() || size < 2)
            return nullptr;
        const std::size_t lineEnd = source.rest.find('\n');
        std::size_t length = lineEnd == std::string_view::npos ? source.rest.size() : lineEnd + 1;
        // One byte is kept for the terminator. A longer line is handed out in pieces: with a size
        // of 80, 100 bytes come as 79 and then 21.
        length = std::min(length, size - 1);
        std::copy_n(source.rest.data(), length, buffer);
        buffer[length] = '\0';
        source.rest.remove_prefix(length);
        return buffer;
    }
};

// The top-level components of the text, each whole; `unended` tells that
// a component was still open when the text ran out (libical drops it),
// which libical's parser state shows as components begun and not ended.
std::vector<CComponentPtr> ParseComponents(std::string_view text, bool& unended) {
    std::unique_ptr<icalparser, CParserFree> parser(icalparser_new());
    if (!parser)
        throw std::bad_alloc();
    CLineSource source{text};
    icalparser_set_gen_data(parser.get(), &source);
    std::vector<CComponentPtr> components;
    // Components begun and not yet ended. BEGIN:VCALENDAR, BEGIN:VTODO, END:VTODO give 1, 2, 1,
    // and the calendar's own END sets 0; text that stops before that END leaves 1, which is
    // reported as unended.
    int depth = 0;
    for (;;) {
        char* line = icalparser_get_line(parser.get(), &CLineSource::Next);
        if (!line)
            break;
        icalcomponent* component = icalparser_add_line(parser.get(), line);
        // The line is a buffer allocated by libical for the caller, so it is freed on every round,
        // whether or not it completed a component.
        icalmemory_free_buffer(line);
        const icalparser_state state = icalparser_get_state(parser.get());
        if (state == ICALPARSER_BEGIN_COMP)
            ++depth;
        if (state == ICALPARSER_END_COMP && depth > 0)
            --depth;
        // A top-level component ends with its own state rather than END_COMP.
        if (component) {
            components.emplace_back(component);
            depth = 0;
        }
    }
    unended = depth > 0;
    return components;
}

// Floating times and dates are wall-clock times where the program runs.
std::optional<CTime> LocalSeconds(const icaltimetype& time) {
    std::tm fields{};
    // std::tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2. For a
    // DATE the hour, minute and second stay zero, which gives local midnight.
    fields.tm_year = time.year - 1900;
    fields.tm_mon = time.month - 1;
    fields.tm_mday = time.day;
    if (!time.is_date) {
        fields.tm_hour = time.hour;
        fields.tm_min = time.minute;
        fields.tm_sec = time.second;
    }
    // A negative value makes mktime work out whether daylight saving applies on that day; zero
    // would claim that it does not.
    fields.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&fields);
    // mktime reports failure as -1, which is also the last second before 1970 in UTC. That result
    // is accepted only when the year field says 1969.
    if (seconds == static_cast<std::time_t>(-1) && fields.tm_year != 69)
        return std::nullopt;
    return static_cast<CTime>(seconds);
}

// nullopt for a time that cannot be read or that a file cannot keep.
std::optional<CTime> SecondsOf(const icaltimetype& time) {
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
        return std::nullopt;
    std::optional<CTime> seconds;
    // UTC and known zones carry a zone pointer. A time without one is read as local, as is a DATE,
    // which names a day rather than an instant.
    if (time.is_date || !time.zone)
        seconds = LocalSeconds(time);
    else
        seconds = static_cast<CTime>(icaltime_as_timet_with_zone(time, time.zone));
    if (!seconds || !IsStorableTime(*seconds))
        return std::nullopt;
    return seconds;
}

// The inverse of CalendarStatusOf. A missing STATUS and NEEDS-ACTION both give 0, which is also
// the default of CCalendarTask::state.
int StateOf(icalproperty_status status) {
    switch (status) {
    case ICAL_STATUS_INPROCESS:
        return CTodoStatus::kWorking;
    case ICAL_STATUS_COMPLETED:
        return CTodoStatus::kDone;
    case ICAL_STATUS_CANCELLED:
        return CTodoStatus::kSuspended;
    default:
        return 0;
    }
}

// The export writes 1, 3, 5 and 7; other values fall into the band of
// RFC 5545's high (1-4), medium (5) and low (6-9), the top of high urgent.
int PriorityOf(int priority) {
    // Values outside 1 to 9 are not pulled into range: 12 becomes undefined, not low.
    if (priority <= 0 || priority > 9)
        return CPriorityTable::kUndefined;
    if (priority <= 2)
        return CPriorityTable::kUrgent;
    if (priority <= 4)
        return CPriorityTable::kHigh;
    if (priority == 5)
        return CPriorityTable::kNormal;
    return CPriorityTable::kLow;
}

// The cast matters where char is signed: bytes of a multi-byte UTF-8 sequence would be negative
// there and be dropped as control characters.
bool IsControl(char c) {
    return static_cast<unsigned char>(c) < 0x20;
}

// libical returns null for a property that is missing, and a string_view must not be built from
// null.
std::string NameOf(const char* summary) {
    return CalendarName(summary ? summary : "");
}

std::string MemoOf(const char* description) {
    return CalendarMemo(description ? description : "");
}
} // namespace

// Working byte by byte is possible because, once the text is valid UTF-8, no byte below 0x20
// occurs inside a multi-byte sequence. The CR of a CR LF pair is skipped so that the pair gives
// one space: "a\r\nb" becomes "a b".
std::string CalendarName(std::string_view summary) {
    const std::string name = ValidUtf8(summary);
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '\r' && i + 1 < name.size() && name[i + 1] == '\n')
            continue;
        if (c == '\r' || c == '\n' || c == '\t')
            out += ' ';
        else if (!IsControl(c))
            out += c;
    }
    // A value starts and ends where its text does: read again, a space left
    // at either end by a line break or a control character would be gone.
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    // With trailing spaces gone, only an empty string has no other character left; its size is 0,
    // so nothing is erased.
    out.erase(0, out.find_first_not_of(' ') == std::string::npos ? out.size()
                                                                  : out.find_first_not_of(' '));
    return out;
}

std::string CalendarMemo(std::string_view description) {
    const std::string text = ValidUtf8(description);
    std::string memo;
    for (const char* c = text.c_str(); *c; ++c) {
        // A CR is added only where the kept text does not already end with one: "a\nb" becomes
        // "a\r\nb", while "a\r\nb" stays as it is. A CR on its own is kept alone.
        if (*c == '\n' && (memo.empty() || memo.back() != '\r'))
            memo += '\r';
        if (*c == '\r' || *c == '\n' || *c == '\t' || !IsControl(*c))
            memo += *c;
    }
    return memo;
}

namespace {

// Returns the first non-empty parent UID, or an empty string. The component itself holds the
// position of this walk, so walks over the properties of one VTODO must follow one another and not
// be nested.
std::string ParentUidOf(icalcomponent* todo) {
    for (icalproperty* property = icalcomponent_get_first_property(todo, ICAL_RELATEDTO_PROPERTY);
         property; property = icalcomponent_get_next_property(todo, ICAL_RELATEDTO_PROPERTY)) {
        icalparameter* type = icalproperty_get_first_parameter(property, ICAL_RELTYPE_PARAMETER);
        // Without RELTYPE the relation is PARENT.
        if (type && icalparameter_get_reltype(type) != ICAL_RELTYPE_PARENT)
            continue;
        if (const char* uid = icalproperty_get_relatedto(property); uid && *uid)
            return uid;
    }
    return {};
}

// An absent property is a success that leaves `out` alone, so the task keeps its 0. The presence
// check has to come first: the getters give a null time for a missing property, which SecondsOf
// would turn into a refusal.
bool ReadTime(icalcomponent* todo, icalproperty_kind kind, CTime& out) {
    if (!icalcomponent_get_first_property(todo, kind))
        return true;
    const icaltimetype time =
        kind == ICAL_DTSTART_PROPERTY ? icalcomponent_get_dtstart(todo) : icalcomponent_get_due(todo);
    const std::optional<CTime> seconds = SecondsOf(time);
    if (!seconds)
        return false;
    out = *seconds;
    return true;
}

// Fails only for a time that cannot be kept. Other properties that are absent leave an empty text
// or the default of CCalendarTask.
std::optional<CCalendarTask> ReadTask(icalcomponent* todo) {
    CCalendarTask task;
    // libical passes on whatever bytes the file holds; inside, texts are UTF-8.
    if (const char* uid = icalcomponent_get_uid(todo))
        task.uid = uid;
    task.parentUid = ParentUidOf(todo);
    task.name = NameOf(icalcomponent_get_summary(todo));
    task.memo = MemoOf(icalcomponent_get_description(todo));
    if (!ReadTime(todo, ICAL_DTSTART_PROPERTY, task.start) ||
        !ReadTime(todo, ICAL_DUE_PROPERTY, task.end))
        return std::nullopt;
    task.state = StateOf(icalcomponent_get_status(todo));
    if (icalproperty* priority = icalcomponent_get_first_property(todo, ICAL_PRIORITY_PROPERTY))
        task.priority = PriorityOf(icalproperty_get_priority(priority));
    if (icalproperty* percent = icalcomponent_get_first_property(todo, ICAL_PERCENTCOMPLETE_PROPERTY))
        task.percent = std::clamp(icalproperty_get_percentcomplete(percent), 0, 100);
    // Each property adds one folder level, in file order. A name that is empty after cleaning adds
    // none, so no nameless folder is made later.
    for (icalproperty* property = icalcomponent_get_first_property(todo, ICAL_CATEGORIES_PROPERTY);
         property; property = icalcomponent_get_next_property(todo, ICAL_CATEGORIES_PROPERTY)) {
        const std::string category = NameOf(icalproperty_get_categories(property));
        if (!category.empty())
            task.categories.push_back(category);
    }
    return task;
}

// Stops at the first VTODO that cannot be kept and names it in `error`. Tasks read before it stay
// in `tasks`, and the caller discards them.
bool ReadCalendar(icalcomponent* calendar, std::vector<CCalendarTask>& tasks,
                  CCalendarError& error) {
    for (icalcomponent* todo = icalcomponent_get_first_component(calendar, ICAL_VTODO_COMPONENT);
         todo; todo = icalcomponent_get_next_component(calendar, ICAL_VTODO_COMPONENT)) {
        std::optional<CCalendarTask> task = ReadTask(todo);
        if (!task) {
            error = {CCalendarError::Cause::unstorableTime,
                     NameOf(icalcomponent_get_summary(todo))};
            return false;
        }
        tasks.push_back(std::move(*task));
    }
    return true;
}
} // namespace

std::optional<std::vector<CCalendarTask>> ReadICalendar(std::string_view bytes,
                                                        CCalendarError& error) {
    // A bad value leaves its property out; it must never end the program.
    icalerror_set_errors_are_fatal(0);
    // libical's lines are C strings, which would silently end at a NUL; a
    // file holding one is no calendar.
    if (bytes.find('\0') != std::string_view::npos) {
        error = {CCalendarError::Cause::notICalendar, {}};
        return std::nullopt;
    }
    bool unended = false;
    const std::vector<CComponentPtr> components = ParseComponents(bytes, unended);
    // Borrowed pointers, valid only as long as `components` owns the parsed trees.
    std::vector<icalcomponent*> calendars;
    for (const CComponentPtr& component : components) {
        if (icalcomponent_isa(component.get()) == ICAL_VCALENDAR_COMPONENT)
            calendars.push_back(component.get());
    }
    // This comes before the test for no calendar: libical drops a VCALENDAR that was cut short, so
    // the list would be empty and the cause reported as notICalendar instead of broken.
    if (unended) {
        error = {CCalendarError::Cause::broken, {}};
        return std::nullopt;
    }
    if (calendars.empty()) {
        error = {CCalendarError::Cause::notICalendar, {}};
        return std::nullopt;
    }
    // Several VCALENDARs share one list, so a task may name a parent from another of them. A
    // calendar without any VTODO gives an empty list, not an error.
    std::vector<CCalendarTask> tasks;
    for (icalcomponent* calendar : calendars) {
        if (!ReadCalendar(calendar, tasks, error))
            return std::nullopt;
    }
    return tasks;
}

namespace {
// Where a new item goes: below an item already held (an index of `items`),
// below one of the block (an offset into it), or at the top level.
struct CPlace {
    enum class Kind { top, held, block };
    Kind kind = Kind::top;
    int index = -1;
    // Makes CPlace usable in the key of m_folders. The kind is compared too, because held index 3
    // and block offset 3 are different places.
    bool operator<(const CPlace& other) const {
        return std::pair(kind, index) < std::pair(other.kind, other.index);
    }
};

// Good for one Run, which moves the finished block away. It keeps references to the items and
// tasks, so both must outlive it.
class CTaskPlacer {
public:
    CTaskPlacer(CDataArray& items, const CItemBase* trash, const std::vector<CCalendarTask>& tasks)
        : m_items(items), m_trash(trash), m_tasks(tasks), m_position(InsertionPosition(items, trash)) {}

    // Starts only from tasks without a parent; PlaceTask reaches the others through m_children. As
    // the links hold no loop, every task is placed exactly once.
    std::vector<std::vector<std::string>> Run() {
        LinkParents();
        for (std::size_t i = 0; i < m_tasks.size(); ++i) {
            if (m_parent[i] < 0)
                PlaceTask(i, FolderPath({}, m_tasks[i].categories));
        }
        std::vector<int> todoOffsets;
        for (int offset = 0; offset < static_cast<int>(m_block.size()); ++offset) {
            if (m_block[static_cast<std::size_t>(offset)]->GetType() == CItemBase::kTodo)
                todoOffsets.push_back(offset);
        }
        m_items.InsertItems(m_position, std::move(m_block));
        std::vector<std::vector<std::string>> paths;
        for (int offset : todoOffsets)
            paths.push_back(NamesDownTo(m_position + offset));
        return paths;
    }

private:
    // The parent of each task by UID, first VTODO of a UID winning; a
    // parent that would close a loop is dropped.
    void LinkParents() {
        std::map<std::string, int> byUid;
        for (std::size_t i = 0; i < m_tasks.size(); ++i) {
            if (!m_tasks[i].uid.empty())
                byUid.emplace(m_tasks[i].uid, static_cast<int>(i));
        }
        m_parent.assign(m_tasks.size(), -1);
        m_children.assign(m_tasks.size(), {});
        // Links are tested against those already made. If tasks 0 and 1 name each other, 0 gets
        // parent 1; for 1 the walk up from 0 then meets 1, so that link is dropped and 1 starts
        // from the top level.
        for (std::size_t i = 0; i < m_tasks.size(); ++i) {
            const auto found = m_tasks[i].parentUid.empty() ? byUid.end()
                                                            : byUid.find(m_tasks[i].parentUid);
            if (found == byUid.end() || IsAncestorOrSelf(static_cast<int>(i), found->second))
                continue;
            m_parent[i] = found->second;
        }
        for (std::size_t i = 0; i < m_tasks.size(); ++i) {
            if (m_parent[i] >= 0)
                m_children[static_cast<std::size_t>(m_parent[i])].push_back(static_cast<int>(i));
        }
    }

    // Tells whether `candidate` is `task` or lies below it, by walking up the links made so far.
    // The walk ends because no accepted link closes a loop.
    bool IsAncestorOrSelf(int task, int candidate) const {
        for (int current = candidate; current >= 0; current = m_parent[static_cast<std::size_t>(current)]) {
            if (current == task)
                return true;
        }
        return false;
    }

    // Items are made in the order of the tree so that every parent comes
    // before its children in the block.
    void PlaceTask(std::size_t task, CPlace place) {
        const CCalendarTask& source = m_tasks[task];
        auto todo = NewItemOfType(CItemBase::kTodo);
        todo->SetName(source.name);
        auto& item = static_cast<CItemTodo&>(*todo);
        item.SetSchedule(source.start, source.end);
        item.SetPriority(source.priority);
        item.SetMemo(source.memo);
        // The state first: entering "done" fills the work, which the
        // progress of the file then overrides.
        item.SetState(source.state);
        // Without a percentage the work is set to 0 of 0, also for a done task, replacing what
        // SetState filled in.
        if (source.percent > 0)
            item.SetWork(source.percent, 100);
        else
            item.SetWork(0, 0);
        const CPlace self = Add(std::move(todo), place);
        for (int child : m_children[task]) {
            const std::vector<std::string>& mine = source.categories;
            const std::vector<std::string>& theirs = m_tasks[static_cast<std::size_t>(child)].categories;
            std::vector<std::string> extra;
            if (theirs.size() > mine.size() && std::equal(mine.begin(), mine.end(), theirs.begin()))
                extra.assign(theirs.begin() + static_cast<std::ptrdiff_t>(mine.size()), theirs.end());
            PlaceTask(static_cast<std::size_t>(child), FolderPath(self, extra));
        }
    }

    // Sets the position the parent will have after the insertion: with m_position 10, block offset
    // 2 becomes 12. A held parent keeps its index because HeldFolder looks only before m_position.
    // The returned offset stays valid while the block grows.
    CPlace Add(std::unique_ptr<CItemBase> item, CPlace place) {
        if (place.kind == CPlace::Kind::held)
            item->SetParentIndex(place.index);
        if (place.kind == CPlace::Kind::block)
            item->SetParentIndex(m_position + place.index);
        item->OnCreated();
        m_block.push_back(std::move(item));
        return {CPlace::Kind::block, static_cast<int>(m_block.size()) - 1};
    }

    CPlace FolderPath(CPlace place, const std::vector<std::string>& names) {
        for (const std::string& name : names)
            place = Folder(place, name);
        return place;
    }

    // The folder of that name right below `place`: one held or made
    // before, else a new one.
    CPlace Folder(CPlace place, const std::string& name) {
        // The place is part of the key, so equal names below different parents stay separate.
        // Folders just made are found only here, as HeldFolder does not look into the block;
        // without this, two tasks of one category would each get their own folder.
        const auto key = std::pair(place, name);
        if (const auto made = m_folders.find(key); made != m_folders.end())
            return made->second;
        CPlace found;
        if (std::optional<int> held = HeldFolder(place, name)) {
            found = {CPlace::Kind::held, *held};
        } else {
            auto folder = NewItemOfType(CItemBase::kFolder);
            folder->SetName(name);
            found = Add(std::move(folder), place);
        }
        m_folders.emplace(key, found);
        return found;
    }

    std::optional<int> HeldFolder(CPlace place, const std::string& name) const {
        // An item still in the block is new, so nothing already held can be below it.
        if (place.kind == CPlace::Kind::block)
            return std::nullopt;
        // The first match wins when several folders share a name and parent.
        for (int i = 0; i < m_position; ++i) {
            const CItemBase* item = m_items.GetItem(i);
            if (!item || item == m_trash || item->GetType() != CItemBase::kFolder ||
                item->GetName() != name)
                continue;
            const int parent = item->GetParentIndex();
            // As in the export, a negative parent position or the item's own position marks a
            // top-level item.
            const bool top = parent < 0 || parent == i;
            if (place.kind == CPlace::Kind::top ? top : parent == place.index)
                return i;
        }
        return std::nullopt;
    }

    // Walks up from the item and puts each name in front, so the item's own name ends up last. The
    // step limit ends the walk if parent positions form a loop.
    std::vector<std::string> NamesDownTo(int index) const {
        std::vector<std::string> names;
        const int count = m_items.GetCount();
        for (int current = index, steps = 0; current >= 0 && current < count && steps <= count;
             ++steps) {
            const CItemBase* item = m_items.GetItem(current);
            if (!item)
                break;
            names.insert(names.begin(), std::string(item->GetName()));
            const int parent = item->GetParentIndex();
            current = parent == current ? -1 : parent;
        }
        return names;
    }

    CDataArray& m_items;
    const CItemBase* m_trash;
    const std::vector<CCalendarTask>& m_tasks;
    // Where the first item of the block will land. It is const because parent positions and the
    // returned paths are computed from it.
    const int m_position;
    // Index of each task's parent in m_tasks, or -1; m_children is the same relation downwards, in
    // list order.
    std::vector<int> m_parent;
    std::vector<std::vector<int>> m_children;
    // Owns the new items until Run moves them into m_items; a parent made here stands before its
    // children.
    std::vector<std::unique_ptr<CItemBase>> m_block;
    std::map<std::pair<CPlace, std::string>, CPlace> m_folders;
};
} // namespace

std::vector<std::vector<std::string>> InsertCalendarTasks(CDataArray& items, const CItemBase* trash,
                                                          const std::vector<CCalendarTask>& tasks) {
    return CTaskPlacer(items, trash, tasks).Run();
}
