// libFuzzer target for reading an iCalendar file: any input must be read or
// refused, never crash, hang or leak. Tasks that were read, added to a
// collection and exported read back as as many tasks with the same names:
// what the import makes the export carries whole.
#include "CDataArray.h"
#include "CItemBase.h"
#include "CItemFactory.h"
#include "CalendarExport.h"
#include "CalendarImport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {
std::vector<std::string> SortedNames(const std::vector<CCalendarTask>& tasks) {
    std::vector<std::string> names;
    for (const CCalendarTask& task : tasks)
        names.push_back(task.name);
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        RegisterStoredClasses();
        return true;
    }();
    (void)registered;

    CCalendarError error;
    const auto read =
        ReadICalendar(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!read)
        return 0;

    CDataArray items;
    const CItemBase* trash = items.CreateItem(CItemBase::kTrash);
    (void)InsertCalendarTasks(items, trash, *read);
    const auto again = ReadICalendar(WriteICalendar(items), error);
    if (!again || SortedNames(*again) != SortedNames(*read))
        std::abort();
    return 0;
}
