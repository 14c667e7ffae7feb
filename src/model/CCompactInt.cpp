/*
 * Holds the values too large for a compact int's one byte in a single mutex-guarded map, keyed by
 * the field's address.
 */
#include "CCompactInt.h"

#include <mutex>
#include <unordered_map>

namespace {
struct CAsideTable {
    std::mutex mutex;
    std::unordered_map<const CCompactInt*, int> values;
};

// Never destroyed: items may go in other static destructors.
CAsideTable& Table() {
    static CAsideTable& table = *new CAsideTable;
    return table;
}
} // namespace

void CCompactInt::PutAside(int value) {
    CAsideTable& table = Table();
    const std::lock_guard lock(table.mutex);
    // Besides values such as 200, -128 itself lands here, because that byte value marks a field as
    // kept aside.
    table.values[this] = value;
}

int CCompactInt::Aside() const {
    CAsideTable& table = Table();
    const std::lock_guard lock(table.mutex);
    // Throws when the field has no entry, so call it only while the byte holds the marker.
    return table.values.at(this);
}

void CCompactInt::Forget() {
    CAsideTable& table = Table();
    const std::lock_guard lock(table.mutex);
    table.values.erase(this);
}

std::size_t CCompactInt::AsideCount() {
    CAsideTable& table = Table();
    const std::lock_guard lock(table.mutex);
    return table.values.size();
}
