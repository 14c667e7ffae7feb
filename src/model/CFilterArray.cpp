#include "CFilterArray.h"

#include "CFilterBase.h"

IMPLEMENT_SERIAL(CFilterArray, CLappedArray, 1)

CFilterArray::~CFilterArray() { DeleteAll(); }

void CFilterArray::Serialize(CArchive&) {}

void CFilterArray::OnRemove(int index) {
    delete GetFilter(index);
    m_arrElements[static_cast<size_t>(index)] = nullptr;
}

CFilterBase* CFilterArray::GetFilter(int index) const {
    return static_cast<CFilterBase*>(GetAt(index));
}
