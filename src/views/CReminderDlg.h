#pragma once

#include "CRect.h"
#include "CWnd.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class CItemBase;
class CMirelDoc;
class CMirelView;
class CRadioGroup;
class IReminderWindow;

// The reminder popup: a small captioned window that unrolls at the
// bottom-right corner of the screen and shows the due items one at a time
// with a counter ("1 / 3"), an action per item (do nothing, change the TODO
// state, postpone by an amount of hours, days, weeks, months or years) and
// the buttons "編集(&E)" and "次へ(&N)". It closes itself after five seconds
// per item, counted down in its caption, unless the user touches it.
//
// The chosen action is applied to the item shown when the user goes on to
// the next item, or finishes with "終了(&X)" or Enter; never when the
// countdown closes the popup, so a reminder nobody saw changes nothing.
//
// Nothing counts down, and no item counts as reminded, before the window is
// on the screen where the user can act on it (a modal dialog may hold it
// back). An item that leaves the document while the popup shows it is let
// go of at once: its entry stays, showing the name, and applies to nothing.
//
// The window itself (IReminderWindow) comes from the owner view's item
// dialogs; it reports its timers, clicks and commands as window messages.
// When the window is gone the owner hears UM_REMINDER_CLOSED with this popup
// as lParam; the owner keeps the object and may delete it afterwards.
class CReminderDlg final : public CWnd {
public:
    // Controls.
    static constexpr UINT kNextButton = 1019;
    static constexpr UINT kEditButton = 1020;
    static constexpr UINT kDoNothing = 1035;
    static constexpr UINT kChangeState = 1036;
    static constexpr UINT kPostpone = 1038;
    static constexpr UINT kUnitCombo = 1039;
    static constexpr UINT kAmountCombo = 1040;
    static constexpr UINT kStateCombo = 1041;
    static constexpr UINT kItemText = 1042;
    static constexpr UINT kCounter = 1043;
    // Timers.
    static constexpr UINT kCountdownTimer = 0;
    static constexpr UINT kSlideTimer = 1;
    static constexpr unsigned kMillisecondsPerItem = 5000;
    // The slide-in: pixels added per tick, and the tick in milliseconds.
    static constexpr int kSlideStep = 10;
    static constexpr UINT kSlidePeriod = 10;
    // The largest amount a postponement offers.
    static constexpr int kMaxAmount = 99;

    CReminderDlg();
    // A window still open is destroyed without telling the owner.
    ~CReminderDlg() override;
    CReminderDlg(const CReminderDlg&) = delete;
    CReminderDlg& operator=(const CReminderDlg&) = delete;

    // Opens the popup over `owner` for `items` (not owned; the owner's
    // document keeps them, and the popup hears from it when they go; the
    // document must outlive the popup). False, and nothing shown, when no
    // window could be made.
    bool Create(CMirelView* owner, const std::vector<CItemBase*>& items);
    // Closes the window at once without applying anything; the owner is
    // told. Does nothing when the window is gone.
    void DestroyWindow();

    [[nodiscard]] bool IsWindowOpen() const { return m_pWindow != nullptr; }
    // The window has been on the screen, usable.
    [[nodiscard]] bool WasShown() const { return m_bShown; }
    [[nodiscard]] int GetCurrentIndex() const { return m_nCurrentIndex; }
    [[nodiscard]] int GetItemCount() const { return m_nItemCount; }
    [[nodiscard]] unsigned GetRemainingTime() const { return m_nRemainingTime; }
    [[nodiscard]] int GetCurrentHeight() const { return m_nCurrentHeight; }
    [[nodiscard]] int GetTargetHeight() const { return m_nTargetHeight; }
    // The items shown, in order; null for one that left the document.
    [[nodiscard]] const std::vector<CItemBase*>& GetItems() const { return m_items; }
    // The chosen action's button (kDoNothing, kChangeState or kPostpone).
    [[nodiscard]] UINT GetChosenAction() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnInitDialog();
    void OnShown();
    // Null (every item) or the items about to be destroyed.
    void OnItemsLeaving(const std::unordered_set<CItemBase*>* leaving);
    void StopListening();
    void ShowItem(int index);
    void OnCountdown();
    void OnSlide();
    void OnNext();
    void OnOK();
    void OnEdit();
    // A click on one of the three action buttons.
    void OnAction(UINT id);
    // Chooses `id` and enables the combo boxes that belong to it.
    void ChooseAction(UINT id);
    void ApplyChosenAction();
    void StopCountdown();
    // The popup never keeps the keyboard focus it may have taken.
    void GiveFocusToOwner();
    void PostNcDestroy();

    std::unique_ptr<IReminderWindow> m_pWindow;
    unsigned m_nRemainingTime = 0;
    std::unique_ptr<CRadioGroup> m_pRadioGroup;
    int m_nCurrentIndex = 0;
    int m_nItemCount = 0;
    int m_nCurrentHeight = 0;
    int m_nTargetHeight = 0;
    // Left, top and width of the slide-in, fixed by its first step.
    CRect m_rectSlide;
    std::vector<CItemBase*> m_items;
    // The names as they were when the popup opened, so that showing an item
    // never needs one that left the document meanwhile.
    std::vector<std::string> m_names;
    CMirelView* m_pOwner = nullptr;
    CMirelDoc* m_pDocument = nullptr;
    int m_nLeavingListener = 0;
    bool m_bShown = false;
};
