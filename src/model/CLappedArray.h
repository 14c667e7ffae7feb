#pragma once

#include "CObject.h"

#include <vector>

// An ordered array of object pointers with hooks for removal and renumbering;
// the common base of the item collection and the filter collection. The
// array itself owns nothing: subclasses decide in OnRemove.
class CLappedArray : public CObject {
    DECLARE_SERIAL(CLappedArray)

public:
    CLappedArray() = default;
    ~CLappedArray() override;
    CLappedArray(const CLappedArray&) = delete;
    CLappedArray& operator=(const CLappedArray&) = delete;

    // Moves the element at `index` so that it ends up at `newPlace`; indexes
    // out of range change nothing.
    virtual void MoveItem(int index, int newPlace);
    // Called for each element that leaves the array through DeleteAll.
    virtual void OnRemove(int index);
    // Called for every element after each change of the array.
    virtual void OnRenumber(CObject* element, int newIndex);

    // Appends and returns the new element's index.
    int Add(CObject* element);
    [[nodiscard]] int GetCount() const { return static_cast<int>(m_arrElements.size()); }
    // The word stored with the collection, kept as the file had it.
    [[nodiscard]] int GetReserved() const { return m_nReserved; }
    void SetReserved(int reserved) { m_nReserved = reserved; }
    // Null for an index outside the array.
    [[nodiscard]] CObject* GetAt(int index) const;
    // Empties the array without deleting the elements.
    void RemoveAll();
    // OnRemove for every index from 0 upwards, then empties the array.
    void DeleteAll();

protected:
    // Add without counting a shape change, for a caller that counts one for
    // many elements.
    int AppendUncounted(CObject* element);
    void RenumberAll();

    // Subclasses that own their elements call DeleteAll from their own
    // destructor, while their OnRemove is still theirs.
    int m_nReserved = 0; // stored by the item collection; 0 unless a file said otherwise
    std::vector<CObject*> m_arrElements;
};
