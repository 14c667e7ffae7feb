#pragma once

#include "CTreeCtrl.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchive;
class CDataArray;
class CItemBase;
class CMirelDoc;

// A view whose rows are the document's stored tree, every stored item with
// its row and no row standing in for another: the rows say where a save
// would put each item without their being written back first.
class IStoredRows {
public:
    virtual ~IStoredRows() = default;
    // The rows, or null when they are not the whole stored tree now.
    [[nodiscard]] virtual const CTreeCtrl* StoredTreeRows() const = 0;
};

// The bytes a save of the document would write, taken a slice at a time so
// that a large document never holds the window for long. Where a view's
// rows are the stored tree, the slices first walk the rows for each item's
// place, then store the items with the places a save would write back,
// leaving the collection as it is; elsewhere the rows are written back when
// the slicing starts. The archive waits between slices. The copy is of the
// document as it was when the slicing began; anything that changes what a
// save would write meanwhile (a change marking the document modified, a
// row or item moved, opened or expanded, an item used, items destroyed,
// the collections replaced) makes it stale, and a stale copy is never
// completed: it is of no state the document was ever in.
class CSnapshotSlices final {
public:
    explicit CSnapshotSlices(CMirelDoc& document);
    ~CSnapshotSlices();
    CSnapshotSlices(const CSnapshotSlices&) = delete;
    CSnapshotSlices& operator=(const CSnapshotSlices&) = delete;

    // Walks up to `items` more rows or stores up to `items` more items, and
    // the rest of the document after the last; stops early once `budget`
    // has passed (zero: no limit). True once the copy is complete. Nothing
    // is done, and false comes back, when the copy is stale.
    bool Step(int items, std::chrono::steady_clock::duration budget);
    [[nodiscard]] bool IsStale() const;
    [[nodiscard]] bool IsComplete() const { return m_bComplete; }
    // The complete copy, moved out.
    [[nodiscard]] std::string TakeBytes();

private:
    // An item as a save would store it: its place in the new list.
    struct CPlace {
        CItemBase* item;
        int parent;
        int expanded;
    };
    struct CFrame {
        int index; // the new place of the rows' parent, -1 at the top
        HTREEITEM nextRow;
    };
    // Walks rows until `end` places are known or the walk is over; false
    // when the rows do not give every item its place.
    bool WalkRows(std::size_t end, std::chrono::steady_clock::time_point start,
                  std::chrono::steady_clock::duration budget);
    void BeginArchive();
    void StoreRange(int from, int to);

    CMirelDoc& m_document;
    std::unique_ptr<CArchive> m_pArchive;
    CDataArray* m_pItems = nullptr;
    // The rows being walked (null: the collection was written back).
    const CTreeCtrl* m_pRows = nullptr;
    std::vector<CFrame> m_stack;
    std::vector<CPlace> m_places;
    std::vector<char> m_placed;
    bool m_bWalked = false;
    int m_nNext = 0;
    bool m_bComplete = false;
    // What the document was when the slicing began.
    unsigned long long m_nChange = 0;
    std::uint64_t m_nShape = 0;
    std::uint64_t m_nTouches = 0;
    int m_nLeavingListener = 0;
    bool m_bItemsLeft = false;
};
