/*
 * Keeps an ordered list of object pointers and reports changes to subclasses through two hooks
 * that do nothing here. Changes also go to NoteShapeChange, except in AppendUncounted, whose
 * caller must do that itself.
 */
#include "CLappedArray.h"
#include "ShapeChanges.h"

IMPLEMENT_SERIAL(CLappedArray, CObject, 1)

CLappedArray::~CLappedArray() {
    // During this destructor the call reaches this class's empty OnRemove, not a subclass's.
    DeleteAll();
}

void CLappedArray::MoveItem(int index, int newPlace) {
    const int count = GetCount();
    if (index < 0 || index >= count || newPlace < 0 || newPlace >= count || index == newPlace)
        return;
    CObject* element = m_arrElements[static_cast<size_t>(index)];
    // newPlace counts positions after the removal: moving index 1 to 3 in A B C D gives A C D,
    // then A C D B.
    m_arrElements.erase(m_arrElements.begin() + index);
    m_arrElements.insert(m_arrElements.begin() + newPlace, element);
    NoteShapeChange();
    RenumberAll();
}

void CLappedArray::OnRemove(int) {}

void CLappedArray::OnRenumber(CObject*, int) {}

int CLappedArray::Add(CObject* element) {
    NoteShapeChange();
    return AppendUncounted(element);
}

int CLappedArray::AppendUncounted(CObject* element) {
    m_arrElements.push_back(element);
    // Renumbering everything on each append would make loading quadratic; the
    // hook does nothing in any collection, so only the new element is told.
    const int index = GetCount() - 1;
    OnRenumber(element, index);
    return index;
}

CObject* CLappedArray::GetAt(int index) const {
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_arrElements[static_cast<size_t>(index)];
}

void CLappedArray::RemoveAll() {
    m_arrElements.clear();
    NoteShapeChange();
}

void CLappedArray::DeleteAll() {
    // The array stays filled while the hooks run, so OnRemove can still fetch its element by
    // index.
    for (int i = 0; i < GetCount(); ++i)
        OnRemove(i);
    m_arrElements.clear();
    NoteShapeChange();
}

void CLappedArray::RenumberAll() {
    for (int i = 0; i < GetCount(); ++i)
        OnRenumber(m_arrElements[static_cast<size_t>(i)], i);
}
