/*
 * Keeps one process-wide atomic counter; relaxed ordering loses no increment but publishes no
 * other data.
 */
#include "ShapeChanges.h"

#include <atomic>

namespace {
std::atomic<std::uint64_t> g_shapeChanges{0};
} // namespace

void NoteShapeChange() {
    g_shapeChanges.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t ShapeChangeCount() {
    return g_shapeChanges.load(std::memory_order_relaxed);
}
