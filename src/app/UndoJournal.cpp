/*
 * Turns one change to an item, be it edited fields, a moved row or an addition, into an entry that
 * can take it back and make it again. Callers get entries from the Make functions and see only
 * CJournalEntry; Undo and Redo work on the live document through the context. Entries name items
 * by raw pointer, so RenameItems has to reach each stored pointer when items are made anew.
 */
#include "UndoJournal.h"

#include "CArchive.h"
#include "CDataArray.h"
#include "CItemBase.h"

#include <exception>

// Serialize works both ways: a default-made archive collects the item's bytes here, one made from
// bytes fills the item in RestoreItemRecord. Hence the item is not const.
std::string ItemRecordBytes(CItemBase& item) {
    CArchive archive;
    item.Serialize(archive);
    return archive.TakeBuffer();
}

bool RestoreItemRecord(CItemBase& item, const std::string& bytes) {
    // The record names the item's place as the last write-back left it;
    // the place it has now is the one the collection and the rows agree on.
    const int index = item.GetIndex();
    const int parentIndex = item.GetParentIndex();
    try {
        CArchive archive(bytes);
        item.Serialize(archive);
    } catch (const std::exception&) {
        return false;
    }
    // An item now at index 7 under parent 3, whose record says 5 and 2, gets the record's fields
    // but stays at 7 and 3.
    item.SetIndex(index);
    if (parentIndex >= 0)
        item.SetParentIndex(parentIndex);
    else
        item.ClearParentIndex();
    return true;
}

namespace {
// Takes the pointer by reference so that the entry's own field changes. Null stays null, and an
// item absent from the map keeps its pointer.
void Rename(CItemBase*& item, const std::unordered_map<CItemBase*, CItemBase*>& renamed) {
    if (!item)
        return;
    if (auto found = renamed.find(item); found != renamed.end())
        item = found->second;
}

void Rename(CRowPlace& place, const std::unordered_map<CItemBase*, CItemBase*>& renamed) {
    Rename(place.parent, renamed);
    Rename(place.previous, renamed);
}

void Rename(CRowExpansions& expansions,
            const std::unordered_map<CItemBase*, CItemBase*>& renamed) {
    for (auto& [item, expanded] : expansions)
        Rename(item, renamed);
}

class CFieldsEntry final : public CJournalEntry {
public:
    CFieldsEntry(CItemBase& item, std::string before) : m_item(&item), m_before(std::move(before)) {}

    // Reads the live item, so it has to run after the change and before the first Redo. Another
    // call replaces the after record and keeps the before one.
    void Complete() { m_after = ItemRecordBytes(*m_item); }
    [[nodiscard]] CItemBase* Item() const { return m_item; }

    void Undo(CContext& context) override { Restore(context, m_before); }
    void Redo(CContext& context) override { Restore(context, m_after); }
    void RenameItems(const std::unordered_map<CItemBase*, CItemBase*>& renamed) override {
        Rename(m_item, renamed);
    }
    [[nodiscard]] std::size_t MemoryBytes() const override {
        return sizeof(*this) + m_before.capacity() + m_after.capacity();
    }
    [[nodiscard]] bool IsEmpty() const override { return m_before == m_after; }
    [[nodiscard]] CItemBase* FocusItem(bool) const override { return m_item; }

private:
    void Restore(CContext& context, const std::string& bytes) {
        if (RestoreItemRecord(*m_item, bytes))
            context.fieldsChanged(*m_item);
    }

    CItemBase* m_item;
    std::string m_before;
    std::string m_after;
};

class CMoveEntry final : public CJournalEntry {
public:
    CMoveEntry(CItemBase& item, const CRowPlace& from, CRowExpansions before, const CRowPlace& to,
               CRowExpansions after)
        : m_item(&item), m_from(from), m_to(to), m_before(std::move(before)),
          m_after(std::move(after)) {}

    void Undo(CContext& context) override {
        // The row takes its subtree along, so one item and two places describe the whole move.
        context.rows.MoveItemRow(*m_item, m_from);
        context.rows.ApplyExpansions(m_before);
    }
    void Redo(CContext& context) override {
        context.rows.MoveItemRow(*m_item, m_to);
        context.rows.ApplyExpansions(m_after);
    }
    void RenameItems(const std::unordered_map<CItemBase*, CItemBase*>& renamed) override {
        Rename(m_item, renamed);
        Rename(m_from, renamed);
        Rename(m_to, renamed);
        Rename(m_before, renamed);
        Rename(m_after, renamed);
    }
    [[nodiscard]] std::size_t MemoryBytes() const override {
        return sizeof(*this) +
               (m_before.capacity() + m_after.capacity()) * sizeof(CRowExpansions::value_type);
    }
    [[nodiscard]] CItemBase* FocusItem(bool) const override { return m_item; }

private:
    CItemBase* m_item;
    CRowPlace m_from;
    CRowPlace m_to;
    CRowExpansions m_before;
    CRowExpansions m_after;
};

// Ownership passes back and forth: the collection holds the item while the add stands, m_owned
// after an Undo. The object survives the exchange, so m_item stays valid; destroying an undone
// entry deletes the item.
class CAddEntry final : public CJournalEntry {
public:
    CAddEntry(CItemBase& item, const CRowPlace& place, CRowExpansions expansions)
        : m_item(&item), m_place(place), m_expansions(std::move(expansions)) {}

    void Undo(CContext& context) override {
        // Holders let go first, while the item still has its row and its place in the collection.
        context.leaving(*m_item);
        context.rows.RemoveItemRow(*m_item);
        m_owned = context.items.ReleaseItem(m_item);
        context.rows.ApplyExpansions(m_expansions);
    }
    void Redo(CContext& context) override {
        if (!m_owned)
            return;
        context.items.AppendItem(m_owned.release());
        if (m_place.parent) {
            // The place keeps a pointer, not a number, so the index is looked up afresh: a parent
            // at 4 when the item was added may be at 6 by now.
            if (const int parent = context.items.IndexOf(m_place.parent); parent >= 0)
                m_item->SetParentIndex(parent);
        } else {
            m_item->ClearParentIndex();
        }
        context.rows.InsertItemRowAt(*m_item, m_place);
    }
    void RenameItems(const std::unordered_map<CItemBase*, CItemBase*>& renamed) override {
        // An item the entry holds is in no collection: nothing renames it.
        if (!m_owned)
            Rename(m_item, renamed);
        Rename(m_place, renamed);
        Rename(m_expansions, renamed);
    }
    [[nodiscard]] std::size_t MemoryBytes() const override {
        return sizeof(*this) + m_expansions.capacity() * sizeof(CRowExpansions::value_type) +
               (m_owned ? 256 : 0);
    }
    [[nodiscard]] CItemBase* FocusItem(bool undone) const override {
        // After an undo the item has no row, so the focus goes to the sibling before it, else to
        // its parent. Null, for a first top-level item, leaves the selection alone.
        return undone ? (m_place.previous ? m_place.previous : m_place.parent) : m_item;
    }

private:
    CItemBase* m_item;
    CRowPlace m_place;
    CRowExpansions m_expansions;
    std::unique_ptr<CItemBase> m_owned;
};
} // namespace

std::unique_ptr<CJournalEntry> MakeFieldsEntry(CItemBase& item, std::string before) {
    return std::make_unique<CFieldsEntry>(item, std::move(before));
}

void CompleteFieldsEntry(CJournalEntry& entry) {
    // The cast is unchecked: the entry must come from MakeFieldsEntry.
    static_cast<CFieldsEntry&>(entry).Complete();
}

CItemBase* FieldsEntryItem(const CJournalEntry& entry) {
    // Other kinds of entry give null, so callers can also use this to recognise a fields entry.
    const auto* fields = dynamic_cast<const CFieldsEntry*>(&entry);
    return fields ? fields->Item() : nullptr;
}

std::unique_ptr<CJournalEntry> MakeMoveEntry(CItemBase& item, const CRowPlace& from,
                                             CRowExpansions expansionsBefore, const CRowPlace& to,
                                             CRowExpansions expansionsAfter) {
    return std::make_unique<CMoveEntry>(item, from, std::move(expansionsBefore), to,
                                        std::move(expansionsAfter));
}

std::unique_ptr<CJournalEntry> MakeAddEntry(CItemBase& item, const CRowPlace& place,
                                            CRowExpansions expansions) {
    return std::make_unique<CAddEntry>(item, place, std::move(expansions));
}
