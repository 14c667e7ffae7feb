#include "CReminderNotices.h"

#include "CItemBase.h"
#include "CItemTodo.h"
#include "CIniReminder.h"
#include "CMirelView.h"
#include "CTodoStatus.h"
#include "TimeUtil.h"

#include <algorithm>

namespace {
// The popup's first offer: one day later.
constexpr CalendarUnit kPostponeUnit = CalendarUnit::Days;
constexpr int kPostponeAmount = 1;
// Signals of other programs' notifications also come while answers are
// due; only the latest few are kept.
constexpr size_t kMaxEarlySignals = 32;

CItemTodo* AsTodo(CItemBase* item) {
    return item && item->GetType() == CItemBase::kTodo ? static_cast<CItemTodo*>(item) : nullptr;
}
} // namespace

CReminderNotices::CReminderNotices(CMirelDoc& document, IDesktopNotifications& service,
                                   CWindow window)
    : m_document(document), m_service(service), m_window(std::move(window)) {
    m_nLeavingListener = m_document.AddItemsLeavingListener(
        [this](const CMirelDoc::CLeavingItems* leaving) { OnItemsLeaving(leaving); });
    m_service.SetListener(this);
}

CReminderNotices::~CReminderNotices() {
    m_service.SetListener(nullptr);
    m_document.RemoveItemsLeavingListener(m_nLeavingListener);
}

IDesktopNotifications::CNotification CReminderNotices::NotificationFor(const CItemTodo& task) {
    IDesktopNotifications::CNotification notification;
    notification.summary = std::string(task.GetName());
    // The deadline whose passing made the task due, named as the task's
    // property page names it.
    CTime due = 0;
    if (task.GetDueTime(due)) {
        const char* label =
            task.GetTodoState() == CTodoStatus::kUndefined ? "開始期限" : "完了期限";
        notification.body = std::string(label) + ": " + FormatTime(due, "%Y/%m/%d %H:%M");
    }
    notification.actions = {{kCompleteAction, "完了にする"},
                            {kPostponeAction, "1日延期する"},
                            {kOpenAction, "開く"},
                            {kDefaultAction, "開く"}};
    return notification;
}

void CReminderNotices::OnReminderOpened(const std::vector<CItemBase*>& items) {
    // The popup is enough while the user can see the window; the setting is
    // read each time, as every setting is.
    if ((m_window.isSeen && m_window.isSeen()) || !CIniReminder().IsDesktopNotificationOn())
        return;
    for (CItemBase* item : items) {
        const CItemTodo* task = AsTodo(item);
        if (!task)
            continue;
        CNotice notice;
        notice.item = item;
        notice.request = m_service.Show(NotificationFor(*task));
        m_notices.push_back(notice);
    }
}

void CReminderNotices::OnNotificationShown(int request, std::uint32_t id) {
    const auto found = std::find_if(m_notices.begin(), m_notices.end(),
                                    [request](const CNotice& notice) { return notice.request == request; });
    if (found == m_notices.end())
        return;
    found->id = id;
    std::optional<CEarlySignal> early;
    for (const CEarlySignal& signal : m_earlySignals) {
        if (signal.id == id) {
            early = signal;
            break;
        }
    }
    std::erase_if(m_earlySignals, [id](const CEarlySignal& signal) { return signal.id == id; });
    if (!AreAnswersDue())
        m_earlySignals.clear();
    if (!found->item) {
        // The task went before the service answered.
        m_notices.erase(found);
        if (!early || early->action)
            m_service.Close(id);
        return;
    }
    if (early)
        OnNoticeEnded(found, early->action ? &*early->action : nullptr);
}

void CReminderNotices::OnNotificationFailed(int request) {
    std::erase_if(m_notices, [request](const CNotice& notice) { return notice.request == request; });
    if (!AreAnswersDue())
        m_earlySignals.clear();
}

void CReminderNotices::OnNotificationAction(std::uint32_t id, const std::string& action) {
    const auto found = std::find_if(m_notices.begin(), m_notices.end(), [id](const CNotice& notice) {
        return notice.id != 0 && notice.id == id;
    });
    if (found == m_notices.end()) {
        KeepEarlySignal(id, action);
        return;
    }
    OnNoticeEnded(found, &action);
}

void CReminderNotices::OnNotificationClosed(std::uint32_t id) {
    const auto found = std::find_if(m_notices.begin(), m_notices.end(), [id](const CNotice& notice) {
        return notice.id != 0 && notice.id == id;
    });
    if (found == m_notices.end()) {
        KeepEarlySignal(id, std::nullopt);
        return;
    }
    OnNoticeEnded(found, nullptr);
}

void CReminderNotices::OnNoticeEnded(std::vector<CNotice>::iterator notice,
                                     const std::string* action) {
    CItemBase* item = notice->item;
    // A notification acts once; the service takes it away after a click.
    // Acting may run events (a message), so the notice is gone first.
    m_notices.erase(notice);
    if (item && action)
        Act(*item, *action);
}

bool CReminderNotices::AreAnswersDue() const {
    return std::any_of(m_notices.begin(), m_notices.end(),
                       [](const CNotice& notice) { return notice.id == 0; });
}

void CReminderNotices::KeepEarlySignal(std::uint32_t id, std::optional<std::string> action) {
    if (!AreAnswersDue())
        return;
    if (m_earlySignals.size() >= kMaxEarlySignals)
        m_earlySignals.erase(m_earlySignals.begin());
    m_earlySignals.push_back({id, std::move(action)});
}

void CReminderNotices::OnItemsLeaving(const CMirelDoc::CLeavingItems* leaving) {
    std::vector<std::uint32_t> shown;
    for (CNotice& notice : m_notices) {
        if (!notice.item || (leaving && !leaving->contains(notice.item)))
            continue;
        // Still waiting for its id: it is closed once the id comes.
        notice.item = nullptr;
        if (notice.id != 0)
            shown.push_back(notice.id);
    }
    std::erase_if(m_notices, [](const CNotice& notice) { return notice.id != 0 && !notice.item; });
    // A notice whose buttons would do nothing leaves the desktop.
    for (std::uint32_t id : shown)
        m_service.Close(id);
}

void CReminderNotices::Act(CItemBase& item, const std::string& action) {
    CMirelView* view = CMirelView::ItemViewOf(m_document);
    if (action == kCompleteAction) {
        if (view)
            view->SetRemindedItemState(&item, CTodoStatus::kDone);
        return;
    }
    if (action == kPostponeAction) {
        if (view)
            view->PostponeRemindedItem(&item, kPostponeUnit, kPostponeAmount);
        return;
    }
    if (action != kOpenAction && action != kDefaultAction)
        return;
    if (m_window.show)
        m_window.show();
    // Showing may have remade the views.
    view = CMirelView::ItemViewOf(m_document);
    HTREEITEM row = item.GetTreeItem();
    if (view && row && view->ItemAt(row) == &item)
        view->RevealRow(row);
}
