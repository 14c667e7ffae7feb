#pragma once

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

    void Serialize(CArchive& archive) override;
    // Deletes the item at `index`.
    void OnRemove(int index) override;

    // Appends the item (taking ownership) and stores its index in it.
    int AppendItem(CItemBase* item);
    [[nodiscard]] CItemBase* GetItem(int index) const;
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
};
