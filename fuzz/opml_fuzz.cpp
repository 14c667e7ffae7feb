// libFuzzer target for reading a feed list: any input must be read or
// refused, never crash, hang or leak. A list that was read, added to a
// collection and written out reads back as the same outlines: what the
// program exports it imports unchanged.
#include "CDataArray.h"
#include "CItemBase.h"
#include "CItemFactory.h"
#include "OpmlExchange.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

bool SameOutlines(const std::vector<COpmlOutline>& left, const std::vector<COpmlOutline>& right) {
    if (left.size() != right.size())
        return false;
    for (size_t i = 0; i < left.size(); ++i) {
        if (left[i].name != right[i].name || left[i].address != right[i].address ||
            !SameOutlines(left[i].children, right[i].children))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        RegisterStoredClasses();
        return true;
    }();
    (void)registered;

    COpmlError error;
    const auto read = ReadOpml(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!read)
        return 0;

    CDataArray items;
    const CItemBase* trash = items.CreateItem(CItemBase::kTrash);
    InsertOpmlOutlines(items, trash, *read);
    const auto again = ReadOpml(WriteOpml(items, "fuzz"), error);
    if (!again || !SameOutlines(*read, *again))
        std::abort();
    return 0;
}
