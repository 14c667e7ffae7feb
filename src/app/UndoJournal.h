#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class CDataArray;
class CItemBase;

// Where an item's row sits among the stored rows: below `parent` (null: the
// top level), right after `previous` (null: first). Transient rows (a
// directory's listing) are never a place: they are not stored.
struct CRowPlace {
    CItemBase* parent = nullptr;
    CItemBase* previous = nullptr;
};

// Rows and whether each is open, for a subtree and the parents around a move.
using CRowExpansions = std::vector<std::pair<CItemBase*, bool>>;

// What a step of the journal asks of the tree on screen: the item view
// carries out every change of shape the user made, and takes them back the
// same way. The view the document finds as its rows is the one the
// commands went through.
class IJournalRows {
public:
    virtual ~IJournalRows() = default;

    // The view is up and shows the document's rows.
    [[nodiscard]] virtual bool ShowsRows() const = 0;
    // Every stored item has its row, and no row stands in for another
    // (nothing filtered out, hidden or lifted): then the rows alone are the
    // stored tree, and a change to them is the change to the document.
    [[nodiscard]] virtual bool RowsHoldEveryItem() const = 0;
    // While on, every stored item gets its row whatever the filter and the
    // hidden flags say, so that a step can be taken back on rows even when
    // the user has since narrowed what is shown. Turning it on or off
    // writes the rows back and builds them again.
    virtual void ShowEveryItem(bool on) = 0;

    [[nodiscard]] virtual CRowPlace PlaceOf(const CItemBase& item) const = 0;
    // Moves the item's row, with its subtree, to `place`.
    virtual bool MoveItemRow(CItemBase& item, const CRowPlace& place) = 0;
    // Gives the item (a leaf) a row at `place`.
    virtual bool InsertItemRowAt(CItemBase& item, const CRowPlace& place) = 0;
    // Takes the row of the item (a leaf) away; the item stays.
    virtual void RemoveItemRow(CItemBase& item) = 0;
    // Whether the rows of the item's subtree (the item first, in tree order)
    // are open.
    virtual void AppendExpansions(CItemBase& item, CRowExpansions& out) const = 0;
    virtual void ApplyExpansions(const CRowExpansions& expansions) = 0;
    // The item's row selected (null: the selection stays where it is).
    virtual void SelectItemRow(CItemBase* item) = 0;
    // Whether both items have rows and the item's lies below the other's;
    // nothing when either has no row.
    [[nodiscard]] virtual std::optional<bool> RowIsBelow(const CItemBase& item,
                                                         const CItemBase& ancestor) const = 0;
};

// An item's stored record without its place in the collection, and back:
// what a step keeps of an item whose fields change.
[[nodiscard]] std::string ItemRecordBytes(CItemBase& item);
// Reads the record into the item itself; its place in the collection and
// its row stay. False, the item untouched, when the bytes do not read.
bool RestoreItemRecord(CItemBase& item, const std::string& bytes);

// One change a command made, which can be taken back and made again on the
// live document: nothing is read from or written to a file.
class CJournalEntry {
public:
    struct CContext {
        IJournalRows& rows;
        CDataArray& items;
        // The item's fields changed: every view shows them again.
        std::function<void(CItemBase&)> fieldsChanged;
        // The item leaves the tree (its add is taken back): whatever holds it lets go.
        std::function<void(CItemBase&)> leaving;
    };

    virtual ~CJournalEntry() = default;
    virtual void Undo(CContext& context) = 0;
    virtual void Redo(CContext& context) = 0;
    // The items the entry names, to be renamed when the document's items
    // are made anew from bytes.
    virtual void RenameItems(const std::unordered_map<CItemBase*, CItemBase*>& renamed) = 0;
    [[nodiscard]] virtual std::size_t MemoryBytes() const = 0;
    // The entry changes nothing (fields that came back to their bytes).
    [[nodiscard]] virtual bool IsEmpty() const { return false; }
    // The item this entry leaves selected after an undo or a redo.
    [[nodiscard]] virtual CItemBase* FocusItem(bool undone) const = 0;
};

// Fields of one item, as its record before and after.
[[nodiscard]] std::unique_ptr<CJournalEntry> MakeFieldsEntry(CItemBase& item, std::string before);
// Finishes a fields entry: the item's record as it is now.
void CompleteFieldsEntry(CJournalEntry& entry);
[[nodiscard]] CItemBase* FieldsEntryItem(const CJournalEntry& entry);

[[nodiscard]] std::unique_ptr<CJournalEntry>
MakeMoveEntry(CItemBase& item, const CRowPlace& from, CRowExpansions expansionsBefore,
              const CRowPlace& to, CRowExpansions expansionsAfter);
// A new item that was given its row at `place`; the collection holds it.
[[nodiscard]] std::unique_ptr<CJournalEntry> MakeAddEntry(CItemBase& item, const CRowPlace& place,
                                                         CRowExpansions expansions);
