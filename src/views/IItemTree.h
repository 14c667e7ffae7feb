#pragma once

#include "CTreeCtrl.h"
#include "Types.h"

#include <string>
#include <string_view>
#include <unordered_set>

class CItemBase;
class CItemRss;
class CMirelDoc;
class CWnd;
class IItemDialogs;

// What the item view's command groups may do with the tree on screen: the
// few operations they need, so that none of them reaches into the view's
// fields or into another group. The item view (and the chart view, which
// derives from it) is the one implementation.
class IItemTree {
public:
    virtual ~IItemTree() = default;

    // The document shown (null while the view has none).
    [[nodiscard]] virtual CMirelDoc* GetDocument() const = 0;
    // The rows on screen, to read and to take rows away.
    [[nodiscard]] virtual CTreeCtrl& Rows() = 0;
    [[nodiscard]] virtual CItemBase* ItemAt(HTREEITEM row) const = 0;
    // The window items talk to when they run (a directory lists itself there).
    [[nodiscard]] virtual CWnd& Window() = 0;
    [[nodiscard]] virtual CItemBase* GetSelectedItem() const = 0;
    // Moves the caret to the row (null: none); the document's current item
    // follows and the other views are told.
    virtual void SelectRow(HTREEITEM row) = 0;
    // Opens the row's ancestors and selects it.
    virtual void RevealRow(HTREEITEM row) = 0;
    // Inserts the item's row under `parent` (null: top level) after `after`,
    // applying the filter and the hidden rule; null when it gets no row.
    virtual HTREEITEM InsertItemRow(CItemBase* item, HTREEITEM parent, HTREEITEM after) = 0;
    // Moves the row and its subtree under `newParent` after `after` (null:
    // first); the new row, or null when it could not be placed.
    virtual HTREEITEM MoveRow(HTREEITEM source, HTREEITEM newParent, HTREEITEM after) = 0;
    // Replaces one column's text of the row.
    virtual int SetColumnText(HTREEITEM row, int column, std::string_view text) = 0;
    // Opens the in-place rename on the row.
    virtual void EditLabel(HTREEITEM row) = 0;
    // A new item of `type`, inserted and selected as the add commands do.
    virtual CItemBase* AddItem(int type, const std::string& name, const std::string& reference,
                               HTREEITEM parent = nullptr, HTREEITEM after = nullptr) = 0;
    // The item's row shows its present texts.
    virtual void UpdateRowTexts(HTREEITEM row, CItemBase* item) = 0;
    // The item changed in a way the next save keeps: the document is
    // marked, and its row shows its present texts and bar.
    virtual void RefreshItemRow(CItemBase* item) = 0;
    // The tree is written back and every other view rebuilds from it.
    virtual void RebuildOtherViews() = 0;
    // The tree is written back and every view rebuilds (below `item` when given).
    virtual void RebuildAllViews(CItemBase* item) = 0;
    // Removes whole subtrees of the stored tree from the document and
    // destroys them, after every row and view that shows them let go.
    virtual void DestroyItems(const std::unordered_set<CItemBase*>& items) = 0;
    // The feed's downloaded entries that are new become its children.
    virtual void AddFeedEntries(CItemRss* feed, bool select) = 0;
    // Marks the selected feed entry read (or unread) as its command does.
    virtual void MarkSelectedEntry(bool read) = 0;
    // The tree changed in a way the next save keeps.
    virtual void MarkModified() = 0;
    // Runs one of the view's commands as its menu would.
    virtual void RunCommand(UINT id) = 0;
    [[nodiscard]] virtual IItemDialogs& GetItemDialogs() const = 0;
};

// The document's item tree of this moment (its item or chart view), or null
// when it has none: what a transfer that outlived the view that asked for it
// works on.
[[nodiscard]] IItemTree* ItemTreeOf(const CMirelDoc& document);
