#include "CalendarSync.h"

#include "CDataArray.h"
#include "CItemBase.h"
#include "CItemFactory.h"
#include "CItemTodo.h"
#include "CPriorityTable.h"
#include "CTodoStatus.h"
#include "CalDavClient.h"
#include "CalendarExport.h"
#include "CalendarImport.h"
#include "CIniCalendarSync.h"
#include "FileBytes.h"
#include "ImportPosition.h"

#include <libical/ical.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace {
using CTask = CCalendarTask;

// The fields a sync keeps in step, each merged on its own.
enum Field { kName, kMemo, kStart, kEnd, kState, kPriority, kPercent, kCategories, kParent, kFields };

// Calls `visit` with the member of the field.
template <class Visit>
decltype(auto) WithField(int field, Visit&& visit) {
    // The members differ in type, so the switch hands each one to a generic callable instead of
    // returning it. With decltype(auto) every branch must yield the same return type, which
    // FieldEqual (bool) and CopyField (void) both do. The default branch is the one that serves
    // kParent.
    switch (field) {
    case kName:
        return visit(&CTask::name);
    case kMemo:
        return visit(&CTask::memo);
    case kStart:
        return visit(&CTask::start);
    case kEnd:
        return visit(&CTask::end);
    case kState:
        return visit(&CTask::state);
    case kPriority:
        return visit(&CTask::priority);
    case kPercent:
        return visit(&CTask::percent);
    case kCategories:
        return visit(&CTask::categories);
    default:
        return visit(&CTask::parentUid);
    }
}

// The lambda takes `auto` because `member` is a pointer to a string, a time, an int or a vector of
// strings depending on the field; the comparison is then that type's own.
bool FieldEqual(const CTask& a, const CTask& b, int field) {
    return WithField(field, [&](auto member) { return a.*member == b.*member; });
}

void CopyField(CTask& to, const CTask& from, int field) {
    WithField(field, [&](auto member) { to.*member = from.*member; });
}

// The UID is not one of the fields, so two tasks known by different UIDs can still be equal here.
// The parent's UID is one, so moving a task below another task counts as a change.
bool SameFields(const CTask& a, const CTask& b) {
    for (int field = 0; field < kFields; ++field) {
        if (!FieldEqual(a, b, field))
            return false;
    }
    return true;
}

// Two new tasks, one on each side, that are the same task: what a sync cut
// off after its writes and before its record leaves behind. The parent is
// left out, since a new parent's UID was not known to the side that lost
// the record.
bool SameContent(const CTask& a, const CTask& b) {
    // Stopping at kParent leaves out the parent only because kParent is the last field of the
    // enum; a field added after it would be skipped here without notice.
    for (int field = 0; field < kParent; ++field) {
        if (!FieldEqual(a, b, field))
            return false;
    }
    return true;
}

// A due time before the start is not kept (the export leaves it out), so
// the local side compares as the calendar would read it back.
void NormaliseSchedule(CTask& task) {
    // With start 2000 and end 1000 the end becomes 0, which stands for no due time; an end equal
    // to the start is kept. A negative start counts as none and becomes 0.
    if (task.end > 0 && task.end < task.start)
        task.end = 0;
    if (task.start < 0)
        task.start = 0;
}

// These keys are the layout of the record on disk. TaskOfJson asks for each of them by name, so a
// key added or renamed on one side alone makes existing records unreadable.
nlohmann::json TaskJson(const CTask& task) {
    return {{"uid", task.uid},         {"parent", task.parentUid}, {"name", task.name},
            {"memo", task.memo},       {"start", task.start},      {"end", task.end},
            {"state", task.state},     {"priority", task.priority}, {"percent", task.percent},
            {"categories", task.categories}};
}

// `at` and `get` throw for a missing key or a value of the wrong type. Nothing is caught here:
// CSyncState::Load catches it and rejects the whole record rather than keep a task that is half
// filled.
CTask TaskOfJson(const nlohmann::json& json) {
    CTask task;
    task.uid = json.at("uid").get<std::string>();
    task.parentUid = json.at("parent").get<std::string>();
    task.name = json.at("name").get<std::string>();
    task.memo = json.at("memo").get<std::string>();
    task.start = json.at("start").get<CTime>();
    task.end = json.at("end").get<CTime>();
    task.state = json.at("state").get<int>();
    task.priority = json.at("priority").get<int>();
    task.percent = json.at("percent").get<int>();
    task.categories = json.at("categories").get<std::vector<std::string>>();
    return task;
}

// One object of the calendar as the last sync left it.
struct CEntry {
    // The number the matching item carries in Reserved2. It joins the entry to the item across
    // sessions, when indexes and addresses no longer mean anything.
    int number = 0;
    std::string href;
    // Empty while no object on the server is known for this entry. A write then goes out as a
    // create, since there is no tag to make an update conditional on.
    std::string etag;
    // Kept apart from base.uid: an object that came without a UID gets one made for it here, while
    // its base still shows the empty one that was read.
    std::string uid;
    CTask base;       // the fields both sides had then
    std::string data; // the object's text, so that an update keeps what we do not use
};

// Builds a random UUID of version 4 from four 32-bit words. The text is 36 characters long, so the
// buffer of 40 has room for it and the closing zero.
std::string NewUid() {
    std::random_device device;
    std::array<unsigned, 4> words{};
    for (unsigned& word : words)
        word = device();
    char text[40];
    // The literal 4 marks the version. The fourth group is 0x8000 with 14 random bits, so it runs
    // from 8000 to bfff as the variant requires; the upper half of words[2] goes into the last
    // group, so no bits are used twice.
    std::snprintf(text, sizeof text, "%08x-%04x-4%03x-%04x-%04x%08x", words[0], words[1] >> 16,
                  words[1] & 0xfff, 0x8000 | (words[2] & 0x3fff), words[2] >> 16, words[3]);
    return text;
}

struct CComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using CComponentPtr = std::unique_ptr<icalcomponent, CComponentFree>;

// Asks for the first property anew on each turn, because removing the one just found would leave a
// running walk without its place. Removal only detaches a property, so it has to be freed as well.
void RemoveAll(icalcomponent* todo, icalproperty_kind kind) {
    while (icalproperty* property = icalcomponent_get_first_property(todo, kind)) {
        icalcomponent_remove_property(todo, property);
        icalproperty_free(property);
    }
}

// The 0 asks for a date with a time rather than a bare date, and the UTC zone makes libical write
// the value with a trailing Z, so no time zone definition has to go along with it.
icaltimetype UtcTime(CTime time) {
    return icaltime_from_timet_with_zone(static_cast<time_t>(time), 0,
                                         icaltimezone_get_utc_timezone());
}

// A character of the private use area, which no name a user typed holds.
constexpr const char* kCommaStandIn = "\xEE\x80\x80";

// iCalendar's TEXT values break lines with a bare line feed.
std::string LineFeeds(const std::string& memo) {
    std::string out;
    for (std::size_t i = 0; i < memo.size(); ++i) {
        // The carriage return of a pair is dropped and its line feed copied on the next turn; a
        // lone carriage return becomes a line feed. Thus "a\r\nb" and "a\rb" both come out as
        // "a\nb".
        if (memo[i] == '\r' && i + 1 < memo.size() && memo[i + 1] == '\n')
            continue;
        out += memo[i] == '\r' ? '\n' : memo[i];
    }
    return out;
}

} // namespace

// Starts from the object's last known text and replaces just the properties whose fields differ
// from what that text holds, so that whatever else another program put there survives. Without a
// usable text, whether empty, not a calendar or lacking a VTODO, it builds a new object with every
// field written. The result has CR LF line ends, ready to be sent.
std::string ComposeTaskObject(const std::string& base, const CCalendarTask& fields,
                              const std::string& uid) {
    using CTask = CCalendarTask;
    // libical can be set to abort the process on an error. Here bad input must come back as a null
    // or partial result instead. The setting holds for the whole process, not just for this call.
    icalerror_set_errors_are_fatal(0);
    CComponentPtr calendar;
    icalcomponent* todo = nullptr;
    std::optional<CTask> held;
    // The parser takes a C string, so a zero byte inside the text would cut it short without
    // notice. Such a text is treated as no base at all.
    if (!base.empty() && base.find('\0') == std::string::npos) {
        calendar.reset(icalparser_parse_string(base.c_str()));
        if (calendar && icalcomponent_isa(calendar.get()) == ICAL_VCALENDAR_COMPONENT)
            todo = icalcomponent_get_first_component(calendar.get(), ICAL_VTODO_COMPONENT);
        if (todo) {
            // libical notes what it could not read as properties of its own,
            // which are nobody's to send on.
            icalcomponent_strip_errors(calendar.get());
            // One object holds one task (with the overrides of its
            // recurrences, under the same UID): a stray other task goes.
            const char* first = icalcomponent_get_uid(todo);
            const std::string firstUid = first ? first : "";
            std::vector<icalcomponent*> strays;
            for (icalcomponent* other = icalcomponent_get_next_component(calendar.get(), ICAL_VTODO_COMPONENT);
                 other; other = icalcomponent_get_next_component(calendar.get(), ICAL_VTODO_COMPONENT)) {
                const char* uid = icalcomponent_get_uid(other);
                if (firstUid != (uid ? uid : ""))
                    strays.push_back(other);
            }
            for (icalcomponent* stray : strays) {
                icalcomponent_remove_component(calendar.get(), stray);
                icalcomponent_free(stray);
            }
            // What the object holds as libical took it in, which is what
            // the fields written below change.
            char* text = icalcomponent_as_ical_string_r(calendar.get());
            held = ReadCalendarObjectTask(text ? text : "");
            // The call with the _r ending hands its buffer over to the caller, so it is freed here
            // once ReadCalendarObjectTask has read it.
            icalmemory_free_buffer(text);
        }
    }
    const std::time_t now = std::time(nullptr);
    if (!todo) {
        calendar.reset(icalcomponent_new_vcalendar());
        icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
        icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Tolvar2//Tolvar2//JA"));
        todo = icalcomponent_new_vtodo();
        icalcomponent_add_component(calendar.get(), todo);
        // CREATED is set on a new object only; one built from an existing text keeps the creation
        // time it came with, if any.
        icalcomponent_add_property(todo, icalproperty_new_created(UtcTime(now)));
        held.reset();
    } else if (icalproperty* sequence = icalcomponent_get_first_property(todo, ICAL_SEQUENCE_PROPERTY)) {
        // SEQUENCE counts the revisions of an object. It is raised where the object has one, but
        // not added where it has none.
        icalproperty_set_sequence(sequence, icalproperty_get_sequence(sequence) + 1);
    }
    // With nothing read from the base every field counts as different and is written. Otherwise an
    // untouched field keeps its property as it stands: a DTSTART given in a local time zone stays
    // so while the start is unchanged, instead of being rewritten in UTC.
    const auto differs = [&](int field) { return !held || !FieldEqual(*held, fields, field); };
    // The UIDs differ when the text belongs to another object, as for a conflict copy made from
    // the server's version, or when the object had none and one was made for it.
    if (!held || held->uid != uid) {
        RemoveAll(todo, ICAL_UID_PROPERTY);
        icalcomponent_add_property(todo, icalproperty_new_uid(uid.c_str()));
    }
    // Both stamps are renewed on every call, so composing twice from the same input can give two
    // different texts. Compare fields, not texts, to see whether a task has changed.
    RemoveAll(todo, ICAL_DTSTAMP_PROPERTY);
    icalcomponent_add_property(todo, icalproperty_new_dtstamp(UtcTime(now)));
    RemoveAll(todo, ICAL_LASTMODIFIED_PROPERTY);
    icalcomponent_add_property(todo, icalproperty_new_lastmodified(UtcTime(now)));
    if (differs(kName)) {
        RemoveAll(todo, ICAL_SUMMARY_PROPERTY);
        icalcomponent_add_property(todo, icalproperty_new_summary(fields.name.c_str()));
    }
    if (differs(kMemo)) {
        RemoveAll(todo, ICAL_DESCRIPTION_PROPERTY);
        // An empty memo is sent as no DESCRIPTION at all rather than as an empty one.
        if (!fields.memo.empty())
            icalcomponent_add_property(
                todo, icalproperty_new_description(LineFeeds(fields.memo).c_str()));
    }
    if (differs(kStart)) {
        RemoveAll(todo, ICAL_DTSTART_PROPERTY);
        if (fields.start > 0)
            icalcomponent_add_property(todo, icalproperty_new_dtstart(UtcTime(fields.start)));
    }
    // DUE depends on the start too, so a changed start rewrites it. A merge can pair one side's
    // start with the other side's end: start 3000 with end 2000 must lose its DUE, though the end
    // itself did not change. Both are then written in the same form as well, a UTC date with time.
    if (differs(kEnd) || differs(kStart)) {
        RemoveAll(todo, ICAL_DUE_PROPERTY);
        if (fields.end > 0 && fields.end >= fields.start)
            icalcomponent_add_property(todo, icalproperty_new_due(UtcTime(fields.end)));
    }
    if (differs(kState)) {
        RemoveAll(todo, ICAL_STATUS_PROPERTY);
        icalcomponent_add_property(
            todo, icalproperty_new_status(icalproperty_string_to_status(CalendarStatusOf(fields.state))));
        // A task done elsewhere says when; one that is not done no longer has.
        RemoveAll(todo, ICAL_COMPLETED_PROPERTY);
        // COMPLETED gets the time of this call. It is written only when the state differs from the
        // base, so a task already done there keeps the time it had.
        if (fields.state == CTodoStatus::kDone)
            icalcomponent_add_property(todo, icalproperty_new_completed(UtcTime(now)));
    }
    if (differs(kPriority)) {
        RemoveAll(todo, ICAL_PRIORITY_PROPERTY);
        icalcomponent_add_property(todo, icalproperty_new_priority(CalendarPriorityOf(fields.priority)));
    }
    if (differs(kPercent)) {
        RemoveAll(todo, ICAL_PERCENTCOMPLETE_PROPERTY);
        icalcomponent_add_property(todo, icalproperty_new_percentcomplete(fields.percent));
    }
    // Always written anew: libical writes a category's comma as it is, and a
    // comma in a list of categories parts them, so a folder "2027, 上期"
    // would come back as two. The comma goes in as a character no name
    // holds and is written escaped once libical has laid the lines out.
    RemoveAll(todo, ICAL_CATEGORIES_PROPERTY);
    // Each folder name becomes a CATEGORIES property of its own, in the order of the path from the
    // top down. That order matters, since Apply builds the folders one inside the other from it.
    for (const std::string& category : fields.categories) {
        std::string value = category;
        if (value.find(kCommaStandIn) == std::string::npos) {
            for (std::size_t at = value.find(','); at != std::string::npos; at = value.find(',', at))
                value.replace(at, 1, kCommaStandIn);
        }
        icalcomponent_add_property(todo, icalproperty_new_categories(value.c_str()));
    }
    if (differs(kParent)) {
        // Only the parent relation is ours; siblings and children named by
        // other programs stay.
        std::vector<icalproperty*> parents;
        for (icalproperty* property = icalcomponent_get_first_property(todo, ICAL_RELATEDTO_PROPERTY);
             property; property = icalcomponent_get_next_property(todo, ICAL_RELATEDTO_PROPERTY)) {
            // Anything that is not plainly a child or a sibling may read as
            // a parent (libical reads a relation type it did not take in
            // the first time as PARENT once written out).
            icalparameter* type = icalproperty_get_first_parameter(property, ICAL_RELTYPE_PARAMETER);
            // In iCalendar a RELATED-TO without a relation type means the parent.
            const icalparameter_reltype reltype = type ? icalparameter_get_reltype(type) : ICAL_RELTYPE_PARENT;
            if (reltype != ICAL_RELTYPE_CHILD && reltype != ICAL_RELTYPE_SIBLING)
                parents.push_back(property);
        }
        // Done after the walk above, because the walk's position is kept inside the component and
        // removing properties on the way would disturb it.
        for (icalproperty* property : parents) {
            icalcomponent_remove_property(todo, property);
            icalproperty_free(property);
        }
        if (!fields.parentUid.empty()) {
            icalproperty* related = icalproperty_new_relatedto(fields.parentUid.c_str());
            // The property takes over the parameter and the component takes over the property, so
            // nothing is freed here.
            icalproperty_add_parameter(related, icalparameter_new_reltype(ICAL_RELTYPE_PARENT));
            icalcomponent_add_property(todo, related);
        }
    }
    char* text = icalcomponent_as_ical_string_r(calendar.get());
    // A view into libical's buffer, which therefore may not be freed until the loop below has
    // copied everything.
    const std::string_view written = text ? text : "";
    // Content lines end with CR LF; the commas of categories are escaped.
    std::string out;
    // One thirty-second more leaves room for the added carriage returns: 3200 bytes of text
    // reserve 3300.
    out.reserve(written.size() + written.size() / 32);
    bool inCategories = false;
    for (std::size_t i = 0; i < written.size(); ++i) {
        // A line that begins with a space or a tab continues the folded line before it and so
        // keeps its `inCategories`. Without that, a comma in the later part of a long category
        // line would not be escaped.
        const bool lineStart = i == 0 || written[i - 1] == '\n';
        if (lineStart && written[i] != ' ' && written[i] != '\t')
            inCategories = written.substr(i, 11) == "CATEGORIES:" || written.substr(i, 11) == "CATEGORIES;";
        if (inCategories && written.substr(i, std::strlen(kCommaStandIn)) == kCommaStandIn) {
            out += "\\,";
            i += std::strlen(kCommaStandIn) - 1;
            continue;
        }
        // Only a bare line feed gets a carriage return, so lines that already end in CR LF are not
        // given a second one.
        if (written[i] == '\n' && (i == 0 || written[i - 1] != '\r'))
            out += '\r';
        out += written[i];
    }
    icalmemory_free_buffer(text);
    return out;
}

namespace {

// The names from the top of the tree to the item, with the kinds, the item
// last; nothing for a loop of parent positions.
struct CChain {
    std::vector<int> indexes; // top first
};

// Walks up the parent positions and turns the result round. An item naming itself as its parent,
// or a position outside the list, ends the walk as top level. More steps than there are items can
// only mean a loop and gives nothing, as does an empty slot. With parents {-1, 0, 1}, index 2
// yields {0, 1, 2}.
std::optional<std::vector<int>> ChainOf(const CDataArray& items, int index) {
    std::vector<int> chain;
    const int count = items.GetCount();
    for (int current = index, steps = 0; current >= 0 && current < count; ++steps) {
        const CItemBase* item = items.GetItem(current);
        if (!item || steps > count)
            return std::nullopt;
        chain.push_back(current);
        const int parent = item->GetParentIndex();
        current = parent == current ? -1 : parent;
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

// The folder the names lead to from the top of the tree, outside the trash.
std::optional<int> FindFolder(const CDataArray& items, const std::vector<std::string>& names) {
    // Holds every folder that fits the names so far, as siblings may share a name; -1 stands for
    // the top. If two top folders are called A and only the second holds B, the path A, B is still
    // found, which taking the first A would miss.
    std::vector<int> level{-1};
    for (const std::string& name : names) {
        std::vector<int> next;
        for (int i = 0; i < items.GetCount(); ++i) {
            const CItemBase* item = items.GetItem(i);
            if (!item || item->GetType() != CItemBase::kFolder || item->GetName() != name)
                continue;
            int parent = item->GetParentIndex();
            if (parent == i)
                parent = -1;
            if (std::find(level.begin(), level.end(), parent) != level.end())
                next.push_back(i);
        }
        if (next.empty())
            return std::nullopt;
        level = std::move(next);
    }
    // The scan runs upwards, so this is the match that comes first in the list. An empty path
    // returns -1, the top of the tree, and not an index.
    return level.front();
}

// Where a TODO item stands for the sync.
struct CPlaceOfTask {
    bool synced = false;      // inside the synced folder (or the tree), outside the trash
    bool inTrash = false;
    // Names of the folders below the synced folder down to the item, top first; the synced folder
    // itself is not among them.
    std::vector<std::string> categories;
    int parentTodo = -1; // index of the nearest synced TODO above it
};

// Settles the trash first, so an item in there is never synced even if the synced folder is in the
// trash too. An item in a parent loop, or the synced folder itself, comes back as not synced. For
// the chain {Synced, Work, T1, T2} with Synced as root, T2 gets the category Work and T1 as its
// parent.
CPlaceOfTask PlaceOf(const CDataArray& items, int index, int root, const CItemBase* trash) {
    CPlaceOfTask place;
    const std::optional<std::vector<int>> chain = ChainOf(items, index);
    if (!chain)
        return place;
    std::size_t start = 0;
    for (std::size_t i = 0; i < chain->size(); ++i) {
        if (items.GetItem((*chain)[i]) == trash) {
            place.inTrash = true;
            return place;
        }
    }
    if (root >= 0) {
        const auto found = std::find(chain->begin(), chain->end(), root);
        if (found == chain->end() || *found == index)
            return place;
        start = static_cast<std::size_t>(found - chain->begin()) + 1;
    }
    place.synced = true;
    for (std::size_t i = start; i + 1 < chain->size(); ++i) {
        const CItemBase* ancestor = items.GetItem((*chain)[i]);
        if (ancestor->GetType() == CItemBase::kFolder)
            place.categories.emplace_back(ancestor->GetName());
        else if (ancestor->GetType() == CItemBase::kTodo)
            place.parentTodo = (*chain)[i];
    }
    return place;
}

// The item's own fields as the calendar would read them back.
CTask FieldsOf(const CItemBase& item) {
    // The cast is right only for an item of type kTodo, which callers must have checked. The UID,
    // the parent and the categories are not the item's own and stay empty for the caller to fill
    // in.
    const auto& todo = static_cast<const CItemTodo&>(item);
    CTask task;
    task.name = CalendarName(item.GetName());
    std::optional<std::string_view> memo = item.GetMemoView();
    task.memo = CalendarMemo(memo ? *memo : std::string_view());
    todo.GetSchedule(task.start, task.end);
    NormaliseSchedule(task);
    task.state = todo.GetTodoState();
    task.priority = todo.GetPriority();
    // Progress outside the range is cut to it, so 120 is compared and sent as 100.
    task.percent = std::clamp(todo.GetProgress(), 0, 100);
    return task;
}

// Writes one field into an item, so that a merge can leave the others as the user has them.
// Categories and parent are not stored in the item and fall through to the default; Apply's
// placeFor deals with them.
void SetFieldOfItem(CItemTodo& item, const CTask& task, int field) {
    switch (field) {
    case kName:
        item.SetName(task.name);
        break;
    case kMemo:
        item.SetMemo(task.memo);
        break;
    case kStart:
    // The item takes start and end together, so the one not being changed is read first and handed
    // back as it was.
    case kEnd: {
        CTime start = 0;
        CTime end = 0;
        item.GetSchedule(start, end);
        if (field == kStart)
            start = task.start;
        else
            end = task.end;
        item.SetSchedule(start, end);
        break;
    }
    case kState:
        item.SetState(task.state);
        break;
    case kPriority:
        item.SetPriority(task.priority);
        break;
    case kPercent:
        // The item stores work done out of work planned rather than a percentage: 40 becomes 40 of
        // 100, while 0 becomes 0 of 0, so that no plan of 100 is left behind on a task without
        // progress.
        if (task.percent > 0)
            item.SetWork(task.percent, 100);
        else
            item.SetWork(0, 0);
        break;
    default:
        break; // the place is the tree's
    }
}

// Picks the message by the failure's kind and, for refused addresses and transport errors, also by
// the English wording in `detail`. A wording that matches neither test gets the general message of
// its kind, so these strings have to follow the ones CDavFailure carries.
std::string FailureText(const CDavFailure& failure) {
    const std::string detail = failure.detail.empty() ? "" : "(" + failure.detail + ")";
    switch (failure.kind) {
    case CDavFailure::Kind::refused:
        if (failure.detail.rfind("plain http", 0) == 0)
            return "同期できません: 暗号化されていない接続(http://)ではパスワードが読める形で送られるため、"
                   "https://のアドレスを指定してください。";
        if (failure.detail == "an address holding a password")
            return "同期できません: パスワードはアドレスに含めず、パスワードの欄に入力してください。";
        return "同期できません: https://で始まるサーバーのアドレスを指定してください。";
    case CDavFailure::Kind::transport:
        if (failure.detail.find("certificate") != std::string::npos)
            return "同期できません: サーバーの証明書を確かめられないため、パスワードを送りませんでした" +
                   detail + "。";
        return "同期できません: サーバーに接続できません" + detail + "。";
    case CDavFailure::Kind::unauthorized:
        return "同期できません: ユーザー名かパスワードが違います。";
    case CDavFailure::Kind::notCalendar:
        return "同期できません: 指定のアドレスにタスクのカレンダーがありません。";
    case CDavFailure::Kind::cancelled:
        return "同期を中止しました。";
    default:
        return "同期できません: サーバーの応答が正しくありません" + detail + "。";
    }
}

CSyncReport::Failure FailureKindOf(CDavFailure::Kind kind) {
    switch (kind) {
    case CDavFailure::Kind::refused:
        return CSyncReport::Failure::refused;
    case CDavFailure::Kind::transport:
        return CSyncReport::Failure::transport;
    case CDavFailure::Kind::unauthorized:
        return CSyncReport::Failure::unauthorized;
    case CDavFailure::Kind::notCalendar:
        return CSyncReport::Failure::notCalendar;
    case CDavFailure::Kind::cancelled:
        return CSyncReport::Failure::cancelled;
    default:
        return CSyncReport::Failure::server;
    }
}

// The result names files on disk, so any change to this function leaves existing records unfound.
// The cast to unsigned char keeps bytes above 0x7f from being sign extended where char is signed,
// which would make the hash depend on the platform.
std::uint64_t Fnv1a(std::string_view text) {
    std::uint64_t hash = 1469598103934665603ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Resolves links and dots so that one document reached by two paths gets the same record. If the
// file system cannot answer, the path is only made absolute and tidied as text.
std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::weakly_canonical(path, error);
    if (error)
        absolute = std::filesystem::absolute(path, error).lexically_normal();
    return absolute.string();
}
} // namespace

// ---------------------------------------------------------------------------

struct CSyncState::CImpl {
    std::string url;      // the address the calendar was found from
    std::string calendar; // the collection
    // Set when the calendar was found with a sync token. Run then asks for the changes since
    // `token` instead of listing the whole collection.
    bool syncCollection = false;
    // Where the next request for changes starts; empty asks for everything. It moves on only at
    // the end of a sync that did not fail.
    std::string token;
    std::vector<CEntry> entries;
    // Objects that hold no task (events of a shared calendar), by entity tag,
    // so that they are not fetched again while they stay as they are.
    std::map<std::string, std::string> others;
};

CSyncState::CSyncState() : m_pImpl(std::make_unique<CImpl>()) {}
CSyncState::~CSyncState() = default;
CSyncState::CSyncState(CSyncState&&) noexcept = default;
CSyncState& CSyncState::operator=(CSyncState&&) noexcept = default;
// The record sits behind a unique_ptr, so a copy needs an object of its own; otherwise the
// defaulted copy would not exist at all.
CSyncState::CSyncState(const CSyncState& other) : m_pImpl(std::make_unique<CImpl>(*other.m_pImpl)) {}
// Copies the contents, so both sides must still hold a record. A state that has been moved from
// holds none until another is moved into it.
CSyncState& CSyncState::operator=(const CSyncState& other) {
    *m_pImpl = *other.m_pImpl;
    return *this;
}

// A missing file is a first sync and succeeds with an empty record. Anything unreadable returns
// false, also with an empty record, because the entries are gathered in a separate CImpl and moved
// in only once all of them have been read.
bool CSyncState::Load(const std::string& path) {
    *m_pImpl = CImpl();
    std::error_code error;
    // `exists` also answers false when the look-up itself fails, for instance for lack of
    // permission. The error code tells that apart from a file that is not there.
    if (!std::filesystem::exists(path, error))
        return !error;
    try {
        const nlohmann::json json = nlohmann::json::parse(ReadFileBytes(path));
        if (json.at("version").get<int>() != 1)
            return false;
        CImpl state;
        state.url = json.at("url").get<std::string>();
        state.calendar = json.at("calendar").get<std::string>();
        state.syncCollection = json.at("syncCollection").get<bool>();
        state.token = json.at("token").get<std::string>();
        for (const nlohmann::json& item : json.at("entries")) {
            CEntry entry;
            entry.number = item.at("number").get<int>();
            entry.href = item.at("href").get<std::string>();
            entry.etag = item.at("etag").get<std::string>();
            entry.uid = item.at("uid").get<std::string>();
            entry.base = TaskOfJson(item.at("base"));
            entry.data = item.at("data").get<std::string>();
            state.entries.push_back(std::move(entry));
        }
        for (const auto& [href, etag] : json.at("others").items())
            state.others.emplace(href, etag.get<std::string>());
        *m_pImpl = std::move(state);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Writes the very keys Load asks for, under the version Load insists on, so a change of layout has
// to be made in both. A folder that cannot be made or a failed write comes back as false, not as
// an exception.
bool CSyncState::Save(const std::string& path) const {
    nlohmann::json entries = nlohmann::json::array();
    for (const CEntry& entry : m_pImpl->entries) {
        entries.push_back({{"number", entry.number},
                           {"href", entry.href},
                           {"etag", entry.etag},
                           {"uid", entry.uid},
                           {"base", TaskJson(entry.base)},
                           {"data", entry.data}});
    }
    const nlohmann::json json = {{"version", 1},
                                 {"url", m_pImpl->url},
                                 {"calendar", m_pImpl->calendar},
                                 {"syncCollection", m_pImpl->syncCollection},
                                 {"token", m_pImpl->token},
                                 {"entries", std::move(entries)},
                                 {"others", m_pImpl->others}};
    try {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // Invalid UTF-8 never reaches here (names and memos are made valid),
        // but a dump must not throw for it.
        WriteFileBytesSafely(path, json.dump(1, ' ', false, nlohmann::json::error_handler_t::replace));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A relative XDG_STATE_HOME is ignored, as the XDG rules ask, and HOME is next in line. The name
// is a hash of the document's path and the address, so a document synced with two calendars has
// two records, and a document that is moved starts a new one.
std::string SyncStatePath(const std::string& documentPath, const std::string& url) {
    std::string folder;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        folder = state;
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = std::string(home) + "/.local/state";
    else
        folder = "/tmp";
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.json",
                  static_cast<unsigned long long>(Fnv1a(AbsolutePath(documentPath) + '\n' + url)));
    return folder + "/tolvar2/sync/" + name;
}

namespace {
std::string GonePath(const std::string& documentPath) {
    // The empty address gives one list per document, whichever calendar it is synced with. The 5
    // is the length of ".json": a name ending in "c0de.json" becomes "c0de-gone.json".
    std::string path = SyncStatePath(documentPath, {});
    path.insert(path.size() - 5, "-gone");
    return path;
}
} // namespace

std::set<int> GoneSyncNumbers(const std::string& documentPath) {
    // Filled only after the whole file has been read and parsed, so an error on the way leaves it
    // empty and not half filled.
    std::set<int> numbers;
    try {
        const std::string path = GonePath(documentPath);
        std::error_code error;
        if (std::filesystem::exists(path, error))
            numbers = nlohmann::json::parse(ReadFileBytes(path)).get<std::set<int>>();
    } catch (const std::exception&) {
        // What cannot be read brings the tasks back instead of deleting them.
    }
    return numbers;
}

// Adds to what is stored instead of replacing it, so deletions noted earlier are not forgotten
// before a sync has acted on them. Being a set, it takes a number twice without harm.
bool AddGoneSyncNumbers(const std::string& documentPath, const std::vector<int>& numbers) {
    std::set<int> all = GoneSyncNumbers(documentPath);
    all.insert(numbers.begin(), numbers.end());
    try {
        const std::string path = GonePath(documentPath);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteFileBytesSafely(path, nlohmann::json(all).dump());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// After a failure only its message is shown, even if some tasks had gone through by then. The
// number of removed tasks is not part of the text.
std::string SyncStatusText(const CSyncReport& report) {
    if (!report.succeeded)
        return report.failure;
    std::string text = "同期終了(送信" + std::to_string(report.sent) + "件、受信" +
                       std::to_string(report.received) + "件、競合" +
                       std::to_string(report.conflicts) + "件)";
    if (!report.notice.empty())
        text += " " + report.notice;
    return text;
}

// ---------------------------------------------------------------------------

namespace {
// A TODO item of the document as the sync found it.
struct CLocalTask {
    const CItemBase* item = nullptr; // compared, never followed after construction
    int number = 0;                  // 0: never synced, or a copy of another's number
    CTask fields;                    // parentUid filled in by the exchange
    // A position in CImpl::locals and not an index into the document.
    int parentLocal = -1;            // the nearest synced TODO above it
    bool out = false;                // in the trash, or moved out of the synced folder
    // Set once an entry of the record or an object of the server stands for the task. Tasks still
    // without it after those passes, and not `out`, are sent as new.
    bool matched = false;
};

// What the items must undergo once the exchange is over.
struct CLocalChange {
    // Effects on the document are queued as data and carried out by Apply, because the items may
    // be edited while the exchange waits for the server. `seen` lets Apply tell such edits from
    // the state the sync worked with.
    enum class Kind { number, update, create, trash, restore };
    Kind kind = Kind::update;
    int number = 0;
    const CItemBase* item = nullptr; // Kind::number: the item to be given the number
    std::string itemName;            // ... and the name it had then
    CTask fields;                    // the fields wanted
    CTask seen;                      // the fields the item had when the sync began
    int beside = 0;                  // Kind::create: next to the item of this number
};
} // namespace

struct CCalendarSync::CImpl {
    CSyncSettings settings;
    // Numbers whose items were deleted for good. A recorded task with no item is deleted on the
    // server if its number is in here, and brought back otherwise.
    std::set<int> gone;
    bool stateChanged = false;
    CSyncState state;
    std::vector<CLocalTask> locals;
    bool folderMissing = false;
    int highestNumber = 0;
    CSyncReport report;
    std::vector<CLocalChange> changes;

    CSyncState::CImpl& S() { return state.Impl(); }
    // The text also serves as the mark that the exchange broke off: Run looks at it before it
    // moves the token on.
    void Fail(const CDavFailure& failure) {
        report.failure = FailureText(failure);
        report.failureKind = FailureKindOf(failure.kind);
    }
    // Adds the line and raises the matching counter in one place, so the totals in the status text
    // agree with the list.
    void Line(CSyncChange::Kind kind, const std::string& name) {
        report.changes.push_back({kind, name});
        switch (kind) {
        case CSyncChange::Kind::sent:
            ++report.sent;
            break;
        case CSyncChange::Kind::received:
            ++report.received;
            break;
        case CSyncChange::Kind::removed:
            ++report.removed;
            break;
        case CSyncChange::Kind::conflict:
            ++report.conflicts;
            break;
        }
    }
    void Run(CCalDavClient& client);
};

// Copies what the exchange needs, so that Exchange does not have to read the tree. If the synced
// folder is missing it stops with a flag and no tasks. Going on with an empty list would make
// every recorded task look as if it had gone from the document; Exchange turns the flag into a
// failure instead.
CCalendarSync::CCalendarSync(const CDataArray& items, const CItemBase* trash, CSyncSettings settings,
                             CSyncState state)
    : m_pImpl(std::make_unique<CImpl>()) {
    CImpl& impl = *m_pImpl;
    impl.settings = std::move(settings);
    impl.state = std::move(state);
    int root = -1;
    if (!impl.settings.folder.empty()) {
        const std::optional<int> folder = FindFolder(items, impl.settings.folder);
        if (!folder) {
            impl.folderMissing = true;
            return;
        }
        root = *folder;
    }
    std::unordered_map<int, int> localOfIndex;
    std::unordered_set<int> numbers;
    for (int i = 0; i < items.GetCount(); ++i) {
        const CItemBase* item = items.GetItem(i);
        if (!item || item->GetType() != CItemBase::kTodo)
            continue;
        const int number = item->GetReserved2();
        impl.highestNumber = std::max(impl.highestNumber, number);
        const CPlaceOfTask place = PlaceOf(items, i, root, trash);
        // Outside the synced tasks only those that were synced matter: they left.
        if (!place.synced && number <= 0)
            continue;
        CLocalTask local;
        local.item = item;
        // A copied item carries its original's number: the first one in the
        // list keeps it, the copies are new tasks.
        local.number = number > 0 && numbers.insert(number).second ? number : 0;
        local.fields = FieldsOf(*item);
        local.fields.categories = place.categories;
        local.out = !place.synced;
        // Relies on a parent standing before its children in the list: only then is it already in
        // localOfIndex. Otherwise the task is treated as having no parent task.
        if (place.parentTodo >= 0) {
            if (const auto parent = localOfIndex.find(place.parentTodo); parent != localOfIndex.end())
                local.parentLocal = parent->second;
        }
        localOfIndex.emplace(i, static_cast<int>(impl.locals.size()));
        impl.locals.push_back(std::move(local));
    }
}

CCalendarSync::~CCalendarSync() = default;

// The checks that need no connection come first, and RefusalOf passes the address before a client
// is given the password. The report starts afresh here, but the queued changes and the `matched`
// marks do not, so one object serves for one exchange.
void CCalendarSync::Exchange(const std::string& password, const std::atomic<bool>* cancel) {
    CImpl& impl = *m_pImpl;
    impl.report = CSyncReport();
    if (impl.folderMissing) {
        impl.report.failure = "同期できません: 同期するフォルダ「" + JoinFolderPath(impl.settings.folder) +
                              "」がありません。";
        impl.report.failureKind = CSyncReport::Failure::noFolder;
        return;
    }
    if (std::optional<CDavFailure> refusal = CCalDavClient::RefusalOf(impl.settings.url)) {
        impl.Fail(*refusal);
        return;
    }
    CCalDavClient client(impl.settings.user, password);
    client.SetCancelFlag(cancel);
    impl.Run(client);
    impl.report.requests = client.RequestCount();
}

// Runs in phases: find the calendar, learn what changed there, fetch it, settle it against the
// local tasks and the record, write to the server, then move the token on. Effects on the document
// go into `changes`, and those on the server are first collected in `writes`. A failure while
// listing or fetching therefore leaves the tasks on both sides as they were.
void CCalendarSync::CImpl::Run(CCalDavClient& client) {
    CSyncState::CImpl& st = S();
    // The calendar: found once, then asked for directly.
    CCalendarCollection calendar;
    if (st.url == settings.url && !st.calendar.empty()) {
        calendar.url = st.calendar;
    } else {
        std::optional<std::vector<CCalendarCollection>> found = client.Discover(settings.url);
        if (!found) {
            Fail(client.LastFailure());
            return;
        }
        if (found->empty()) {
            Fail({CDavFailure::Kind::notCalendar, 0, {}});
            return;
        }
        calendar = found->front();
        stateChanged = true;
        // A new address that leads to the same collection keeps its record, so changing only the
        // address entered does not bring every task in again.
        if (st.calendar != calendar.url) {
            // Another calendar: nothing of the old one's record holds.
            st.entries.clear();
            st.others.clear();
            st.token.clear();
        }
        st.url = settings.url;
        st.calendar = calendar.url;
        st.syncCollection = !calendar.syncToken.empty();
    }

    const std::string oldToken = st.token;
    const std::size_t oldEntries = st.entries.size();
    const std::size_t oldOthers = st.others.size();
    // What the server holds now, or what changed there since the last sync.
    std::map<std::string, std::string> listed; // href -> etag
    std::set<std::string> removed;
    std::string newToken;
    // True when `listed` is the full content of the collection, so that an entry missing from it
    // has been deleted there. In a list of changes, absence means merely that nothing happened.
    bool whole = true;
    if (st.syncCollection) {
        std::optional<CCalDavClient::CChanges> changes = client.ChangesSince(calendar, st.token);
        // A token the server no longer accepts is answered by asking from the start. `whole` stays
        // true on that path, so deletions are found by absence. After a normal answer it is true
        // only if the token was empty.
        if (!changes && client.LastFailure().kind == CDavFailure::Kind::tokenInvalid)
            changes = client.ChangesSince(calendar, {});
        else if (changes)
            whole = st.token.empty();
        if (!changes) {
            Fail(client.LastFailure());
            return;
        }
        for (CDavObject& object : changes->changed)
            listed[object.url] = object.etag;
        if (!whole)
            removed.insert(changes->removed.begin(), changes->removed.end());
        newToken = changes->token;
    } else {
        std::optional<std::vector<CDavObject>> objects = client.List(calendar);
        if (!objects) {
            Fail(client.LastFailure());
            return;
        }
        for (CDavObject& object : *objects)
            listed[object.url] = object.etag;
    }

    std::unordered_map<std::string, std::size_t> byHref;
    std::unordered_map<std::string, std::size_t> byUid;
    std::unordered_map<int, std::size_t> byNumber;
    // The maps hold positions in st.entries. They must be rebuilt after an append if a later
    // look-up has to find the new entry; where a key occurs twice the first entry wins. Nothing
    // may be erased before the writes are over, since `handled`, `dropped` and `writes` hold such
    // positions too.
    const auto index = [&] {
        byHref.clear();
        byUid.clear();
        byNumber.clear();
        for (std::size_t i = 0; i < st.entries.size(); ++i) {
            byHref.emplace(st.entries[i].href, i);
            byUid.emplace(st.entries[i].uid, i);
            byNumber.emplace(st.entries[i].number, i);
        }
    };
    index();
    if (whole) {
        for (const CEntry& entry : st.entries) {
            if (!listed.count(entry.href))
                removed.insert(entry.href);
        }
        for (auto other = st.others.begin(); other != st.others.end();)
            other = listed.count(other->first) ? std::next(other) : st.others.erase(other);
    }
    for (const std::string& href : removed)
        st.others.erase(href);

    // Fetch what is new or changed.
    std::vector<std::string> wanted;
    for (const auto& [href, etag] : listed) {
        const auto entry = byHref.find(href);
        // An entry stored with the tag "a1" is skipped if the listing says "a1" and fetched if it
        // says "a2". An empty tag proves nothing, so the object is fetched then.
        if (entry != byHref.end() && !etag.empty() && st.entries[entry->second].etag == etag)
            continue;
        if (const auto other = st.others.find(href); other != st.others.end() && other->second == etag)
            continue;
        wanted.push_back(href);
    }
    std::vector<CDavObject> fetched;
    // 450 wanted objects go out as requests for 200, 200 and 50. Everything is gathered before any
    // of it is acted on, so a batch that fails leaves no half-merged state.
    constexpr std::size_t kBatch = 200;
    for (std::size_t start = 0; start < wanted.size(); start += kBatch) {
        const std::vector<std::string> batch(
            wanted.begin() + static_cast<std::ptrdiff_t>(start),
            wanted.begin() + static_cast<std::ptrdiff_t>(std::min(wanted.size(), start + kBatch)));
        std::optional<std::vector<CDavObject>> objects = client.Fetch(calendar, batch);
        if (!objects) {
            Fail(client.LastFailure());
            return;
        }
        for (CDavObject& object : *objects)
            fetched.push_back(std::move(object));
    }

    std::unordered_map<int, std::size_t> localByNumber;
    for (std::size_t i = 0; i < locals.size(); ++i) {
        if (locals[i].number > 0)
            localByNumber.emplace(locals[i].number, i);
    }
    // The record is counted as well as the items, since an entry's item may be missing just now.
    // With items up to 7 and an entry numbered 9, the next new number is 10.
    int nextNumber = highestNumber;
    for (const CEntry& entry : st.entries)
        nextNumber = std::max(nextNumber, entry.number);
    const auto newNumber = [&] { return ++nextNumber; };
    // The UID a local task is known by on the server.
    std::vector<std::string> localUid(locals.size());
    // Looks up the UID of each local task by its number, then gives every task the UID of the task
    // above it. A parent not yet known on the server leaves the field empty. It is run again
    // further down, once tasks matched with arrivals have their UIDs.
    const auto resolveParents = [&] {
        for (std::size_t i = 0; i < locals.size(); ++i) {
            if (locals[i].number > 0) {
                if (const auto entry = byNumber.find(locals[i].number); entry != byNumber.end())
                    localUid[i] = st.entries[entry->second].uid;
            }
        }
        for (CLocalTask& local : locals) {
            local.fields.parentUid =
                local.parentLocal >= 0 ? localUid[static_cast<std::size_t>(local.parentLocal)] : "";
        }
    };
    resolveParents();

    // Writes to the server, done once everything is worked out.
    struct CWrite {
        enum class Kind { create, update, remove };
        Kind kind;
        // A position rather than a reference, because appending an entry may move the others in
        // memory. It stays right since entries are only appended until the writes are done.
        std::size_t entry; // index into st.entries
        CTask fields;
        std::string name;
        bool told = true; // a line says so once it is written
    };
    std::vector<CWrite> writes;
    std::set<std::size_t> handled; // entries the server's changes dealt with
    // Entries to leave the record, collected here and erased together after the writes, so that
    // positions held elsewhere do not shift.
    std::vector<std::size_t> dropped;
    const auto Change = [this](CLocalChange::Kind kind, int number, const CTask& fields,
                               const CTask& seen, int beside = 0) {
        changes.push_back({kind, number, nullptr, {}, fields, seen, beside});
    };
    // The item is to be given the number; it is told apart by its name then.
    const auto Numbered = [this](int number, const CItemBase* item, const std::string& name) {
        changes.push_back({CLocalChange::Kind::number, number, item, name, {}, {}, 0});
    };

    // Tasks that arrive together are taken in the order of their names, so
    // that they stand in the tree the same way on every device.
    std::vector<std::pair<CDavObject, CTask>> arrived;
    for (CDavObject& object : fetched) {
        std::optional<CTask> read = ReadCalendarObjectTask(object.data);
        if (!read) {
            st.others[object.url] = object.etag;
            continue;
        }
        CTask task = std::move(*read);
        NormaliseSchedule(task);
        arrived.emplace_back(std::move(object), std::move(task));
    }
    std::stable_sort(arrived.begin(), arrived.end(), [](const auto& a, const auto& b) {
        return std::tie(a.second.name, a.first.url) < std::tie(b.second.name, b.first.url);
    });
    for (auto& arrival : arrived) {
        CDavObject& object = arrival.first;
        CTask& theirs = arrival.second;
        auto found = byHref.find(object.url);
        // An object at an unknown address may be a known task that was moved there, so the UID is
        // tried next. If the old address is then reported as removed, `handled` keeps the entry
        // from being taken for a deleted one.
        if (found == byHref.end() && !theirs.uid.empty()) {
            if (const auto uid = byUid.find(theirs.uid); uid != byUid.end())
                found = byHref.find(st.entries[uid->second].href);
        }
        if (found == byHref.end()) {
            // New on the server. A new task here with the same content is the
            // same task, sent by a sync whose record was lost.
            CEntry entry;
            entry.href = object.url;
            entry.etag = object.etag;
            entry.uid = theirs.uid.empty() ? NewUid() : theirs.uid;
            entry.base = theirs;
            entry.data = object.data;
            auto twin = std::find_if(locals.begin(), locals.end(), [&](const CLocalTask& local) {
                return !local.matched && !local.out && !byNumber.count(local.number) &&
                       SameContent(local.fields, theirs);
            });
            if (twin != locals.end()) {
                twin->matched = true;
                // A twin may already carry a number the record does not know, as when the record
                // was lost. It keeps that number, and only a task without one needs a change in
                // the document.
                entry.number = twin->number > 0 ? twin->number : newNumber();
                if (twin->number != entry.number) {
                    Numbered(entry.number, twin->item, twin->fields.name);
                }
                twin->number = entry.number;
                // Keeps the look-ups in step at once, so that resolveParents can give the twin's
                // children its UID.
                localByNumber[entry.number] = static_cast<std::size_t>(twin - locals.begin());
                localUid[static_cast<std::size_t>(twin - locals.begin())] = entry.uid;
            } else {
                entry.number = newNumber();
                Change(CLocalChange::Kind::create, entry.number, theirs, {});
                Line(CSyncChange::Kind::received, theirs.name);
            }
            st.entries.push_back(std::move(entry));
            handled.insert(st.entries.size() - 1);
            // Needed before the next arrival is looked at, which may carry the same UID as the
            // entry just added.
            index();
            continue;
        }
        const std::size_t e = found->second;
        // This reference ends where an entry is appended in the conflict branch below. From there
        // on the position `e` has to be used.
        CEntry& entry = st.entries[e];
        handled.insert(e);
        entry.href = object.url;
        entry.etag = object.etag;
        entry.data = object.data;
        // Copied before the entry takes over the server's version, because the merge needs what
        // both sides had last time to tell who changed what.
        const CTask base = entry.base;
        entry.base = theirs;
        const auto local = localByNumber.find(entry.number);
        if (local == localByNumber.end()) {
            // Not in the document at all: never deleted here on purpose (that
            // goes through the trash), so the server's task comes back.
            Change(CLocalChange::Kind::create, entry.number, theirs, {});
            Line(CSyncChange::Kind::received, theirs.name);
            continue;
        }
        CLocalTask& ours = locals[local->second];
        ours.matched = true;
        if (ours.out) {
            if (SameFields(theirs, base)) {
                // Only what we do not use changed there: the delete here stands.
                entry.base = base;
                // Taking the entry off the handled list lets the later pass queue the delete. The
                // entry already has the tag just fetched, so the delete's condition fits the
                // object as it is now.
                handled.erase(e);
                continue;
            }
            Change(CLocalChange::Kind::restore, entry.number, theirs, ours.fields);
            Line(CSyncChange::Kind::received, theirs.name);
            continue;
        }
        // Nothing changed here, so the server's version is taken whole. If the fields agree as
        // well, only parts we do not use changed, and the new tag and text in the record are all
        // there is to do.
        if (SameFields(ours.fields, base)) {
            if (!SameFields(ours.fields, theirs)) {
                Change(CLocalChange::Kind::update, entry.number, theirs, ours.fields);
                Line(CSyncChange::Kind::received, theirs.name);
            }
            continue;
        }
        // Changed on both sides: field by field.
        CTask merged = ours.fields;
        bool conflict = false;
        bool tookTheirs = false;
        // With the base name "A": ours "A" and theirs "B" gives "B"; ours "C" and theirs "A" keeps
        // "C", which is sent later; ours "C" and theirs "B" is a conflict, in which "C" stays in
        // the merged task. A field equal on both sides needs nothing, even if both changed it.
        for (int field = 0; field < kFields; ++field) {
            if (FieldEqual(ours.fields, theirs, field) || FieldEqual(theirs, base, field))
                continue;
            if (FieldEqual(ours.fields, base, field)) {
                CopyField(merged, theirs, field);
                tookTheirs = true;
            } else {
                conflict = true;
            }
        }
        if (tookTheirs) {
            Change(CLocalChange::Kind::update, entry.number, merged, ours.fields);
        }
        if (conflict) {
            // Both versions stay: the server's as a task of its own beside ours.
            CEntry copy;
            copy.number = newNumber();
            copy.uid = NewUid();
            copy.href = calendar.url + copy.uid + ".ics";
            // Composing the copy from the server's text carries over the properties we do not use.
            // ComposeTaskObject replaces the UID inside, so that the two objects do not share one.
            copy.data = object.data;
            CTask copyFields = theirs;
            copyFields.name = theirs.name + " (競合)";
            copyFields.uid = copy.uid;
            copy.base = copyFields;
            Change(CLocalChange::Kind::create, copy.number, copyFields, {}, entry.number);
            Line(CSyncChange::Kind::conflict, ours.fields.name);
            const std::string name = copyFields.name;
            st.entries.push_back(std::move(copy));
            handled.insert(st.entries.size() - 1);
            // The conflict's line tells of the copy.
            writes.push_back({CWrite::Kind::create, st.entries.size() - 1, copyFields, name, false});
            index();
        } else if (tookTheirs) {
            Line(CSyncChange::Kind::received, merged.name);
        }
        // The entry's base is the server's version at this point. Should the write fail, the
        // merged task still differs from that base, so the next sync sends it again.
        if (!SameFields(merged, theirs))
            writes.push_back({CWrite::Kind::update, e, merged, merged.name});
    }

    // Deleted on the server.
    for (const std::string& href : removed) {
        const auto found = byHref.find(href);
        if (found == byHref.end())
            continue;
        const std::size_t e = found->second;
        // Already settled among the arrivals, for example because the object lives on at another
        // address.
        if (handled.count(e))
            continue;
        handled.insert(e);
        CEntry& entry = st.entries[e];
        const auto local = localByNumber.find(entry.number);
        if (local != localByNumber.end())
            locals[local->second].matched = true;
        if (local != localByNumber.end() && !locals[local->second].out &&
            !SameFields(locals[local->second].fields, entry.base)) {
            // Changed here since: it goes to the server again.
            entry.etag.clear();
            writes.push_back({CWrite::Kind::create, e, locals[local->second].fields,
                              locals[local->second].fields.name});
            continue;
        }
        // The item goes to the trash only if it is untouched since the last sync and still in
        // place. Changed items were sent back above, and one already in the trash or moved out
        // needs nothing.
        if (local != localByNumber.end() && !locals[local->second].out) {
            Change(CLocalChange::Kind::trash, entry.number, {}, locals[local->second].fields);
            Line(CSyncChange::Kind::removed, entry.base.name);
        }
        // Also reached when the item is missing or has left the synced folder: the task is then
        // gone on both sides and only the entry remains to be cleared away.
        dropped.push_back(e);
    }

    // Twins found among the arrivals have their UIDs by now. Without this second run their
    // children would still be compared with an empty parent.
    resolveParents();
    // What the server did not change.
    for (std::size_t e = 0; e < st.entries.size(); ++e) {
        if (handled.count(e))
            continue;
        CEntry& entry = st.entries[e];
        const auto local = localByNumber.find(entry.number);
        // An item that is missing is not proof of a deletion. Only a number on the gone list leads
        // to a delete on the server; any other missing task is made again from the record below.
        if (local == localByNumber.end() && gone.count(entry.number)) {
            writes.push_back({CWrite::Kind::remove, e, {}, entry.base.name});
            continue;
        }
        if (local == localByNumber.end()) {
            Change(CLocalChange::Kind::create, entry.number, entry.base, {});
            Line(CSyncChange::Kind::received, entry.base.name);
            continue;
        }
        CLocalTask& ours = locals[local->second];
        ours.matched = true;
        // Trashed and moved out are treated alike: either way the task no longer belongs to the
        // calendar.
        if (ours.out)
            writes.push_back({CWrite::Kind::remove, e, {}, entry.base.name});
        else if (!SameFields(ours.fields, entry.base))
            writes.push_back({CWrite::Kind::update, e, ours.fields, ours.fields.name});
    }

    // New here. Parents come before their children in the list, so a
    // child's parent has its UID by the time the child is written.
    for (std::size_t i = 0; i < locals.size(); ++i) {
        CLocalTask& local = locals[i];
        // The number is tested as well as `matched`: a task whose number an entry already holds
        // was settled above and must not be sent a second time.
        if (local.matched || local.out || (local.number > 0 && byNumber.count(local.number)))
            continue;
        CEntry entry;
        // A number the record does not know is kept, as after a lost record or when the task's
        // entry was dropped.
        entry.number = local.number > 0 ? local.number : newNumber();
        entry.uid = NewUid();
        entry.href = calendar.url + entry.uid + ".ics";
        if (local.number != entry.number) {
            Numbered(entry.number, local.item, local.fields.name);
        }
        local.number = entry.number;
        // Stored at once, because children later in this loop read it from here.
        localUid[i] = entry.uid;
        // Worked out again for each task: when resolveParents ran, a parent that is new as well
        // had no UID. For a new task P with a new child C, P gets its UID first and C then names
        // it as parent.
        local.fields.parentUid =
            local.parentLocal >= 0 ? localUid[static_cast<std::size_t>(local.parentLocal)] : "";
        entry.base = local.fields;
        st.entries.push_back(std::move(entry));
        writes.push_back({CWrite::Kind::create, st.entries.size() - 1, local.fields, local.fields.name});
        byNumber.emplace(local.number, st.entries.size() - 1);
    }

    // The writes, each conditional: an object changed on the server since it
    // was read is left for the next sync, which sees the change.
    bool wroteAll = true;
    std::map<std::string, std::string> written; // href -> etag
    for (const CWrite& write : writes) {
        CEntry& entry = st.entries[write.entry];
        if (write.kind == CWrite::Kind::remove) {
            if (client.Delete(entry.href, entry.etag)) {
                Line(CSyncChange::Kind::removed, write.name);
                dropped.push_back(write.entry);
                written[entry.href] = {};
                continue;
            }
        } else {
            CTask fields = write.fields;
            // Local fields carry no UID of their own. It is set here so that the base stored after
            // the write holds it as well.
            fields.uid = entry.uid;
            const std::string data = ComposeTaskObject(entry.data, fields, entry.uid);
            // An update names the tag it is based on and is refused if the object has changed
            // since. Without a tag there is nothing to name, so the write goes out as a create,
            // which is refused if something already stands at the address.
            std::optional<std::string> etag = write.kind == CWrite::Kind::create || entry.etag.empty()
                                                  ? client.Create(entry.href, data)
                                                  : client.Update(entry.href, data, entry.etag);
            if (etag) {
                // Tag, text and base move on together and only after the server accepted the
                // write. A write that failed leaves the old base behind, and the difference shows
                // up again in the next sync.
                entry.etag = *etag;
                entry.data = data;
                entry.base = fields;
                written[entry.href] = *etag;
                if (write.told)
                    Line(CSyncChange::Kind::sent, write.name);
                continue;
            }
        }
        const CDavFailure failure = client.LastFailure();
        if (failure.kind == CDavFailure::Kind::precondition) {
            // Clearing wroteAll keeps the token from moving past the other side's change. The "-"
            // set below is no empty tag, so the entry is not swept out as never created, and
            // unlike the object's real tag, so the next sync fetches the object.
            wroteAll = false;
            // A create that found an object in its place: the next sync
            // reads it as the server's version.
            if (write.kind == CWrite::Kind::create)
                entry.etag = "-";
            continue;
        }
        // Any other failure ends the writes, since the ones that follow would most likely meet it
        // too. What was written so far stays recorded.
        Fail(failure);
        wroteAll = false;
        break;
    }
    // An entry can be put on the list twice, and erasing shifts what comes after it. So {5, 2, 5}
    // becomes {2, 5} and is erased from the back, 5 before 2, which leaves the lower position
    // valid.
    std::sort(dropped.begin(), dropped.end());
    dropped.erase(std::unique(dropped.begin(), dropped.end()), dropped.end());
    for (auto e = dropped.rbegin(); e != dropped.rend(); ++e)
        st.entries.erase(st.entries.begin() + static_cast<std::ptrdiff_t>(*e));
    // A task new here whose create never reached the server has no object
    // there to be matched with: the next sync sends it as new again.
    std::erase_if(st.entries, [&](const CEntry& entry) {
        return entry.etag.empty() && entry.data.empty() && !written.count(entry.href);
    });

    // Set even when the exchange failed: writes that went through have changed the record, and
    // losing that would make the tasks look new or changed next time.
    stateChanged = stateChanged || !fetched.empty() || !removed.empty() || !writes.empty() ||
                   st.entries.size() != oldEntries || st.others.size() != oldOthers;
    // The old token stays after a failure, so the server names the same changes again. Those
    // already taken in are then skipped by their tags.
    if (!report.failure.empty())
        return;
    if (st.syncCollection) {
        st.token = newToken;
        // The token after our own writes, so that the next sync without a
        // change is one request; unless someone else wrote meanwhile, whose
        // changes the next sync must still see.
        if (!written.empty() && wroteAll) {
            // Asks from newToken, the state before our writes, so the answer should name our own
            // writes and nothing else. If this request fails, newToken stays and the next sync
            // merely hears of our writes once more.
            std::optional<CCalDavClient::CChanges> after = client.ChangesSince(calendar, newToken);
            if (after) {
                bool onlyOurs = after->removed.size() <= written.size();
                for (const CDavObject& object : after->changed) {
                    const auto ours = written.find(object.url);
                    if (ours == written.end()) {
                        onlyOurs = false;
                        break;
                    }
                    // A server may accept a write without returning a tag. It is filled in from
                    // here, which saves the next sync from fetching our own object.
                    if (ours->second.empty()) {
                        if (const auto entry = std::find_if(
                                st.entries.begin(), st.entries.end(),
                                [&](const CEntry& e) { return e.href == object.url; });
                            entry != st.entries.end())
                            entry->etag = object.etag;
                    }
                }
                for (const std::string& href : after->removed) {
                    if (!written.count(href))
                        onlyOurs = false;
                }
                // If we wrote objects a and b and the answer names a and b, its token is taken. If
                // it names c too, newToken stays, and the next sync is told of c; a and b are
                // passed over by their tags.
                if (onlyOurs)
                    st.token = after->token;
            }
        }
    }
    stateChanged = stateChanged || st.token != oldToken;
    // A write refused by its condition does not make the sync fail; it is left for the next one.
    report.succeeded = true;
}

namespace {
// The tree of the collection as sibling lists, to move and add items in,
// then laid out again in the collection's order (every item after its
// parent and its parent's earlier children).
class CTreeEdit {
public:
    // Nodes 0 to count-1 are the old items under their old indexes, node `count` is an invisible
    // root, and added items come after it. With 3 items the root is 3 and the first new node is 4.
    // Items with no parent, with themselves as parent or with one out of range hang below the
    // root.
    explicit CTreeEdit(CDataArray& items) : m_items(items) {
        const int count = items.GetCount();
        m_nOldCount = count;
        Grow(count + 1);
        for (int i = 0; i < count; ++i) {
            const CItemBase* item = items.GetItem(i);
            m_item[static_cast<std::size_t>(i)] = items.GetItem(i);
            int parent = item ? item->GetParentIndex() : -1;
            // The position as it was stored, before it is put in order below, so that Write can
            // give unusual values back.
            m_oldParent[static_cast<std::size_t>(i)] = parent;
            if (parent < 0 || parent >= count || parent == i)
                parent = Root();
            Link(i, parent, Last(parent));
        }
    }

    [[nodiscard]] int Root() const { return m_nOldCount; }
    // The root's number for a top-level row, and -1 for a node that has been added but not placed
    // yet.
    [[nodiscard]] int ParentOf(int node) const { return m_parent[static_cast<std::size_t>(node)]; }
    [[nodiscard]] CItemBase* ItemOf(int node) const { return m_item[static_cast<std::size_t>(node)]; }

    // A node for a new item, owned by the collection from here on.
    int Add(std::unique_ptr<CItemBase> item) {
        // Vectors grow, so node numbers already handed out stay valid. The new node belongs to
        // m_added and has no place in the tree until Place is called; Write then hands the item
        // over to the collection.
        const int node = static_cast<int>(m_item.size());
        Grow(node + 1);
        m_item[static_cast<std::size_t>(node)] = item.get();
        m_added.push_back(std::move(item));
        m_parent[static_cast<std::size_t>(node)] = -1;
        return node;
    }

    // Puts the node (with its subtree) below `parent`, after `after` (-1:
    // last; Root(): first).
    void Place(int node, int parent, int after = -1) {
        if (m_parent[static_cast<std::size_t>(node)] >= 0)
            Unlink(node);
        // Worked out after Unlink, so a node that was the last child does not name itself as its
        // neighbour. Link reads -1 as "first", hence the translation from Root(). The parent must
        // not lie below the node, which IsWithin can tell.
        Link(node, parent, after < 0 ? Last(parent) : after == Root() ? -1 : after);
        m_bChanged = true;
    }

    // A node counts as within itself. The limit on the steps ends the walk for items whose parents
    // form a loop.
    [[nodiscard]] bool IsWithin(int node, int ancestor) const {
        for (int current = node, steps = 0; current >= 0 && steps <= static_cast<int>(m_item.size());
             current = m_parent[static_cast<std::size_t>(current)], ++steps) {
            if (current == ancestor)
                return true;
        }
        return false;
    }

    // The folder named `name` right below `parent`, made when missing;
    // new top-level rows go before `beforeTop` (the trash).
    int Folder(int parent, const std::string& name, int beforeTop) {
        // Looks at the tree as edited so far, so a folder made for one task is found again for the
        // next and not made twice.
        for (int child = m_first[static_cast<std::size_t>(parent)]; child >= 0;
             child = m_next[static_cast<std::size_t>(child)]) {
            const CItemBase* item = ItemOf(child);
            if (item && item->GetType() == CItemBase::kFolder && item->GetName() == name)
                return child;
        }
        std::unique_ptr<CItemBase> folder = NewItemOfType(CItemBase::kFolder);
        folder->SetName(name);
        folder->OnCreated();
        const int node = Add(std::move(folder));
        PlaceAtEnd(node, parent, beforeTop);
        return node;
    }

    void PlaceAtEnd(int node, int parent, int beforeTop) {
        if (parent == Root() && beforeTop >= 0 && m_parent[static_cast<std::size_t>(beforeTop)] == Root()) {
            // With the trash as the very first row there is no sibling to stand behind; Root()
            // then asks Place for the first position.
            const int previous = m_prev[static_cast<std::size_t>(beforeTop)];
            Place(node, parent, previous < 0 ? Root() : previous);
        } else {
            Place(node, parent);
        }
    }

    // The collection laid out again, when anything moved or was added.
    void Write() {
        if (!m_bChanged)
            return;
        std::vector<int> order;
        order.reserve(m_item.size());
        std::vector<int> stack;
        // Walks the tree parent first, with a stack of its own instead of recursion, so depth is
        // no concern for the call stack. A row A with children B and C followed by a row D comes
        // out as A, B, C, D.
        for (int child = m_first[static_cast<std::size_t>(Root())]; child >= 0;) {
            order.push_back(child);
            if (m_first[static_cast<std::size_t>(child)] >= 0) {
                stack.push_back(child);
                child = m_first[static_cast<std::size_t>(child)];
                continue;
            }
            // At the end of a sibling list this climbs until an ancestor has a next sibling. An
            // empty stack means the last top-level row is finished.
            while (child >= 0 && m_next[static_cast<std::size_t>(child)] < 0) {
                if (stack.empty()) {
                    child = -1;
                    break;
                }
                child = stack.back();
                stack.pop_back();
            }
            if (child >= 0)
                child = m_next[static_cast<std::size_t>(child)];
        }
        // Items caught in a loop of parent positions are reached from no
        // top-level row: they stay, after the others, as they were linked.
        std::vector<char> placed(m_item.size(), 0);
        for (int node : order)
            placed[static_cast<std::size_t>(node)] = 1;
        for (int node = 0; node < m_nOldCount; ++node) {
            if (!placed[static_cast<std::size_t>(node)])
                order.push_back(node);
        }
        // Maps a node to its new position. It has to be complete before any parent is set, because
        // in a loop a parent can stand after its child.
        std::vector<int> newIndex(m_item.size(), -1);
        for (std::size_t i = 0; i < order.size(); ++i)
            newIndex[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
        // The same pointers are added again below, so this relies on RemoveAll leaving the items
        // alive. The added items are released next, or m_added would delete what the collection
        // then holds.
        m_items.RemoveAll();
        for (auto& added : m_added)
            (void)added.release();
        for (std::size_t i = 0; i < order.size(); ++i) {
            const int node = order[i];
            CItemBase* item = ItemOf(node);
            // Empty slots are put back as well, so that the positions counted in newIndex stay
            // true.
            m_items.Add(item);
            if (!item)
                continue;
            item->SetIndex(static_cast<int>(i));
            // A node below the root may have been top level from the start, have named itself,
            // have pointed out of range or have been moved there. The old value decides: a node 4
            // that had itself as parent and now stands at 6 gets 6, while a row moved to the top
            // loses its parent.
            const int parent = m_parent[static_cast<std::size_t>(node)];
            const int old = node < m_nOldCount ? m_oldParent[static_cast<std::size_t>(node)] : -1;
            if (parent != Root() && parent >= 0)
                item->SetParentIndex(newIndex[static_cast<std::size_t>(parent)]);
            else if (node < m_nOldCount && old == node)
                item->SetParentIndex(static_cast<int>(i)); // a top-level row naming itself
            else if (node < m_nOldCount && old >= m_nOldCount)
                item->SetParentIndex(old); // out of range, as the file had it
            else
                item->ClearParentIndex();
        }
    }

private:
    // Grows all the arrays together, as a node number indexes each of them, and never shrinks one.
    void Grow(int size) {
        const auto n = static_cast<std::size_t>(size);
        m_item.resize(std::max(m_item.size(), n), nullptr);
        m_parent.resize(std::max(m_parent.size(), n), -1);
        m_first.resize(std::max(m_first.size(), n), -1);
        m_last.resize(std::max(m_last.size(), n), -1);
        m_next.resize(std::max(m_next.size(), n), -1);
        m_prev.resize(std::max(m_prev.size(), n), -1);
        m_oldParent.resize(std::max(m_oldParent.size(), n), -1);
    }
    [[nodiscard]] int Last(int parent) const { return m_last[static_cast<std::size_t>(parent)]; }

    // Puts an unlinked node behind `after`, or first when that is negative. The follower is read
    // before the neighbour's own link is overwritten: for children A, C, linking B after A sets
    // B's next to C and C's previous to B.
    void Link(int node, int parent, int after) {
        const auto n = static_cast<std::size_t>(node);
        const auto p = static_cast<std::size_t>(parent);
        m_parent[n] = parent;
        m_prev[n] = after;
        m_next[n] = after < 0 ? m_first[p] : m_next[static_cast<std::size_t>(after)];
        if (after < 0)
            m_first[p] = node;
        else
            m_next[static_cast<std::size_t>(after)] = node;
        if (m_next[n] < 0)
            m_last[p] = node;
        else
            m_prev[static_cast<std::size_t>(m_next[n])] = node;
    }

    // The node's own first and last child are left alone, so its subtree moves with it. The node
    // must be linked, since its parent is used as an index.
    void Unlink(int node) {
        const auto n = static_cast<std::size_t>(node);
        const auto p = static_cast<std::size_t>(m_parent[n]);
        if (m_prev[n] < 0)
            m_first[p] = m_next[n];
        else
            m_next[static_cast<std::size_t>(m_prev[n])] = m_next[n];
        if (m_next[n] < 0)
            m_last[p] = m_prev[n];
        else
            m_prev[static_cast<std::size_t>(m_next[n])] = m_prev[n];
        m_parent[n] = -1;
        m_prev[n] = m_next[n] = -1;
    }

    CDataArray& m_items;
    int m_nOldCount = 0;
    bool m_bChanged = false;
    // Borrowed pointers: the old items belong to the collection, the new ones to m_added until
    // Write.
    std::vector<CItemBase*> m_item;
    // Per node: its parent, its first and last child, its next and previous sibling, and the
    // stored parent position. In the links -1 means none.
    std::vector<int> m_parent, m_first, m_last, m_next, m_prev, m_oldParent;
    std::vector<std::unique_ptr<CItemBase>> m_added;
};

void SetAllFields(CItemTodo& item, const CTask& task) {
    item.SetName(task.name);
    item.SetSchedule(task.start, task.end);
    item.SetPriority(task.priority);
    item.SetMemo(task.memo);
    // The state first: entering "done" fills the work, which the progress
    // then overrides.
    item.SetState(task.state);
    SetFieldOfItem(item, task, kPercent);
}
} // namespace

// Brings the queued changes into the tree as it is now, sparing what was edited meanwhile. It
// works after a failed exchange too: the record has by then taken the server's versions as its
// base, so if it is saved without them applied, the untouched items would look like local edits
// next time.
CSyncReport CCalendarSync::Apply(CDataArray& items, CItemBase* trash) {
    CImpl& impl = *m_pImpl;
    CSyncReport report = impl.report;
    if (impl.changes.empty())
        return report;
    CSyncState::CImpl& st = impl.S();
    std::unordered_map<int, std::string> uidOfNumber;
    std::unordered_map<std::string, int> numberOfUid;
    for (const CEntry& entry : st.entries) {
        uidOfNumber.emplace(entry.number, entry.uid);
        numberOfUid.emplace(entry.uid, entry.number);
    }
    CTreeEdit tree(items);
    // Nothing is moved in the collection before tree.Write, so up to then an index in `items` is
    // also the node number.
    std::unordered_map<const CItemBase*, int> nodeOfItem;
    std::unordered_map<int, int> nodeOfNumber;
    for (int i = 0; i < items.GetCount(); ++i) {
        const CItemBase* item = items.GetItem(i);
        if (!item)
            continue;
        nodeOfItem.emplace(item, i);
        // Where copies share a number the first one in the list wins, which is the rule the
        // constructor used as well.
        if (item->GetType() == CItemBase::kTodo && item->GetReserved2() > 0)
            nodeOfNumber.emplace(item->GetReserved2(), i);
    }
    const int trashNode = trash ? items.IndexOf(trash) : -1;
    int rootNode = tree.Root();
    // Looked up anew because the tree may have changed since the constructor ran. A folder that
    // has gone is made again, so that arriving tasks have a place to go.
    if (!impl.settings.folder.empty()) {
        if (const std::optional<int> folder = FindFolder(items, impl.settings.folder))
            rootNode = *folder;
        else
            for (const std::string& name : impl.settings.folder)
                rootNode = tree.Folder(rootNode, name, trashNode);
    }
    // The same rule as PlaceOf, but asked of the edited tree, so moves made earlier in this call
    // count.
    const auto isSynced = [&](int node) {
        if (trashNode >= 0 && tree.IsWithin(node, trashNode))
            return false;
        return rootNode == tree.Root() || (node != rootNode && tree.IsWithin(node, rootNode));
    };
    // The fields of the item at `node` as the sync sees them now.
    const auto current = [&](int node) {
        CTask task = FieldsOf(*tree.ItemOf(node));
        std::vector<std::string> categories;
        for (int up = tree.ParentOf(node); up >= 0 && up != rootNode && up != tree.Root();
             up = tree.ParentOf(up)) {
            const CItemBase* ancestor = tree.ItemOf(up);
            if (!ancestor)
                break;
            if (ancestor->GetType() == CItemBase::kFolder)
                categories.insert(categories.begin(), std::string(ancestor->GetName()));
            else if (ancestor->GetType() == CItemBase::kTodo && task.parentUid.empty() &&
                     uidOfNumber.count(ancestor->GetReserved2()))
                task.parentUid = uidOfNumber[ancestor->GetReserved2()];
        }
        task.categories = std::move(categories);
        return task;
    };
    // Moves the node where the task's parent or categories say.
    const auto placeFor = [&](int node, const CTask& task) {
        // A parent task wins over the categories, but only if it exists, is synced and does not
        // lie below the node, which would close a loop. Otherwise the categories are followed from
        // the synced folder, and folders are made where missing: {Work, Home} leads to Work and
        // then to Home inside it.
        if (!task.parentUid.empty()) {
            if (const auto number = numberOfUid.find(task.parentUid); number != numberOfUid.end()) {
                if (const auto parent = nodeOfNumber.find(number->second);
                    parent != nodeOfNumber.end() && isSynced(parent->second) &&
                    !tree.IsWithin(parent->second, node)) {
                    tree.Place(node, parent->second);
                    return;
                }
            }
        }
        int parent = rootNode;
        for (const std::string& name : task.categories)
            parent = tree.Folder(parent, name, trashNode);
        tree.PlaceAtEnd(node, parent, trashNode);
    };
    bool changed = false;
    std::vector<std::pair<int, const CLocalChange*>> created;
    for (const CLocalChange& change : impl.changes) {
        switch (change.kind) {
        case CLocalChange::Kind::number: {
            // The item may have gone meanwhile; an item made at its address
            // since is told apart by its name.
            const auto node = nodeOfItem.find(change.item);
            if (node == nodeOfItem.end())
                break;
            CItemBase* item = tree.ItemOf(node->second);
            if (item->GetType() != CItemBase::kTodo || CalendarName(item->GetName()) != change.itemName)
                break;
            item->SetReserved2(change.number);
            nodeOfNumber[change.number] = node->second;
            changed = true;
            break;
        }
        case CLocalChange::Kind::create: {
            // Placed once every new item is there: a child may come before its parent.
            std::unique_ptr<CItemBase> made = NewItemOfType(CItemBase::kTodo);
            made->OnCreated();
            auto& todo = static_cast<CItemTodo&>(*made);
            SetAllFields(todo, change.fields);
            todo.SetReserved2(change.number);
            const int node = tree.Add(std::move(made));
            nodeOfNumber[change.number] = node;
            made.reset();
            created.emplace_back(node, &change);
            changed = true;
            break;
        }
        case CLocalChange::Kind::update:
        case CLocalChange::Kind::restore: {
            // The item may have been deleted while the sync ran; then there is nothing to update.
            const auto found = nodeOfNumber.find(change.number);
            if (found == nodeOfNumber.end())
                break;
            const int node = found->second;
            auto& todo = static_cast<CItemTodo&>(*tree.ItemOf(node));
            const CTask now = current(node);
            // What the user changed while the sync ran stays as the user left it.
            for (int field = 0; field < kCategories; ++field) {
                // Seen "A" and wanted "B": an item that still says "A" becomes "B", while one that
                // says "C" by now keeps it, and the next sync finds "C" as a local change.
                if (FieldEqual(now, change.seen, field) && !FieldEqual(now, change.fields, field)) {
                    SetFieldOfItem(todo, change.fields, field);
                    changed = true;
                }
            }
            // Folder path and parent task together make up the place, so the item is moved only if
            // neither was changed by the user meanwhile.
            const bool placeKept =
                FieldEqual(now, change.seen, kCategories) && FieldEqual(now, change.seen, kParent);
            const bool placeDiffers = !FieldEqual(now, change.fields, kCategories) ||
                                      !FieldEqual(now, change.fields, kParent);
            // A restore moves the item only while it is still outside the synced tasks; one the
            // user has already brought back stays where it was put.
            if (change.kind == CLocalChange::Kind::restore ? !isSynced(node)
                                                           : placeKept && placeDiffers) {
                placeFor(node, change.fields);
                changed = true;
            }
            break;
        }
        case CLocalChange::Kind::trash: {
            const auto found = nodeOfNumber.find(change.number);
            if (found == nodeOfNumber.end() || trashNode < 0)
                break;
            const CTask now = current(found->second);
            // An item edited or moved meanwhile is left alone. Its entry has been dropped from the
            // record, so the next sync sends it as new. The parent is not compared, since the
            // parent's entry may have been dropped in the same sync. A child whose parent went
            // first is already in the trash with it.
            if (!SameContent(now, change.seen) || !isSynced(found->second))
                break;
            tree.Place(found->second, trashNode);
            changed = true;
            break;
        }
        }
    }
    for (const auto& [node, change] : created) {
        const auto beside =
            change->beside > 0 ? nodeOfNumber.find(change->beside) : nodeOfNumber.end();
        // The server's half of a conflict goes right behind our own item, under the same parent,
        // instead of where its fields would place it.
        if (beside != nodeOfNumber.end() && tree.ParentOf(beside->second) >= 0)
            tree.Place(node, tree.ParentOf(beside->second), beside->second);
        else
            placeFor(node, change->fields);
    }
    // The children placed before their parents were placed at the top of
    // the synced folder: they go below their parents now.
    for (const auto& [node, change] : created) {
        if (!change->fields.parentUid.empty() && change->beside == 0)
            placeFor(node, change->fields);
    }
    // Laid out once, after all moves: Write gives the items new indexes, and the node numbers used
    // above no longer match them.
    tree.Write();
    report.documentChanged = changed;
    return report;
}

// Has to be set before Exchange, which reads the numbers to tell a deleted task from one that is
// merely missing.
void CCalendarSync::SetGoneNumbers(std::set<int> numbers) {
    m_pImpl->gone = std::move(numbers);
}

bool CCalendarSync::StateChanged() const {
    return m_pImpl->stateChanged;
}

// Tells after Exchange whether Apply has anything to do, so that a sync without news need not
// touch the document.
bool CCalendarSync::HasLocalChanges() const {
    return !m_pImpl->changes.empty();
}

// Moves the record out, so it comes after Apply, which still reads the entries to match UIDs with
// numbers.
CSyncState CCalendarSync::TakeState() {
    return std::move(m_pImpl->state);
}

// Puts the separator between the names only; an empty list gives an empty string.
std::string JoinFolderPath(const std::vector<std::string>& names) {
    std::string path;
    for (const std::string& name : names)
        path += (path.empty() ? "" : CIniCalendarSync::kFolderSeparator) + name;
    return path;
}
