#include "CDataArray.h"

#include "CItemFactory.h"
#include "CItemBase.h"

#include <new>

IMPLEMENT_SERIAL(CDataArray, CLappedArray, 1)

CDataArray::~CDataArray() { DeleteAll(); }

void CDataArray::Serialize(CArchive&) {}

void CDataArray::OnRemove(int index) {
    delete GetItem(index);
    m_arrElements[static_cast<size_t>(index)] = nullptr;
}

int CDataArray::AppendItem(CItemBase* item) {
    int index = Add(item);
    item->SetIndex(index);
    return index;
}

CItemBase* CDataArray::GetItem(int index) const { return static_cast<CItemBase*>(GetAt(index)); }

CItemBase* CDataArray::CreateItem(int type) {
    CItemBase* item = nullptr;
    try {
        item = NewItemOfType(type).release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    AppendItem(item);
    item->OnCreated();
    return item;
}
