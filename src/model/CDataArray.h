#pragma once

#include "CArchive.h"
#include "CLappedArray.h"

#include <memory>
#include <vector>

class CItemBase;

// The document's item collection: every stored item of the tree, in pre-order,
// owned. Also the item factory that turns a type code into a new item.
class CDataArray final : public CLappedArray {
    DECLARE_SERIAL(CDataArray)

public:
    CDataArray() = default;
    ~CDataArray() override;

    // Loading with a piece sink on the archive, the items read go to the sink
    // (each knowing its place in the file's collection) and this collection
    // stays empty; the sink hears of an empty collection too.
    void Serialize(CArchive& archive) override;
    // The stored record in parts, for a writer that stores the collection a
    // slice at a time: the head, then the items from `from` up to `to`
    // (every item once, in order, makes the record Serialize writes).
    void StoreHead(CArchive& archive) const;
    void StoreItems(CArchive& archive, int from, int to) const;
    // Deletes the item at `index`.
    void OnRemove(int index) override;

    // Appends the item (taking ownership) and stores its index in it.
    int AppendItem(CItemBase* item);
    [[nodiscard]] CItemBase* GetItem(int index) const;
    // Appends the items in their order (taking ownership), each storing its index.
    void AppendItems(std::vector<std::unique_ptr<CItemBase>>& items);
    // The item's position in the collection, -1 when it is not in it.
    [[nodiscard]] int IndexOf(const CItemBase* item) const;
    // Creates the item of the type code (a plain item for codes outside 0..9),
    // appends it and calls its OnCreated. Null, with nothing added, when the
    // item cannot be made.
    CItemBase* CreateItem(int type);
    // Takes `item` out of the collection (later items move up) and hands its
    // ownership to the caller; null when it is not in the collection.
    std::unique_ptr<CItemBase> ReleaseItem(CItemBase* item);
    // Inserts `block` at `position` (clamped to 0..count), taking ownership.
    // The items already at and after `position` move down by the block's
    // size, and every parent position of the items already held that points
    // at or after `position` moves with them, so the tree keeps its shape.
    // The block's own parent positions are stored as the caller set them.
    void InsertItems(int position, std::vector<std::unique_ptr<CItemBase>> block);
    // Puts the items from `first` on in the order of `tail` (the same
    // items, each once); those before `first` stay. Each item from there on
    // learns its new position; parent positions are the caller's to set.
    void Rearrange(int first, std::vector<CItemBase*> tail);

private:
    static std::unique_ptr<CObject> ReadElement(CArchive& archive);
    static void ReadInPieces(CArchive& archive, CArchive::DWORD count,
                             const CArchive::CPieceSink& sink);
};
