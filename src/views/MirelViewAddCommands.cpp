// The item view's add commands: new items of each type, TODOs placed relative
// to the selected row, the add-item dialog and the task split dialog.

#include "CMirelView.h"

#include "CDataArray.h"
#include "CFeedRefresher.h"
#include "CItemBase.h"
#include "CItemRss.h"
#include "CMirelDoc.h"
#include "CommandIds.h"
#include "CommandTable.h"
#include "IColumnTreeHost.h"
#include "IItemDialogs.h"
#include "Messages.h"

bool CMirelView::OnAddCommand(UINT id, CCmdUI* update) {
    using Entry = CCommandEntry<CMirelView>;
    static const Entry kCommands[] = {
        {ID_ADD_RSS, ID_ADD_SEPARATOR,
         [](CMirelView& view, UINT id) {
             view.AddItem(static_cast<int>(id - ID_ADD_RSS), std::string(), std::string());
         }},
        {ID_ADD_TODO_AFTER, ID_ADD_TODO_FIRST_CHILD,
         [](CMirelView& view, UINT id) {
             view.AddAtPlace(CItemBase::kTodo, static_cast<int>(id - ID_ADD_TODO_AFTER));
         }},
        {ID_ADD_ITEM_DETAIL, ID_ADD_ITEM_DETAIL,
         [](CMirelView& view, UINT) {
             // A cancelled dialog adds nothing.
             if (std::optional<IItemDialogs::CAddItemChoice> choice =
                     view.m_pItemDialogs->AskAddItem())
                 view.AddAtPlace(choice->nType, choice->nPlace);
         }},
        // The split has no effect whatever the user enters.
        {ID_TASK_SPLIT, ID_TASK_SPLIT,
         [](CMirelView& view, UINT) { (void)view.m_pItemDialogs->AskTaskSplit(); }},
    };
    return DispatchCommand<CMirelView>(kCommands, *this, id, update);
}

CItemBase* CMirelView::NewItem(int type) {
    if (!m_pDocument)
        return nullptr;
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM row = tree.GetSelectedItem();
    if (!row)
        row = tree.GetRootItem();
    if (!row) {
        // A tree without any row starts with a book at the top.
        const bool journal = m_pDocument->PrepareJournal();
        CItemBase* book = m_pDocument->CreateItem(CItemBase::kBook);
        if (!book)
            return nullptr;
        row = InsertItemRow(book, nullptr, TVI_LAST);
        if (journal && row)
            m_pDocument->JournalAdd(*book, PlaceOf(*book), {});
        SelectRow(row);
        MarkModified();
    }
    CItemBase* item = m_pDocument->CreateItem(type);
    if (!item)
        return nullptr;
    item->BeginActivity();
    item->EndActivity();
    if (CItemBase* source = ItemOf(row))
        item->InheritFrom(source);
    return item;
}

CItemBase* CMirelView::AddItem(int type, const std::string& name, const std::string& reference,
                               HTREEITEM parent, HTREEITEM after) {
    return AddItemAt(type, name, reference,
                     parent ? std::optional<HTREEITEM>(parent) : std::nullopt, after);
}

CItemBase* CMirelView::AddItemAt(int type, const std::string& name, const std::string& reference,
                                 std::optional<HTREEITEM> parent, HTREEITEM after) {
    const bool journal =
        PrepareJournalBelow(parent ? *parent : GetTreeCtrl().GetSelectedItem());
    CItemBase* item = NewItem(type);
    if (!item)
        return nullptr;
    item->SetName(name);
    item->SetReference(reference);

    CTreeCtrl& tree = GetTreeCtrl();
    // Read after NewItem, which may have made and selected a book.
    HTREEITEM parentRow = parent ? *parent : tree.GetSelectedItem();
    if (!after ||
        (after != TVI_FIRST && after != TVI_LAST && tree.GetParentItem(after) != parentRow))
        after = TVI_LAST;
    // Should the filter keep it from showing, the next write-back still
    // finds it below its parent.
    if (CItemBase* parentItem = ItemOf(parentRow)) {
        if (const int parentIndex = m_pDocument->GetItems()->IndexOf(parentItem); parentIndex >= 0)
            item->SetParentIndex(parentIndex);
    }
    // Items react to their insertion: links ask for their file, folder or address.
    CRowExpansions parentOpen;
    if (CItemBase* parentItem = ItemOf(parentRow))
        parentOpen.emplace_back(parentItem, tree.IsExpanded(parentRow));
    HTREEITEM row = InsertItemRow(item, parentRow, after);
    if (journal && row)
        m_pDocument->JournalAdd(*item, PlaceOf(*item), std::move(parentOpen));
    MarkModified();
    m_pDocument->GetFeedRefresher().StartFirstDownload(item);
    if (GetHost())
        GetHost()->SetTreeFocus();
    bool rename = false;
    if (row) {
        SelectRow(row);
        const int itemType = item->GetType();
        if (itemType == CItemBase::kTodo)
            SendMessage(WM_COMMAND, ID_ITEM_SCHEDULE, 0);
        rename =
            itemType != CItemBase::kRss && itemType != CItemBase::kFile && item->GetName().empty();
    }
    // The parent stays selected, so that the next add lands beside this
    // item; the rename is started after that, so that moving the selection
    // does not end it.
    SelectRow(parentRow);
    if (rename)
        m_itemCommands.StartRename(item->GetTreeItem());
    // The journal keeps the new row; otherwise the stored tree is written
    // at once, so that whatever reads it finds the new item in its place.
    if (!journal)
        m_pDocument->UpdateAllViews(nullptr, HINT_STORE_ROWS);
    return item;
}

CItemBase* CMirelView::AddFeed(const std::string& address) {
    const CTreeCtrl& tree = GetTreeCtrl();
    const CItemBase* trash = m_pDocument ? m_pDocument->GetTrash() : nullptr;
    HTREEITEM trashRow = trash ? trash->GetTreeItem() : nullptr;
    HTREEITEM after = TVI_LAST;
    if (trashRow && !tree.GetParentItem(trashRow)) {
        HTREEITEM previous = tree.GetPrevSiblingItem(trashRow);
        after = previous ? previous : TVI_FIRST;
    }
    // Named after its address until its channel names it.
    CItemBase* item = AddItemAt(CItemBase::kRss, address, address, nullptr, after);
    auto* feed = dynamic_cast<CItemRss*>(item);
    if (!feed)
        return item;
    feed->RequestFirstDownload();
    m_pDocument->GetFeedRefresher().StartFirstDownload(feed);
    SelectRow(feed->GetTreeItem());
    return feed;
}

void CMirelView::AddAtPlace(int type, int place) {
    const CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM selected = tree.GetSelectedItem();
    if (!selected) {
        AddItemAt(type, std::string(), std::string(), std::nullopt, TVI_LAST);
        return;
    }
    HTREEITEM parent = tree.GetParentItem(selected);
    switch (place) {
    case IItemDialogs::kAfterSelected:
        AddItemAt(type, std::string(), std::string(), parent, selected);
        return;
    case IItemDialogs::kBeforeSelected: {
        // Before the first child is the first place, not the last.
        HTREEITEM previous = tree.GetPrevSiblingItem(selected);
        AddItemAt(type, std::string(), std::string(), parent, previous ? previous : TVI_FIRST);
        return;
    }
    case IItemDialogs::kFirstChild:
        AddItemAt(type, std::string(), std::string(), selected, TVI_FIRST);
        return;
    default:
        AddItemAt(type, std::string(), std::string(), selected, TVI_LAST);
        return;
    }
}
