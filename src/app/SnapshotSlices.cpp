#include "SnapshotSlices.h"

#include "CArchive.h"
#include "CDataArray.h"
#include "CFilterArray.h"
#include "CItemBase.h"
#include "CMirelDoc.h"
#include "Messages.h"
#include "ShapeChanges.h"

CSnapshotSlices::CSnapshotSlices(CMirelDoc& document)
    : m_document(document), m_pArchive(std::make_unique<CArchive>()) {
    // The rows as displayed are the tree a save writes. Writing them back
    // costs nothing while they have not changed since the last time.
    m_document.UpdateAllViews(nullptr, HINT_STORE_ROWS);
    m_pItems = m_document.GetItems();
    m_nChange = m_document.GetChangeCount();
    m_nShape = ShapeChangeCount();
    m_nTouches = CItemBase::TouchCount();
    m_nLeavingListener =
        m_document.AddItemsLeavingListener([this](const CMirelDoc::CLeavingItems*) { m_bItemsLeft = true; });
    if (!m_pItems) {
        // A document that never had collections stores as an empty one.
        m_bItemsLeft = true;
        return;
    }
    // As CMirelDoc::Serialize stores itself, with the collection's record
    // left open for the items.
    m_document.ReserveFor(*m_pArchive);
    m_pArchive->WriteDword(static_cast<CArchive::DWORD>(m_document.GetReserved()));
    m_pArchive->WriteObjectHead(*m_pItems);
    m_pItems->StoreHead(*m_pArchive);
}

CSnapshotSlices::~CSnapshotSlices() {
    m_document.RemoveItemsLeavingListener(m_nLeavingListener);
}

bool CSnapshotSlices::IsStale() const {
    // The counters first: the collection compared last may be a new one at
    // the old one's address.
    return m_bItemsLeft || m_document.GetChangeCount() != m_nChange || ShapeChangeCount() != m_nShape ||
           CItemBase::TouchCount() != m_nTouches || m_document.GetItems() != m_pItems;
}

bool CSnapshotSlices::Step(int items, std::chrono::steady_clock::duration budget) {
    if (m_bComplete)
        return true;
    if (IsStale())
        return false;
    const auto start = std::chrono::steady_clock::now();
    const int count = m_pItems->GetCount();
    const int end = items <= 0 || items >= count - m_nNext ? count : m_nNext + items;
    // The clock is read every few hundred items: an item takes well under
    // a microsecond.
    constexpr int kItemsBetweenClocks = 256;
    while (m_nNext < end) {
        const int next = std::min(end, m_nNext + kItemsBetweenClocks);
        m_pItems->StoreItems(*m_pArchive, m_nNext, next);
        m_nNext = next;
        if (budget.count() > 0 && m_nNext < end && std::chrono::steady_clock::now() - start >= budget)
            return false;
    }
    if (m_nNext < count)
        return false;
    m_pArchive->WriteObject(m_document.GetFilters());
    m_bComplete = true;
    return true;
}

std::string CSnapshotSlices::TakeBytes() {
    return m_pArchive->TakeBuffer();
}
