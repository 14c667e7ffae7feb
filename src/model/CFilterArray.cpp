/*
 * Writes the filters as a count followed by the objects, reads them back in that order, and
 * deletes a filter when its slot is removed.
 */
#include "CFilterArray.h"

#include "CArchive.h"
#include "CFilterBase.h"

IMPLEMENT_SERIAL(CFilterArray, CLappedArray, 1)

CFilterArray::~CFilterArray() { DeleteAll(); }

void CFilterArray::Serialize(CArchive& archive) {
    if (archive.IsStoring()) {
        archive.WriteDword(static_cast<CArchive::DWORD>(GetCount()));
        for (CObject* element : m_arrElements)
            archive.WriteObject(element);
        return;
    }
    const CArchive::DWORD count = archive.ReadDword();
    // Each object's ownership passes to the array; filters read are appended to those already
    // held.
    for (CArchive::DWORD i = 0; i < count; ++i)
        Add(archive.ReadObject(RUNTIME_CLASS(CFilterBase)).release());
}

void CFilterArray::OnRemove(int index) {
    delete GetFilter(index);
    // Null replaces the pointer so the slot cannot reach the deleted filter.
    m_arrElements[static_cast<size_t>(index)] = nullptr;
}

CFilterBase* CFilterArray::GetFilter(int index) const {
    return static_cast<CFilterBase*>(GetAt(index));
}
