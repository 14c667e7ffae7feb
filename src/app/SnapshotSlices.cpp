#include "SnapshotSlices.h"

#include "CArchive.h"
#include "CDataArray.h"
#include "CFilterArray.h"
#include "CItemBase.h"
#include "CMirelDoc.h"
#include "Messages.h"
#include "ShapeChanges.h"

namespace {
// The clock is read every few hundred items or rows: one takes well under a
// microsecond.
constexpr int kBetweenClocks = 256;

const CTreeCtrl* StoredRowsOf(const CMirelDoc& document) {
    for (IDocumentView* view : document.GetViews()) {
        if (const auto* rows = dynamic_cast<const IStoredRows*>(view)) {
            if (const CTreeCtrl* tree = rows->StoredTreeRows())
                return tree;
        }
    }
    return nullptr;
}
} // namespace

CSnapshotSlices::CSnapshotSlices(CMirelDoc& document)
    : m_document(document), m_pArchive(std::make_unique<CArchive>()) {
    m_nLeavingListener =
        m_document.AddItemsLeavingListener([this](const CMirelDoc::CLeavingItems*) { m_bItemsLeft = true; });
    m_pItems = m_document.GetItems();
    m_pRows = m_pItems ? StoredRowsOf(m_document) : nullptr;
    if (m_pRows) {
        // A rename still being typed is left to its end: until then the
        // name is the old one, as the tree was before it began.
        m_places.reserve(static_cast<std::size_t>(m_pItems->GetCount()));
        m_placed.assign(static_cast<std::size_t>(m_pItems->GetCount()), 0);
        m_stack.push_back({-1, m_pRows->GetRootItem()});
    } else {
        // The rows as displayed are the tree a save writes. Writing them
        // back costs nothing while they have not changed since the last time.
        m_document.UpdateAllViews(nullptr, HINT_STORE_ROWS);
        m_pItems = m_document.GetItems();
        m_bWalked = true;
        if (m_pItems)
            BeginArchive();
        else
            m_bItemsLeft = true; // a document that never had collections: taken whole
    }
    m_nChange = m_document.GetChangeCount();
    m_nShape = ShapeChangeCount();
    m_nTouches = CItemBase::TouchCount();
}

CSnapshotSlices::~CSnapshotSlices() {
    m_document.RemoveItemsLeavingListener(m_nLeavingListener);
}

void CSnapshotSlices::BeginArchive() {
    // As CMirelDoc::Serialize stores itself, with the collection's record
    // left open for the items.
    m_document.ReserveFor(*m_pArchive);
    m_pArchive->WriteDword(static_cast<CArchive::DWORD>(m_document.GetReserved()));
    m_pArchive->WriteObjectHead(*m_pItems);
    m_pItems->StoreHead(*m_pArchive);
}

bool CSnapshotSlices::IsStale() const {
    // The counters first: the collection compared last may be a new one at
    // the old one's address.
    if (m_bItemsLeft || m_document.GetChangeCount() != m_nChange || ShapeChangeCount() != m_nShape ||
        CItemBase::TouchCount() != m_nTouches || m_document.GetItems() != m_pItems)
        return true;
    // The rows still being walked go with their view (the frame makes a
    // new one at every switch).
    return m_pRows && !m_bWalked && StoredRowsOf(m_document) != m_pRows;
}

bool CSnapshotSlices::WalkRows(std::size_t end, std::chrono::steady_clock::time_point start,
                               std::chrono::steady_clock::duration budget) {
    // The rows in tree order, as the view writes them back: a row without a
    // stored item is passed over with the rows below it, and so is a second
    // row of an item already placed.
    // Once every item has its place, what rows remain are only passed over.
    for (int walked = 0; !m_stack.empty(); ++walked) {
        if (m_places.size() >= end && m_places.size() < m_placed.size())
            break;
        if (budget.count() > 0 && walked % kBetweenClocks == kBetweenClocks - 1 &&
            std::chrono::steady_clock::now() - start >= budget)
            return true;
        CFrame& frame = m_stack.back();
        HTREEITEM row = frame.nextRow;
        if (!row) {
            m_stack.pop_back();
            continue;
        }
        frame.nextRow = m_pRows->GetNextSiblingItem(row);
        CItemBase* item = ItemOfRow(*m_pRows, row);
        if (!item || item->IsTransient())
            continue;
        const int position = m_pItems->IndexOf(item);
        if (position < 0)
            return false; // a row of an item the collection does not hold
        if (m_placed[static_cast<std::size_t>(position)])
            continue;
        m_placed[static_cast<std::size_t>(position)] = 1;
        const int index = static_cast<int>(m_places.size());
        m_places.push_back({item, frame.index, m_pRows->IsExpanded(row) ? 1 : 0});
        m_stack.push_back({index, m_pRows->GetChildItem(row)});
    }
    return true;
}

void CSnapshotSlices::StoreRange(int from, int to) {
    if (!m_pRows) {
        m_pItems->StoreItems(*m_pArchive, from, to);
        return;
    }
    // Each item is stored with the place a write-back would give it, then
    // given back its own: the collection stays as the view left it.
    for (int i = from; i < to; ++i) {
        const CPlace& place = m_places[static_cast<std::size_t>(i)];
        CItemBase& item = *place.item;
        const int index = item.GetIndex();
        const int parent = item.GetParentIndex();
        const int expanded = item.GetExpanded();
        item.SetIndex(i);
        if (place.parent >= 0)
            item.SetParentIndex(place.parent);
        else
            item.ClearParentIndex();
        item.SetExpanded(place.expanded);
        m_pArchive->WriteUnsharedObject(&item);
        item.SetIndex(index);
        if (parent >= 0)
            item.SetParentIndex(parent);
        else
            item.ClearParentIndex();
        item.SetExpanded(expanded);
    }
}

bool CSnapshotSlices::Step(int items, std::chrono::steady_clock::duration budget) {
    if (m_bComplete)
        return true;
    if (IsStale())
        return false;
    const auto start = std::chrono::steady_clock::now();
    const int count = m_pItems->GetCount();
    if (!m_bWalked) {
        const std::size_t end =
            items <= 0 ? m_placed.size() : m_places.size() + static_cast<std::size_t>(items);
        if (!WalkRows(end, start, budget) || (m_stack.empty() && m_places.size() != m_placed.size())) {
            // The rows leave an item out after all: the long way, at once.
            m_pRows = nullptr;
            m_places.clear();
            m_document.UpdateAllViews(nullptr, HINT_STORE_ROWS);
            m_bWalked = true;
            BeginArchive();
        } else if (m_stack.empty()) {
            m_bWalked = true;
            BeginArchive();
        }
        // Storing with the places moves the shape's count, and so may
        // writing back: neither is a change to the document.
        m_nShape = ShapeChangeCount();
        return false;
    }
    const int end = items <= 0 || items >= count - m_nNext ? count : m_nNext + items;
    while (m_nNext < end) {
        const int next = std::min(end, m_nNext + kBetweenClocks);
        StoreRange(m_nNext, next);
        m_nNext = next;
        if (budget.count() > 0 && m_nNext < end && std::chrono::steady_clock::now() - start >= budget)
            break;
    }
    m_nShape = ShapeChangeCount();
    if (m_nNext < count)
        return false;
    m_pArchive->WriteObject(m_document.GetFilters());
    m_bComplete = true;
    return true;
}

std::string CSnapshotSlices::TakeBytes() {
    return m_pArchive->TakeBuffer();
}
