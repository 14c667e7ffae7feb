#pragma once

#include "TimeUtil.h"
#include "Types.h"

#include <memory>

class CCmdUI;
class CItemBase;
class CMirelView;
class CReminderDlg;
class IItemTree;

// The item view's reminders: the check behind command 32864 (the due items
// the user has not been reminded of yet, in a popup; a check waits while a
// popup is open) and what the popup applies to the items it shows. The
// popup and the document's reminded log hear of items before they go, so
// nothing here ever acts on an item that left the document.
class CReminderController final {
public:
    // `owner` is the window the popup belongs to and tells of its end.
    CReminderController(IItemTree& tree, CMirelView& owner);
    ~CReminderController();
    CReminderController(const CReminderController&) = delete;
    CReminderController& operator=(const CReminderController&) = delete;

    // Runs or describes 32864; false for any other command.
    bool OnCmdMsg(UINT id, CCmdUI* update);
    // The open popup, or null.
    [[nodiscard]] CReminderDlg* GetDialog() const { return m_pPopup.get(); }
    // Closes an open popup without applying anything.
    void Close();
    // The popup's window is gone (UM_REMINDER_CLOSED): it is kept until the
    // next one opens, since it tells of its end from inside its handlers.
    void OnPopupClosed(const CReminderDlg* popup);

    // What the popup applies to the item it shows. Each does nothing when
    // the item has left the document meanwhile; a change marks the document
    // modified and shows in the item's row.
    // Sets the TODO state (0 to 3).
    void SetItemState(CItemBase* item, int state);
    // Postpones the task by `amount` units; refused, with a message, when a
    // time would leave the range a file can keep.
    void Postpone(CItemBase* item, CalendarUnit unit, int amount);
    // Opens the property dialog on the item (a TODO on its TODO page).
    void Edit(CItemBase* item);

private:
    void Remind();
    // The document still holds the item.
    [[nodiscard]] bool HasItem(const CItemBase* item) const;

    IItemTree& m_tree;
    CMirelView& m_owner;
    std::unique_ptr<CReminderDlg> m_pPopup;
    std::unique_ptr<CReminderDlg> m_pClosedPopup;
};
