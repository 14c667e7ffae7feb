/*
 * Runs the reminder command and carries out what the popup asks for its items. Remind collects the
 * due items, opens a popup on them and then tells the notifier; OnPopupClosed later sets the
 * finished popup aside until the next check or Close. The state, postpone and edit calls share one
 * path: check that the document still holds the item, announce the change to the document, make
 * it, then refresh the row.
 */
#include "CReminderController.h"

#include "CDataArray.h"
#include "CItemBase.h"
#include "CItemTodo.h"
#include "CMirelDoc.h"
#include "CMirelView.h"
#include "CReminderDlg.h"
#include "CommandIds.h"
#include "CommandTable.h"
#include "IItemDialogs.h"
#include "IItemTree.h"
#include "IReminderNotifier.h"
#include "IUIServices.h"
#include "TextUtil.h"

namespace {
CItemTodo* AsTodo(CItemBase* item) {
    return item && item->GetType() == CItemBase::kTodo ? static_cast<CItemTodo*>(item) : nullptr;
}
} // namespace

CReminderController::CReminderController(IItemTree& tree, CMirelView& owner)
    : m_tree(tree), m_owner(owner) {}

// Defaulted here, where CReminderDlg is complete, because the unique_ptr members must be able to
// delete it.
CReminderController::~CReminderController() = default;

bool CReminderController::OnCmdMsg(UINT id, CCmdUI* update) {
    using Entry = CCommandEntry<CReminderController>;
    static const Entry kCommands[] = {
        {ID_REMINDER, ID_REMINDER,
         [](CReminderController& reminders, UINT) { reminders.Remind(); }},
    };
    return DispatchCommand<CReminderController>(kCommands, *this, id, update);
}

void CReminderController::Remind() {
    // One popup at a time: the items it does not show yet come with the
    // check after it closed.
    CMirelDoc* document = m_tree.GetDocument();
    if (m_pPopup || !document)
        return;
    m_pClosedPopup.reset();
    std::vector<CItemBase*> items;
    if (!document->CollectItemsToRemind(items))
        return;
    // The popup marks its items reminded once the user can see them.
    auto popup = std::make_unique<CReminderDlg>();
    // On failure the local popup dies here and m_pPopup stays null, so a later check can try
    // again.
    if (!popup->Create(&m_owner, items))
        return;
    m_pPopup = std::move(popup);
    if (IReminderNotifier* notifier = m_owner.GetReminderNotifier())
        notifier->OnReminderOpened(items);
}

void CReminderController::Close() {
    // Destroying the popup closes its window without a word to the view.
    m_pPopup.reset();
    m_pClosedPopup.reset();
}

void CReminderController::OnPopupClosed(const CReminderDlg* popup) {
    // The move empties m_pPopup, which lets Remind open another popup, without deleting the one
    // whose WindowProc is still on the stack.
    if (m_pPopup && popup == m_pPopup.get())
        m_pClosedPopup = std::move(m_pPopup);
}

bool CReminderController::HasItem(const CItemBase* item) const {
    const CMirelDoc* document = m_tree.GetDocument();
    return item && document && document->GetItems() && document->GetItems()->IndexOf(item) >= 0;
}

void CReminderController::SetItemState(CItemBase* item, int state) {
    // HasItem comes first because AsTodo reads the item's type, which needs a live item.
    if (!HasItem(item) || !AsTodo(item))
        return;
    m_tree.GetDocument()->NoteItemChanging(*item);
    item->SetState(state);
    m_tree.RefreshItemRow(item);
}

void CReminderController::Postpone(CItemBase* item, CalendarUnit unit, int amount) {
    CItemTodo* todo = HasItem(item) ? AsTodo(item) : nullptr;
    if (!todo)
        return;
    m_tree.GetDocument()->NoteItemChanging(*todo);
    if (!todo->Postpone(unit, amount, TimeNow())) {
        UIServices().MessageBox("その日時には延期できません");
        return;
    }
    m_tree.RefreshItemRow(item);
}

void CReminderController::Edit(CItemBase* item) {
    if (!HasItem(item))
        return;
    const int page = AsTodo(item) ? IItemDialogs::kTodoPage : IItemDialogs::kBasicPage;
    m_tree.GetDocument()->NoteItemChanging(*item);
    // The item may leave while the dialog is open, so it is looked up again before its row is
    // touched.
    if (!m_tree.GetItemDialogs().EditItemProperties(*item, page) || !HasItem(item))
        return;
    m_tree.RefreshItemRow(item);
}
