#include "CItemCommands.h"

#include "CDataArray.h"
#include "CItemBase.h"
#include "CItemRss.h"
#include "CMirelDoc.h"
#include "CommandIds.h"
#include "CommandTable.h"
#include "IItemTree.h"
#include "TimeUtil.h"
#include "CFeedRefresher.h"
#include "IItemDialogs.h"
#include "IUIServices.h"
#include "Messages.h"
#include "TextUtil.h"

#include <memory>
#include <unordered_set>
#include <vector>

bool CItemCommands::OnCmdMsg(UINT id, CCmdUI* update) {
    using Entry = CCommandEntry<CItemCommands>;
    // All of these stay enabled; those that need a selection do nothing without one.
    static const Entry kCommands[] = {
        {ID_ITEM_EXECUTE, ID_ITEM_EXECUTE,
         [](CItemCommands& commands, UINT) { commands.Execute(); }},
        {ID_ITEM_RENAME, ID_ITEM_RENAME,
         [](CItemCommands& commands, UINT) {
             commands.StartRename(commands.m_tree.Rows().GetSelectedItem());
         }},
        {ID_ITEM_DELETE, ID_ITEM_DELETE, [](CItemCommands& commands, UINT) { commands.Delete(); }},
        {ID_ITEM_EDIT, ID_ITEM_EDIT,
         [](CItemCommands& commands, UINT) { commands.EditSelected(IItemDialogs::kBasicPage); }},
        {ID_ITEM_SCHEDULE, ID_ITEM_SCHEDULE,
         [](CItemCommands& commands, UINT) { commands.EditSelected(IItemDialogs::kTodoPage); }},
        {ID_ITEM_UPDATE, ID_ITEM_UPDATE, [](CItemCommands&, UINT) {}},
        {ID_MOVE_LEVEL_UP, ID_MOVE_NEXT,
         [](CItemCommands& commands, UINT id) { commands.Move(id); }},
        {ID_STATE_UNDEFINED, ID_STATE_SUSPENDED,
         [](CItemCommands& commands, UINT id) { commands.SetState(id); }},
        {ID_TRASH_EMPTY, ID_TRASH_EMPTY,
         [](CItemCommands& commands, UINT) { commands.EmptyTrash(); }},
        {ID_ITEM_IMPORT, ID_ITEM_IMPORT, [](CItemCommands& commands, UINT) { commands.Import(); }},
        {ID_ITEM_EXPORT, ID_ITEM_EXPORT, [](CItemCommands& commands, UINT) { commands.Export(); }},
        {ID_EDIT_COPY, ID_EDIT_COPY,
         [](CItemCommands&, UINT) { UIServices().MessageBox("コピー機能：未実装"); }},
        {ID_EDIT_CUT, ID_EDIT_CUT,
         [](CItemCommands& commands, UINT) {
             if (HTREEITEM row = commands.m_tree.Rows().GetSelectedItem())
                 commands.m_hCutRow = row;
         }},
        {ID_EDIT_PASTE, ID_EDIT_PASTE, [](CItemCommands& commands, UINT) { commands.Paste(); }},
        {ID_FILE_PRINT, ID_FILE_PRINT,
         [](CItemCommands& commands, UINT) { commands.m_tree.GetItemDialogs().Print(); }},
        {ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_PREVIEW,
         [](CItemCommands& commands, UINT) { commands.m_tree.GetItemDialogs().PrintPreview(); }},
    };
    return DispatchCommand<CItemCommands>(kCommands, *this, id, update);
}

// ---------------------------------------------------------------- execute, rename, edit

void CItemCommands::Execute() {
    HTREEITEM row = m_tree.Rows().GetSelectedItem();
    CItemBase* item = m_tree.ItemAt(row);
    if (!item)
        return;
    auto* feed = item->GetType() == CItemBase::kRss ? dynamic_cast<CItemRss*>(item) : nullptr;
    if (!feed) {
        item->ExecuteAndTouch(&m_tree.Window());
        return;
    }
    // A feed downloads the first time it runs, in the background; its
    // entries come when the download ends. Later runs show what it has.
    item->Touch();
    if (!feed->GetFeedFetcher()) {
        if (CMirelDoc* document = m_tree.GetDocument())
            document->GetFeedRefresher().DownloadFeed(feed, CFeedRefresher::Kind::one, TimeNow());
        return;
    }
    m_tree.AddFeedEntries(feed, true);
}

void CItemCommands::StartRename(HTREEITEM row) {
    CItemBase* item = m_tree.ItemAt(row);
    if (!item)
        return;
    item->SetNoLabelEdit(0);
    m_tree.EditLabel(row);
}

void CItemCommands::EditSelected(int page) {
    CItemBase* item = m_tree.GetSelectedItem();
    if (!item)
        return;
    // The dialog writes into the item as its pages are left.
    if (CMirelDoc* document = m_tree.GetDocument())
        document->NoteItemChanging(*item);
    const bool accepted = m_tree.GetItemDialogs().EditItemProperties(*item, page);
    // The row is looked up again: nothing may rely on a handle across a dialog.
    HTREEITEM row = item->GetTreeItem();
    if (!row)
        return;
    if (!accepted) {
        m_tree.SelectRow(row);
        return;
    }
    // Re-created in place, so its label and its subtree follow the changed
    // item; the move marks the document, with the item's new fields.
    const CTreeCtrl& tree = m_tree.Rows();
    HTREEITEM newRow = m_tree.MoveRow(row, tree.GetParentItem(row), tree.GetPrevSiblingItem(row));
    if (!newRow)
        m_tree.MarkModified();
    m_tree.SelectRow(newRow ? newRow : row);
}

// ---------------------------------------------------------------- moves

void CItemCommands::Move(UINT id) {
    const CTreeCtrl& tree = m_tree.Rows();
    HTREEITEM row = tree.GetSelectedItem();
    if (!m_tree.ItemAt(row))
        return;
    HTREEITEM parent = tree.GetParentItem(row);
    HTREEITEM previous = tree.GetPrevSiblingItem(row);
    HTREEITEM moved = nullptr;
    switch (id) {
    case ID_MOVE_LEVEL_UP: {
        HTREEITEM grandparent = tree.GetParentItem(parent);
        if (!parent || !grandparent)
            return;
        moved = m_tree.MoveRow(row, grandparent, parent);
        break;
    }
    case ID_MOVE_LEVEL_DOWN:
        if (!previous)
            return;
        moved = m_tree.MoveRow(row, previous, nullptr);
        break;
    case ID_MOVE_PREVIOUS:
        if (!previous)
            return;
        moved = m_tree.MoveRow(row, parent, tree.GetPrevSiblingItem(previous));
        break;
    case ID_MOVE_NEXT:
        // The last child has no next sibling and becomes the first child.
        moved = m_tree.MoveRow(row, parent, tree.GetNextSiblingItem(row));
        break;
    default:
        return;
    }
    if (moved)
        m_tree.SelectRow(moved);
}

void CItemCommands::Paste() {
    HTREEITEM selected = m_tree.Rows().GetSelectedItem();
    if (!m_hCutRow || !selected)
        return;
    HTREEITEM cut = m_hCutRow;
    m_hCutRow = nullptr;
    m_tree.MoveRow(cut, selected, nullptr);
}

// ---------------------------------------------------------------- TODO state

void CItemCommands::SetState(UINT id) {
    HTREEITEM row = m_tree.Rows().GetSelectedItem();
    CItemBase* item = m_tree.ItemAt(row);
    if (!item)
        return;
    switch (item->GetType()) {
    case CItemBase::kTodo:
        if (CMirelDoc* document = m_tree.GetDocument())
            document->NoteItemChanging(*item);
        item->SetState(static_cast<int>(id - ID_STATE_UNDEFINED));
        m_tree.SetColumnText(row, 1, item->GetStatusText());
        // "Done" completes the work, which the size column shows.
        m_tree.SetColumnText(row, 3, item->GetSizeText());
        m_tree.MarkModified();
        return;
    case CItemBase::kRssContents:
        return;
    default:
        UIServices().MessageBox("このアイテムの状態は変更できませんね");
        return;
    }
}

// ---------------------------------------------------------------- trash

void CItemCommands::Delete() {
    HTREEITEM row = m_tree.Rows().GetSelectedItem();
    CItemBase* item = m_tree.ItemAt(row);
    if (!item)
        return;
    switch (item->GetType()) {
    case CItemBase::kTrash:
        return;
    case CItemBase::kRssContents:
        m_tree.MarkSelectedEntry(true);
        return;
    default:
        MoveToTrash(row);
        return;
    }
}

HTREEITEM CItemCommands::TrashRow() {
    CMirelDoc* document = m_tree.GetDocument();
    if (!document)
        return nullptr;
    CItemBase* trash = document->GetTrash();
    if (!trash) {
        document->BeginWholeChange();
        trash = document->CreateItem(CItemBase::kTrash);
        if (!trash)
            return nullptr;
        m_tree.MarkModified();
        // The rebuild shows the new trash as the last top-level row; the
        // write-back before it keeps every change made in the tree so far.
        m_tree.RebuildAllViews(nullptr);
    }
    return trash->GetTreeItem();
}

void CItemCommands::MoveToTrash(HTREEITEM row) {
    CItemBase* item = m_tree.ItemAt(row);
    CMirelDoc* document = m_tree.GetDocument();
    if (!item || !document)
        return;
    HTREEITEM trashRow = TrashRow();
    CItemBase* trash = document->GetTrash();
    if (!trash || item == trash)
        return;
    // Creating the trash rebuilt the rows.
    row = item->GetTreeItem();
    const int wasHidden = item->GetHidden();
    if (row && trashRow) {
        document->NoteItemChanging(*item);
        item->SetHidden(1);
        if (!m_tree.MoveRow(row, trashRow, nullptr))
            item->SetHidden(wasHidden);
        return;
    }

    // The trash has no row (the filter drops an empty one), or the rebuild
    // left the item without one: the item goes below the trash in the stored
    // tree, where the next write-back and rebuild find it.
    document->BeginWholeChange();
    document->UpdateAllViews(nullptr, HINT_STORE_ROWS);
    CDataArray& items = *document->GetItems();
    const int count = items.GetCount();
    const int trashIndex = items.IndexOf(trash);
    const int itemIndex = items.IndexOf(item);
    if (trashIndex < 0 || itemIndex < 0)
        return;
    for (int index = trash->GetParentIndex(), steps = 0;
         index >= 0 && index < count && steps < count; ++steps) {
        CItemBase* ancestor = items.GetItem(index);
        if (ancestor == item) {
            UIServices().MessageBox("その移動はできません");
            return;
        }
        if (!ancestor)
            break;
        index = ancestor->GetParentIndex();
    }
    item->SetHidden(1);
    item->SetParentIndex(trashIndex);
    if (row)
        m_tree.Rows().DeleteItem(row);
    m_tree.MarkModified();
}

void CItemCommands::EmptyTrash() {
    CMirelDoc* document = m_tree.GetDocument();
    if (CItemBase* trash = document ? document->GetTrash() : nullptr) {
        document->BeginWholeChange();
        // The stored tree must be the tree on screen before the trash's part
        // of it is cut away.
        document->UpdateAllViews(nullptr, HINT_STORE_ROWS);
        const CDataArray& items = *document->GetItems();
        const int count = items.GetCount();

        // Everything whose chain of parents reaches the trash, shown or not.
        enum : unsigned char { kUnknown, kInside, kOutside, kOnPath };
        std::vector<unsigned char> state(static_cast<size_t>(count), kUnknown);
        if (const int trashIndex = items.IndexOf(trash); trashIndex >= 0)
            state[static_cast<size_t>(trashIndex)] = kInside;
        std::vector<int> path;
        std::unordered_set<CItemBase*> doomed;
        for (int i = 0; i < count; ++i) {
            path.clear();
            unsigned char result = kOutside;
            for (int current = i; current >= 0 && current < count;) {
                const unsigned char known = state[static_cast<size_t>(current)];
                if (known == kInside || known == kOutside) {
                    result = known;
                    break;
                }
                CItemBase* item = items.GetItem(current);
                if (known == kOnPath || !item)
                    break; // a loop of parent positions, or a gap: not in the trash
                state[static_cast<size_t>(current)] = kOnPath;
                path.push_back(current);
                current = item->GetParentIndex();
            }
            for (int entry : path)
                state[static_cast<size_t>(entry)] = result;
            if (result == kInside && items.GetItem(i) != trash)
                doomed.insert(items.GetItem(i));
        }
        if (!doomed.empty()) {
            document->NoteItemsDestroyed(doomed);
            m_tree.DestroyItems(doomed);
            m_tree.MarkModified();
        }
    }
    UIServices().MessageBox("ゴミ箱内のアイテムをすべて削除しました");
}

// ---------------------------------------------------------------- export and import

void CItemCommands::Export() {
    CMirelDoc* document = m_tree.GetDocument();
    if (CItemBase* item = m_tree.GetSelectedItem(); item && document)
        document->ExportItem(*item);
}

void CItemCommands::Import() {
    CMirelDoc* document = m_tree.GetDocument();
    if (!document)
        return;
    HTREEITEM parent = m_tree.Rows().GetSelectedItem();
    document->BeginWholeChange();
    CItemBase* imported = document->ImportItem(m_tree.ItemAt(parent));
    if (!imported)
        return;
    m_tree.InsertItemRow(imported, parent, TVI_LAST);
    m_tree.MarkModified();
}
