// The item view's reminders: the check behind command 32864 and what the
// popup applies to the items it shows.

#include "CDataArray.h"
#include "CItemBase.h"
#include "CItemTodo.h"
#include "CMirelDoc.h"
#include "CMirelView.h"
#include "CReminderDlg.h"
#include "CommandIds.h"
#include "CommandTable.h"
#include "IColumnTreeHost.h"
#include "IItemDialogs.h"
#include "IUIServices.h"
#include "TextUtil.h"

namespace {
// The type tag decides the cast, so null or an item of another kind gives null. The item is read
// here, so callers ask HasItem first.
CItemTodo* AsTodo(CItemBase* item) {
    return item && item->GetType() == CItemBase::kTodo ? static_cast<CItemTodo*>(item) : nullptr;
}
} // namespace

bool CMirelView::OnReminderCommand(UINT id, CCmdUI* update) {
    using Entry = CCommandEntry<CMirelView>;
    static const Entry kCommands[] = {
        {ID_REMINDER, ID_REMINDER, [](CMirelView& view, UINT) { view.OnReminder(); }},
    };
    return DispatchCommand<CMirelView>(kCommands, *this, id, update);
}

void CMirelView::OnReminder() {
    // One popup at a time: the items it does not show yet come with the
    // check after it closed.
    if (m_pReminderDlg || !m_pDocument)
        return;
    m_pClosedReminderDlg.reset();
    std::vector<CItemBase*> items;
    if (!m_pDocument->CollectItemsToRemind(items))
        return;
    // The popup marks its items reminded once the user can see them.
    auto popup = std::make_unique<CReminderDlg>();
    if (!popup->Create(this, items))
        return;
    m_pReminderDlg = std::move(popup);
}

void CMirelView::CloseReminder() {
    // Destroying the popup closes its window without a word to the view.
    m_pReminderDlg.reset();
    m_pClosedReminderDlg.reset();
}

// Emptying the trash destroys items while the popup may still hold their pointers, so the methods
// it calls ask this before they read an item.
bool CMirelView::HasItem(const CItemBase* item) const {
    return item && m_pDocument && m_pDocument->GetItems() &&
           m_pDocument->GetItems()->IndexOf(item) >= 0;
}

// The document counts as modified even when the item has no row, for instance because the filter
// hides it; only the drawing is skipped then.
void CMirelView::RefreshItemRow(CItemBase* item) {
    MarkModified();
    HTREEITEM row = item->GetTreeItem();
    if (!row || ItemOf(row) != item)
        return;
    for (int column = 0; column < kColumnCount - 1; ++column)
        SetColumnText(row, column, ColumnText(item, column));
    if (GetHost())
        GetHost()->InvalidateTree();
}

void CMirelView::SetRemindedItemState(CItemBase* item, int state) {
    if (!HasItem(item) || !AsTodo(item))
        return;
    item->SetState(state);
    RefreshItemRow(item);
}

void CMirelView::PostponeRemindedItem(CItemBase* item, CalendarUnit unit, int amount) {
    CItemTodo* todo = HasItem(item) ? AsTodo(item) : nullptr;
    if (!todo)
        return;
    if (!todo->Postpone(unit, amount, TimeNow())) {
        UIServices().MessageBox(Sjis("その日時には延期できません"));
        return;
    }
    RefreshItemRow(item);
}

void CMirelView::EditRemindedItem(CItemBase* item) {
    if (!HasItem(item))
        return;
    const int page = AsTodo(item) ? IItemDialogs::kTodoPage : IItemDialogs::kBasicPage;
    // The item is looked up again because the list may have changed while the dialog was open.
    // Cancelling leaves the document unmarked.
    if (!m_pItemDialogs->EditItemProperties(*item, page) || !HasItem(item))
        return;
    RefreshItemRow(item);
}
