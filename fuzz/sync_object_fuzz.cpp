// libFuzzer target for the calendar objects a sync updates: whatever a
// server holds at the address, our task written into it must never crash,
// hang or leak, and must read back as exactly the fields we wrote (a server
// object's odd properties may stay, never bend ours).
#include "CTodoStatus.h"
#include "CPriorityTable.h"
#include "CalendarImport.h"
#include "CalendarSync.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
bool SameTask(const CCalendarTask& a, const CCalendarTask& b) {
    return a.uid == b.uid && a.parentUid == b.parentUid && a.name == b.name && a.memo == b.memo &&
           a.start == b.start && a.end == b.end && a.state == b.state && a.priority == b.priority &&
           a.percent == b.percent && a.categories == b.categories;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string base(reinterpret_cast<const char*>(data), size);
    CCalendarTask ours;
    ours.uid = "0f3c2d1e-aaaa-4bbb-8ccc-123456789abc";
    ours.parentUid = size % 2 ? "parent-uid" : "";
    ours.name = "会議, 準備; \\ 😀";
    ours.memo = size % 3 ? "一行目\r\n二行目, ; \\" : "";
    ours.start = size % 5 ? 1798761600 : 0;
    ours.end = size % 7 ? 1798848000 : 0;
    ours.state = static_cast<int>(size % 4);
    ours.priority = static_cast<int>(size % CPriorityTable::kCount);
    ours.percent = static_cast<int>(size % 101);
    if (size % 11)
        ours.categories = {"仕事", "2027, 上期"};
    // What the server held may agree with some of our fields and not with others.
    if (auto held = ReadCalendarObjectTask(base); held && size % 13 == 0)
        ours.name = held->name.empty() ? ours.name : held->name;

    const std::string written = ComposeTaskObject(base, ours, ours.uid);
    const std::optional<CCalendarTask> read = ReadCalendarObjectTask(written);
    std::vector<CCalendarTask> back;
    if (read)
        back.push_back(*read);
    if (back.empty() || !SameTask(back.front(), ours)) {
        std::fprintf(stderr, "written:\n%s\n", written.c_str());
        const auto print = [](const char* what, const CCalendarTask& t) {
            std::string categories;
            for (const std::string& c : t.categories)
                categories += c + "|";
            std::fprintf(stderr, "%s: uid=%s parent=%s name=%s start=%lld end=%lld state=%d priority=%d percent=%d categories=%s\n",
                         what, t.uid.c_str(), t.parentUid.c_str(), t.name.c_str(),
                         static_cast<long long>(t.start), static_cast<long long>(t.end), t.state,
                         t.priority, t.percent, categories.c_str());
        };
        print("wanted", ours);
        if (!back.empty())
            print("read  ", back.front());
        std::abort();
    }
    return 0;
}
