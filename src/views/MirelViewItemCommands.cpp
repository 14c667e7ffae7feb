// The item view's commands on the selected item and on the tree: execute,
// rename, edit and reschedule, delete into the trash, the four moves, TODO
// states, emptying the trash, cut and paste, export and import of one item,
// copy and print.

#include "CMirelView.h"

#include "CDataArray.h"
#include "CItemBase.h"
#include "CItemRss.h"
#include "CMirelDoc.h"
#include "CommandIds.h"
#include "CommandTable.h"
#include "IColumnTreeHost.h"
#include "IItemDialogs.h"
#include "IUIServices.h"
#include "Messages.h"
#include "TextUtil.h"

#include <memory>

bool CMirelView::OnItemCommand(UINT id, CCmdUI* update) {
    using Entry = CCommandEntry<CMirelView>;
    // All of these stay enabled; those that need a selection do nothing without one.
    static const Entry kCommands[] = {
        {ID_ITEM_EXECUTE, ID_ITEM_EXECUTE, [](CMirelView& view, UINT) { view.OnExecute(); }},
        {ID_ITEM_RENAME, ID_ITEM_RENAME,
         [](CMirelView& view, UINT) { view.StartRename(view.GetTreeCtrl().GetSelectedItem()); }},
        {ID_ITEM_DELETE, ID_ITEM_DELETE, [](CMirelView& view, UINT) { view.OnDelete(); }},
        {ID_ITEM_EDIT, ID_ITEM_EDIT,
         [](CMirelView& view, UINT) { view.EditSelected(IItemDialogs::kBasicPage); }},
        {ID_ITEM_SCHEDULE, ID_ITEM_SCHEDULE,
         [](CMirelView& view, UINT) { view.EditSelected(IItemDialogs::kTodoPage); }},
        {ID_ITEM_UPDATE, ID_ITEM_UPDATE, [](CMirelView&, UINT) {}},
        {ID_MOVE_LEVEL_UP, ID_MOVE_NEXT, [](CMirelView& view, UINT id) { view.OnMove(id); }},
        {ID_STATE_UNDEFINED, ID_STATE_SUSPENDED,
         [](CMirelView& view, UINT id) { view.OnSetState(id); }},
        {ID_TRASH_EMPTY, ID_TRASH_EMPTY, [](CMirelView& view, UINT) { view.OnEmptyTrash(); }},
        {ID_ITEM_IMPORT, ID_ITEM_IMPORT, [](CMirelView& view, UINT) { view.OnImport(); }},
        {ID_ITEM_EXPORT, ID_ITEM_EXPORT, [](CMirelView& view, UINT) { view.OnExport(); }},
        {ID_EDIT_COPY, ID_EDIT_COPY,
         [](CMirelView&, UINT) { UIServices().MessageBox(Sjis("コピー機能：未実装")); }},
        {ID_EDIT_CUT, ID_EDIT_CUT,
         [](CMirelView& view, UINT) {
             if (HTREEITEM row = view.GetTreeCtrl().GetSelectedItem())
                 view.m_hCutRow = row;
         }},
        {ID_EDIT_PASTE, ID_EDIT_PASTE, [](CMirelView& view, UINT) { view.OnPaste(); }},
        {ID_FILE_PRINT, ID_FILE_PRINT,
         [](CMirelView& view, UINT) { view.m_pItemDialogs->Print(); }},
        {ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_PREVIEW,
         [](CMirelView& view, UINT) { view.m_pItemDialogs->PrintPreview(); }},
    };
    return DispatchCommand<CMirelView>(kCommands, *this, id, update);
}

// ---------------------------------------------------------------- execute, rename, edit

void CMirelView::OnExecute() {
    HTREEITEM row = GetTreeCtrl().GetSelectedItem();
    CItemBase* item = ItemOf(row);
    if (!item)
        return;
    auto* feed = item->GetType() == CItemBase::kRss ? dynamic_cast<CItemRss*>(item) : nullptr;
    if (!feed) {
        item->ExecuteAndTouch(this);
        return;
    }
    // A feed downloads the first time it runs, in the background; its
    // entries come when the download ends. Later runs show what it has.
    item->Touch();
    if (!feed->GetFeedFetcher()) {
        if (m_pDocument)
            m_pDocument->GetFeedRefresher().DownloadFeed(feed, FeedRefresh::one, TimeNow());
        return;
    }
    AddFeedEntries(feed);
}

void CMirelView::StartRename(HTREEITEM row) {
    CItemBase* item = ItemOf(row);
    if (!item)
        return;
    item->SetNoLabelEdit(0);
    if (GetHost())
        GetHost()->EditLabel(row);
}

void CMirelView::EditSelected(int page) {
    CItemBase* item = GetSelectedItem();
    if (!item)
        return;
    const bool accepted = m_pItemDialogs->EditItemProperties(*item, page);
    // The row is looked up again: nothing may rely on a handle across a dialog.
    HTREEITEM row = item->GetTreeItem();
    if (!row)
        return;
    if (!accepted) {
        SelectRow(row);
        return;
    }
    MarkModified();
    // Re-created in place, so its label and its subtree follow the changed item.
    const CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM newRow = MoveRow(row, tree.GetParentItem(row), tree.GetPrevSiblingItem(row));
    SelectRow(newRow ? newRow : row);
}

// ---------------------------------------------------------------- moves

void CMirelView::OnMove(UINT id) {
    const CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM row = tree.GetSelectedItem();
    if (!ItemOf(row))
        return;
    HTREEITEM parent = tree.GetParentItem(row);
    HTREEITEM previous = tree.GetPrevSiblingItem(row);
    HTREEITEM moved = nullptr;
    switch (id) {
    case ID_MOVE_LEVEL_UP: {
        HTREEITEM grandparent = tree.GetParentItem(parent);
        if (!parent || !grandparent)
            return;
        moved = MoveRow(row, grandparent, parent);
        break;
    }
    case ID_MOVE_LEVEL_DOWN:
        if (!previous)
            return;
        moved = MoveRow(row, previous, nullptr);
        break;
    case ID_MOVE_PREVIOUS:
        if (!previous)
            return;
        moved = MoveRow(row, parent, tree.GetPrevSiblingItem(previous));
        break;
    case ID_MOVE_NEXT:
        // The last child has no next sibling and becomes the first child.
        moved = MoveRow(row, parent, tree.GetNextSiblingItem(row));
        break;
    default:
        return;
    }
    if (moved)
        SelectRow(moved);
}

void CMirelView::OnPaste() {
    HTREEITEM selected = GetTreeCtrl().GetSelectedItem();
    if (!m_hCutRow || !selected)
        return;
    HTREEITEM cut = m_hCutRow;
    m_hCutRow = nullptr;
    MoveRow(cut, selected, nullptr);
}

// ---------------------------------------------------------------- TODO state

void CMirelView::OnSetState(UINT id) {
    HTREEITEM row = GetTreeCtrl().GetSelectedItem();
    CItemBase* item = ItemOf(row);
    if (!item)
        return;
    switch (item->GetType()) {
    case CItemBase::kTodo:
        item->SetState(static_cast<int>(id - ID_STATE_UNDEFINED));
        SetColumnText(row, 1, item->GetStatusText());
        // "Done" completes the work, which the size column shows.
        SetColumnText(row, 3, item->GetSizeText());
        MarkModified();
        return;
    case CItemBase::kRssContents:
        return;
    default:
        UIServices().MessageBox(Sjis("このアイテムの状態は変更できませんね"));
        return;
    }
}

// ---------------------------------------------------------------- trash

void CMirelView::OnDelete() {
    HTREEITEM row = GetTreeCtrl().GetSelectedItem();
    CItemBase* item = ItemOf(row);
    if (!item)
        return;
    switch (item->GetType()) {
    case CItemBase::kTrash:
        return;
    case CItemBase::kRssContents:
        OnMarkEntry(true);
        return;
    default:
        MoveToTrash(row);
        return;
    }
}

HTREEITEM CMirelView::TrashRow() {
    if (!m_pDocument)
        return nullptr;
    CItemBase* trash = m_pDocument->GetTrash();
    if (!trash) {
        trash = m_pDocument->CreateItem(CItemBase::kTrash);
        if (!trash)
            return nullptr;
        MarkModified();
        // The rebuild shows the new trash as the last top-level row; the
        // write-back before it keeps every change made in the tree so far.
        RebuildAllViews(nullptr);
    }
    return trash->GetTreeItem();
}

void CMirelView::MoveToTrash(HTREEITEM row) {
    CItemBase* item = ItemOf(row);
    if (!item || !m_pDocument)
        return;
    HTREEITEM trashRow = TrashRow();
    CItemBase* trash = m_pDocument->GetTrash();
    if (!trash || item == trash)
        return;
    // Creating the trash rebuilt the rows.
    row = item->GetTreeItem();
    const int wasHidden = item->GetHidden();
    if (row && trashRow) {
        item->SetHidden(1);
        if (!MoveRow(row, trashRow, nullptr))
            item->SetHidden(wasHidden);
        return;
    }

    // The trash has no row (the filter drops an empty one), or the rebuild
    // left the item without one: the item goes below the trash in the stored
    // tree, where the next write-back and rebuild find it.
    m_pDocument->UpdateAllViews(nullptr, HINT_STORE_ROWS);
    CDataArray& items = *m_pDocument->GetItems();
    const int count = items.GetCount();
    const int trashIndex = items.IndexOf(trash);
    const int itemIndex = items.IndexOf(item);
    if (trashIndex < 0 || itemIndex < 0)
        return;
    for (int index = trash->GetParentIndex(), steps = 0;
         index >= 0 && index < count && steps < count; ++steps) {
        CItemBase* ancestor = items.GetItem(index);
        if (ancestor == item) {
            UIServices().MessageBox(Sjis("その移動はできません"));
            return;
        }
        if (!ancestor)
            break;
        index = ancestor->GetParentIndex();
    }
    item->SetHidden(1);
    item->SetParentIndex(trashIndex);
    if (row)
        GetTreeCtrl().DeleteItem(row);
    MarkModified();
}

void CMirelView::OnEmptyTrash() {
    if (CItemBase* trash = m_pDocument ? m_pDocument->GetTrash() : nullptr) {
        // The stored tree must be the tree on screen before the trash's part
        // of it is cut away.
        m_pDocument->UpdateAllViews(nullptr, HINT_STORE_ROWS);
        const CDataArray& items = *m_pDocument->GetItems();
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
            DestroyItems(doomed);
            MarkModified();
        }
    }
    UIServices().MessageBox(Sjis("ゴミ箱内のアイテムをすべて削除しました"));
}

void CMirelView::DestroyItems(const std::unordered_set<CItemBase*>& doomed) {
    // Whatever holds the items across events, the popup of this view
    // included, lets go while they still exist.
    m_pDocument->OnItemsLeaving(&doomed);
    m_pFindPosition = nullptr;
    m_pFindSelection = nullptr;
    // First the rows here: deleting them moves the selection, which the
    // other views hear about while the items still exist.
    CTreeCtrl& tree = GetTreeCtrl();
    if (CItemBase* trash = m_pDocument->GetTrash(); trash && trash->GetTreeItem())
        tree.DeleteChildren(trash->GetTreeItem());
    for (CItemBase* item : doomed) {
        // A row deleted with an ancestor's has let go of its item already.
        if (HTREEITEM row = item->GetTreeItem())
            tree.DeleteItem(row);
    }

    // Then out of the list. The survivors keep their order; positions are
    // renumbered and parent positions follow, so no stored item points past
    // the list.
    CDataArray& items = *m_pDocument->GetItems();
    const int count = items.GetCount();
    std::vector<int> newIndex(static_cast<size_t>(count), -1);
    std::vector<CItemBase*> kept;
    std::vector<std::unique_ptr<CItemBase>> destroyed;
    for (int i = 0; i < count; ++i) {
        CItemBase* item = items.GetItem(i);
        if (!item)
            continue;
        if (doomed.count(item)) {
            destroyed.emplace_back(item);
            continue;
        }
        newIndex[static_cast<size_t>(i)] = static_cast<int>(kept.size());
        kept.push_back(item);
    }
    items.RemoveAll();
    for (CItemBase* item : kept) {
        const int parent = item->GetParentIndex();
        items.AppendItem(item);
        if (parent >= 0 && parent < count && newIndex[static_cast<size_t>(parent)] >= 0)
            item->SetParentIndex(newIndex[static_cast<size_t>(parent)]);
        else
            item->ClearParentIndex();
    }
    if (doomed.count(m_pDocument->GetCurrentItem()))
        m_pDocument->SetCurrentItem(nullptr);

    // Other views may still point at the items: they let go before the items
    // are destroyed and rebuild from what is left.
    for (IDocumentView* view : std::vector<IDocumentView*>(m_pDocument->GetViews())) {
        if (view != this)
            view->OnReleaseItems();
    }
    destroyed.clear();
    m_pDocument->UpdateAllViews(this, HINT_REBUILD_ROWS);
}

// ---------------------------------------------------------------- export and import

void CMirelView::OnExport() {
    if (CItemBase* item = GetSelectedItem(); item && m_pDocument)
        m_pDocument->ExportItem(*item);
}

void CMirelView::OnImport() {
    if (!m_pDocument)
        return;
    HTREEITEM parent = GetTreeCtrl().GetSelectedItem();
    CItemBase* imported = m_pDocument->ImportItem(ItemOf(parent));
    if (!imported)
        return;
    InsertItemRow(imported, parent, TVI_LAST);
    MarkModified();
}
