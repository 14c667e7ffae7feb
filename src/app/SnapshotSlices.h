#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

class CArchive;
class CDataArray;
class CMirelDoc;

// The bytes a save of the document would write, taken a slice of items at a
// time so that a large document never holds the window for long: the rows
// are written back and the archive begun when the slicing starts, each
// Step stores the next items, and the archive waits in between. The copy is
// of the document as it was when the slicing began; anything that changes
// what a save would write meanwhile (a change marking the document
// modified, a row or item moved, opened or expanded, an item used, items
// destroyed, the collections replaced) makes it stale, and a stale copy is
// never completed: it is of no state the document was ever in.
class CSnapshotSlices final {
public:
    explicit CSnapshotSlices(CMirelDoc& document);
    ~CSnapshotSlices();
    CSnapshotSlices(const CSnapshotSlices&) = delete;
    CSnapshotSlices& operator=(const CSnapshotSlices&) = delete;

    // Stores up to `items` more items, and the rest of the document after
    // the last; stops early once `budget` has passed (zero: no limit). True
    // once the copy is complete. Nothing is stored, and false comes back,
    // when the copy is stale.
    bool Step(int items, std::chrono::steady_clock::duration budget);
    [[nodiscard]] bool IsStale() const;
    [[nodiscard]] bool IsComplete() const { return m_bComplete; }
    // The complete copy, moved out.
    [[nodiscard]] std::string TakeBytes();

private:
    CMirelDoc& m_document;
    std::unique_ptr<CArchive> m_pArchive;
    const CDataArray* m_pItems = nullptr;
    int m_nNext = 0;
    bool m_bComplete = false;
    // What the document was when the slicing began.
    unsigned long long m_nChange = 0;
    std::uint64_t m_nShape = 0;
    std::uint64_t m_nTouches = 0;
    int m_nLeavingListener = 0;
    bool m_bItemsLeft = false;
};
