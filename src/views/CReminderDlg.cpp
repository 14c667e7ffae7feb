#include "CReminderDlg.h"

#include "CItemBase.h"
#include "CMirelDoc.h"
#include "CMirelView.h"
#include "CRadioGroup.h"
#include "CTodoStatus.h"
#include "IColumnTreeHost.h"
#include "IItemDialogs.h"
#include "IReminderWindow.h"
#include "Messages.h"
#include "TextUtil.h"
#include "TimeUtil.h"

#include <algorithm>

namespace {
// The state a reminder offers first: the one a user who is reminded of a
// task most often wants.
constexpr int kFirstOfferedState = CTodoStatus::kDone;
// "1" and "日" are offered first: one day later.
constexpr int kFirstOfferedAmount = 0;
constexpr int kFirstOfferedUnit = static_cast<int>(CalendarUnit::Days);

std::vector<std::string> UnitTexts() {
    return {"時間", "日", "週", "月", "年"};
}

// Index 0 holds "1" and index 98 holds "99", which is why ApplyChosenAction adds 1 to the selected
// index.
std::vector<std::string> AmountTexts() {
    std::vector<std::string> texts;
    for (int amount = 1; amount <= CReminderDlg::kMaxAmount; ++amount)
        texts.push_back(std::to_string(amount));
    return texts;
}
} // namespace

CReminderDlg::CReminderDlg() = default;

CReminderDlg::~CReminderDlg() {
    StopListening();
    m_pRadioGroup.reset();
    m_pWindow.reset();
}

bool CReminderDlg::Create(CMirelView* owner, const std::vector<CItemBase*>& items) {
    StopListening();
    m_pOwner = owner;
    m_nCurrentIndex = 0;
    m_nItemCount = static_cast<int>(items.size());
    m_items = items;
    m_bShown = false;
    m_names.clear();
    for (CItemBase* item : items)
        m_names.push_back(item ? std::string(item->GetName()) : std::string());
    if (!owner || items.empty())
        return false;
    // The items are held across the user's events, in which any of them may
    // be destroyed and its address given to a new item.
    m_pDocument = owner->GetDocument();
    if (m_pDocument) {
        m_nLeavingListener = m_pDocument->AddItemsLeavingListener(
            [this](const CMirelDoc::CLeavingItems* leaving) { OnItemsLeaving(leaving); });
    }
    m_pWindow = owner->GetItemDialogs().CreateReminderWindow(*this);
    if (!m_pWindow) {
        StopListening();
        return false;
    }
    m_pRadioGroup = std::make_unique<CRadioGroup>(
        *m_pWindow, std::vector<UINT>{kDoNothing, kChangeState, kPostpone}, kDoNothing);
    OnInitDialog();
    // The first step of the slide-in places the window, still without
    // height, at its corner before it is shown, so it never flashes at full
    // size anywhere else.
    OnSlide();
    m_pWindow->Show();
    return true;
}

void CReminderDlg::OnInitDialog() {
    std::vector<std::string> states;
    CTodoStatus().GetStateTexts(states);
    m_pWindow->SetComboItems(kStateCombo, states, kFirstOfferedState);
    m_pWindow->SetComboItems(kAmountCombo, AmountTexts(), kFirstOfferedAmount);
    m_pWindow->SetComboItems(kUnitCombo, UnitTexts(), kFirstOfferedUnit);
    ChooseAction(kDoNothing);
    m_nRemainingTime = static_cast<unsigned>(m_nItemCount) * kMillisecondsPerItem;
    ShowItem(0);
}

void CReminderDlg::OnShown() {
    if (!m_pWindow || m_bShown)
        return;
    // Only now can the user act on the items: the countdown starts and the
    // items count as reminded, not while a modal dialog held the window back.
    m_bShown = true;
    m_pWindow->SetTimer(kCountdownTimer, 0);
    m_pWindow->SetTimer(kSlideTimer, kSlidePeriod);
    if (m_pDocument)
        m_pDocument->MarkReminded(m_items);
}

void CReminderDlg::OnItemsLeaving(const std::unordered_set<CItemBase*>* leaving) {
    for (CItemBase*& item : m_items) {
        if (item && (!leaving || leaving->contains(item)))
            item = nullptr;
    }
}

void CReminderDlg::StopListening() {
    if (m_pDocument && m_nLeavingListener)
        m_pDocument->RemoveItemsLeavingListener(m_nLeavingListener);
    m_nLeavingListener = 0;
}

// Falls back to kDoNothing before the group is made and after it is released.
UINT CReminderDlg::GetChosenAction() const {
    return m_pRadioGroup ? m_pRadioGroup->GetSelected() : kDoNothing;
}

void CReminderDlg::ShowItem(int index) {
    if (!m_pWindow || index < 0 || index >= m_nItemCount)
        return;
    m_pWindow->SetDlgItemText(kCounter, Format("%d / %d", index + 1, m_nItemCount));
    m_pWindow->SetDlgItemText(kItemText, m_names[static_cast<size_t>(index)]);
    // Also a single item's button says that it finishes.
    m_pWindow->SetDlgItemText(kNextButton,
                              std::string(index + 1 == m_nItemCount ? "終了(&X)" : "次へ(&N)"));
}

LRESULT CReminderDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SHOWWINDOW:
        if (wParam)
            OnShown();
        return 0;
    case WM_TIMER:
        if (wParam == kCountdownTimer)
            OnCountdown();
        else if (wParam == kSlideTimer)
            OnSlide();
        return 0;
    case WM_LBUTTONDOWN:
        StopCountdown();
        return 0;
    case WM_COMMAND:
        switch (static_cast<UINT>(wParam)) {
        case kNextButton:
            OnNext();
            break;
        case kEditButton:
            OnEdit();
            break;
        case kDoNothing:
        case kChangeState:
        case kPostpone:
            OnAction(static_cast<UINT>(wParam));
            break;
        case IDOK:
            OnOK();
            break;
        case IDCANCEL:
            if (m_pWindow)
                m_pWindow->PostClose();
            break;
        default:
            break;
        }
        return 0;
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

void CReminderDlg::OnCountdown() {
    if (!m_pWindow)
        return;
    m_nRemainingTime = m_nRemainingTime > 1000 ? m_nRemainingTime - 1000 : 0;
    m_pWindow->SetWindowText(Format("%d 秒後に自動消去",
                                    static_cast<int>(m_nRemainingTime / 1000)));
    m_pWindow->SetTimer(kCountdownTimer, 1000);
    if (m_nRemainingTime == 0) {
        m_pWindow->KillTimer(kCountdownTimer);
        m_pWindow->PostClose();
    }
}

void CReminderDlg::OnSlide() {
    if (!m_pWindow)
        return;
    if (m_nCurrentHeight == 0) {
        const CRect desktop = m_pWindow->GetWorkArea();
        const CRect window = m_pWindow->GetWindowRect();
        const int left = desktop.right - window.Width();
        const int top = desktop.bottom - window.Height();
        m_rectSlide = {left, top, left + window.Width(), top};
        m_pWindow->MoveWindow(m_rectSlide);
        m_nTargetHeight = desktop.bottom - top;
        // The next steps run once the window is shown (OnShown).
        m_nCurrentHeight += kSlideStep;
    } else {
        // The last step lands exactly on the full height, whatever it is.
        const int height = std::min(m_nCurrentHeight, m_nTargetHeight);
        m_pWindow->MoveWindow({m_rectSlide.left, m_rectSlide.top, m_rectSlide.right,
                               m_rectSlide.top + height});
        if (height >= m_nTargetHeight)
            m_pWindow->KillTimer(kSlideTimer);
        else
            m_nCurrentHeight += kSlideStep;
    }
    GiveFocusToOwner();
}

// Called after each slide step. Focus is handed over only if the popup holds it, so focus
// elsewhere is not disturbed.
void CReminderDlg::GiveFocusToOwner() {
    if (m_pWindow && m_pWindow->HasFocus() && m_pOwner && m_pOwner->GetHost())
        m_pOwner->GetHost()->SetTreeFocus();
}

void CReminderDlg::StopCountdown() {
    if (m_pWindow)
        m_pWindow->KillTimer(kCountdownTimer);
}

void CReminderDlg::OnNext() {
    if (!m_pWindow)
        return;
    // Has to run before the index moves, since it acts on the item at m_nCurrentIndex.
    ApplyChosenAction();
    // On the last item the index stays put, so it remains valid for messages handled before the
    // window closes.
    if (m_nCurrentIndex + 1 >= m_nItemCount) {
        m_pWindow->PostClose();
        return;
    }
    ++m_nCurrentIndex;
    ShowItem(m_nCurrentIndex);
}

// Applies the action to the item shown and closes even when more items follow; those stay
// unchanged.
void CReminderDlg::OnOK() {
    if (!m_pWindow)
        return;
    ApplyChosenAction();
    m_pWindow->PostClose();
}

// Stops the countdown first so the popup does not time out during editing. It stays open on the
// same item, and the chosen action is not applied.
void CReminderDlg::OnEdit() {
    StopCountdown();
    if (!m_pOwner || m_nCurrentIndex >= m_nItemCount)
        return;
    m_pOwner->EditRemindedItem(m_items[static_cast<size_t>(m_nCurrentIndex)]);
}

void CReminderDlg::OnAction(UINT id) {
    StopCountdown();
    ChooseAction(id);
}

void CReminderDlg::ChooseAction(UINT id) {
    if (!m_pWindow || !m_pRadioGroup)
        return;
    // The combo boxes follow the id that Select returns, not the one asked for, so they match the
    // checked button even if the request was refused.
    const UINT chosen = m_pRadioGroup->Select(id);
    m_pWindow->EnableControl(kStateCombo, chosen == kChangeState);
    m_pWindow->EnableControl(kAmountCombo, chosen == kPostpone);
    m_pWindow->EnableControl(kUnitCombo, chosen == kPostpone);
}

// Carries out the choice through the owner, then resets it to kDoNothing. A second call for the
// same item therefore changes nothing until the user chooses again.
void CReminderDlg::ApplyChosenAction() {
    if (!m_pWindow || !m_pOwner || m_nCurrentIndex >= m_nItemCount)
        return;
    CItemBase* item = m_items[static_cast<size_t>(m_nCurrentIndex)];
    switch (GetChosenAction()) {
    case kChangeState: {
        const int state = m_pWindow->GetComboSelection(kStateCombo);
        // An index outside the known states, such as -1, is dropped and the item keeps its state.
        if (state >= 0 && state < CTodoStatus::kStateCount)
            m_pOwner->SetRemindedItemState(item, state);
        break;
    }
    case kPostpone: {
        // Index 2 means an amount of 3. An index of -1 becomes 0 and fails the range check below,
        // so nothing is postponed.
        const int amount = m_pWindow->GetComboSelection(kAmountCombo) + 1;
        const int unit = m_pWindow->GetComboSelection(kUnitCombo);
        if (amount >= 1 && amount <= kMaxAmount && unit >= 0 &&
            unit <= static_cast<int>(CalendarUnit::Years))
            m_pOwner->PostponeRemindedItem(item, static_cast<CalendarUnit>(unit), amount);
        break;
    }
    default:
        break;
    }
    // Every item starts with nothing chosen, so that no choice is applied
    // twice or carried over to an item the user has not looked at.
    ChooseAction(kDoNothing);
}

// Both pointers are empty before the owner is told, so IsWindowOpen is already false by then and a
// repeated call returns at once without a second notification.
void CReminderDlg::DestroyWindow() {
    if (!m_pWindow)
        return;
    m_pRadioGroup.reset();
    m_pWindow.reset();
    PostNcDestroy();
}

void CReminderDlg::PostNcDestroy() {
    // The owner may delete this popup in answer: nothing may follow.
    if (m_pOwner)
        m_pOwner->SendMessage(UM_REMINDER_CLOSED, 0, reinterpret_cast<LPARAM>(this));
}
