#pragma once

#include <cstdint>

// Counts the changes to what a view writes its rows back from: the shape of
// a tree control (rows inserted, removed, sorted, expanded, pointed at other
// items), the order of a collection, and an item's place in either. A view
// that compares the count with the one it saw after its last write-back
// knows when writing again would change nothing, which spares a large
// document a walk over every row after an edit in place.
void NoteShapeChange();
[[nodiscard]] std::uint64_t ShapeChangeCount();
