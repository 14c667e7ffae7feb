#include "CDataArray.h"
#include "ShapeChanges.h"

#include "CArchive.h"
#include "CArchiveException.h"
#include "CItemFactory.h"
#include "CItemBase.h"

#include <algorithm>
#include <cassert>
#include <new>

IMPLEMENT_SERIAL(CDataArray, CLappedArray, 1)

CDataArray::~CDataArray() {
    DeleteAll();
}

void CDataArray::Serialize(CArchive& archive) {
    if (archive.IsStoring()) {
        StoreHead(archive);
        StoreItems(archive, 0, GetCount());
        return;
    }
    m_nReserved = static_cast<int>(archive.ReadDword());
    const CArchive::DWORD count = archive.ReadDword();
    const CArchive::CPieceSink& sink = archive.GetPieceSink();
    if (sink.take) {
        ReadInPieces(archive, count, sink);
        return;
    }
    // No reserve from the count: a damaged count must end in "end of file",
    // not in an enormous allocation.
    for (CArchive::DWORD i = 0; i < count; ++i) {
        std::unique_ptr<CObject> object = ReadElement(archive);
        auto* item = static_cast<CItemBase*>(object.release());
        item->SetIndex(AppendUncounted(item));
    }
    // One count for the collection read, not two atomic ones per item.
    NoteShapeChange();
}

std::unique_ptr<CObject> CDataArray::ReadElement(CArchive& archive) {
    std::unique_ptr<CObject> object = archive.ReadObject(RUNTIME_CLASS(CItemBase));
    if (!object)
        throw CArchiveException(CArchiveException::Cause::badIndex, "null item in the collection");
    return object;
}

void CDataArray::ReadInPieces(CArchive& archive, CArchive::DWORD count,
                              const CArchive::CPieceSink& sink) {
    std::vector<std::unique_ptr<CObject>> piece;
    std::size_t pieceSize = std::max<std::size_t>(sink.firstPiece, 1);
    for (CArchive::DWORD i = 0; i < count; ++i) {
        std::unique_ptr<CObject> object = ReadElement(archive);
        // Each item knows the place it will have in the collection it ends in.
        static_cast<CItemBase*>(object.get())->SetIndex(static_cast<int>(i));
        piece.push_back(std::move(object));
        if (piece.size() >= pieceSize) {
            sink.take(piece, count);
            piece.clear();
            pieceSize = std::min(pieceSize * 2, std::max(sink.largestPiece, pieceSize));
        }
    }
    if (!piece.empty() || count == 0)
        sink.take(piece, count);
}

void CDataArray::StoreHead(CArchive& archive) const {
    archive.WriteDword(static_cast<CArchive::DWORD>(m_nReserved));
    archive.WriteDword(static_cast<CArchive::DWORD>(GetCount()));
}

void CDataArray::StoreItems(CArchive& archive, int from, int to) const {
    // An item is in one collection once: nothing refers to it again.
    for (int i = std::max(from, 0); i < std::min(to, GetCount()); ++i)
        archive.WriteUnsharedObject(m_arrElements[static_cast<std::size_t>(i)]);
}

void CDataArray::OnRemove(int index) {
    delete GetItem(index);
    m_arrElements[static_cast<size_t>(index)] = nullptr;
    NoteShapeChange();
}

int CDataArray::AppendItem(CItemBase* item) {
    int index = Add(item);
    item->SetIndex(index);
    return index;
}

void CDataArray::AppendItems(std::vector<std::unique_ptr<CItemBase>>& items) {
    m_arrElements.reserve(m_arrElements.size() + items.size());
    for (std::unique_ptr<CItemBase>& item : items) {
        CItemBase* appended = item.release();
        appended->SetIndex(AppendUncounted(appended));
    }
    items.clear();
    NoteShapeChange();
}

CItemBase* CDataArray::GetItem(int index) const {
    return static_cast<CItemBase*>(GetAt(index));
}

int CDataArray::IndexOf(const CItemBase* item) const {
    if (!item)
        return -1; // a removed item leaves a null behind, which is no item
    // The index the item keeps is right unless the collection was changed
    // behind its back.
    if (const int index = item->GetIndex(); GetItem(index) == item)
        return index;
    for (int i = 0; i < GetCount(); ++i) {
        if (GetItem(i) == item)
            return i;
    }
    return -1;
}

std::unique_ptr<CItemBase> CDataArray::ReleaseItem(CItemBase* item) {
    const int index = IndexOf(item);
    if (index < 0)
        return nullptr;
    m_arrElements.erase(m_arrElements.begin() + index);
    NoteShapeChange();
    // The items after it keep knowing their place, so that finding them
    // stays a lookup rather than a search; the item taken out is usually the
    // last one (an add taken back).
    for (int i = index; i < GetCount(); ++i) {
        if (CItemBase* later = GetItem(i))
            later->SetIndex(i);
        OnRenumber(m_arrElements[static_cast<size_t>(i)], i);
    }
    return std::unique_ptr<CItemBase>(item);
}

void CDataArray::InsertItems(int position, std::vector<std::unique_ptr<CItemBase>> block) {
    const int count = GetCount();
    position = std::clamp(position, 0, count);
    const int size = static_cast<int>(block.size());
    if (size == 0)
        return;
    // Parent positions out of range stay out of range: an item whose stored
    // parent did not exist must not gain one from the insertion.
    for (CObject* element : m_arrElements) {
        auto* item = static_cast<CItemBase*>(element);
        if (item && item->GetParentIndex() >= position)
            item->SetParentIndex(item->GetParentIndex() + size);
    }
    std::vector<CObject*> inserted;
    inserted.reserve(block.size());
    for (std::unique_ptr<CItemBase>& item : block)
        inserted.push_back(item.get());
    m_arrElements.insert(m_arrElements.begin() + position, inserted.begin(), inserted.end());
    NoteShapeChange();
    for (std::unique_ptr<CItemBase>& item : block)
        (void)item.release();
    for (int i = position; i < GetCount(); ++i) {
        if (CItemBase* item = GetItem(i))
            item->SetIndex(i);
    }
    RenumberAll();
}

void CDataArray::Rearrange(int first, std::vector<CItemBase*> tail) {
    assert(first >= 0 && static_cast<size_t>(first) + tail.size() == m_arrElements.size() &&
           "the same items, each once");
    std::copy(tail.begin(), tail.end(), m_arrElements.begin() + first);
    NoteShapeChange();
    // The items before `first` keep their numbers; a million items need not
    // all be told so.
    for (int i = first; i < GetCount(); ++i) {
        if (CItemBase* item = GetItem(i))
            item->SetIndex(i);
        OnRenumber(m_arrElements[static_cast<size_t>(i)], i);
    }
}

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
