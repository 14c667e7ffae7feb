#include "CItemTodo.h"

#include "CArchive.h"
#include "CItemFolder.h"
#include "CTimeTerm.h"
#include "CTodoStatus.h"

#include <algorithm>
#include <cstdint>
#include <limits>

IMPLEMENT_SERIAL(CItemTodo, CItemBase, 1)

CItemTodo::CItemTodo() : CItemBase(kTodo) {
    ClearNameAndReference();
    const CTimeTerm fresh;
    SetSchedule(fresh.GetStart(), fresh.GetEnd());
}

// A large document has tens of thousands of tasks.
static_assert(sizeof(CItemTodo) <= 104, "a task per item: keep it small");

const std::string& CItemTodo::GetSizeUnit() const {
    static const std::string percent("%");
    return percent;
}

CItemTodo::~CItemTodo() = default;

void CItemTodo::Serialize(CArchive& archive) {
    CItemBase::Serialize(archive);
    CItemStatus& status = m_status;
    if (archive.IsStoring()) {
        archive.WriteInt(m_nWorkDone);
        archive.WriteInt(m_nWorkTotal);
        archive.WriteInt(m_nPriority);
        archive.WriteString(GetMemoText());
        archive.WriteInt(status.GetTodoState());
        const CTimeTerm term(m_timeStart, m_timeEnd);
        archive.WriteUnsharedObject(&term);
        return;
    }
    m_nWorkDone = archive.ReadInt();
    m_nWorkTotal = archive.ReadInt();
    m_nPriority = archive.ReadInt();
    SetMemoText(archive.ReadStringView(CArchive::TextBuffer::first));
    // A stored state is taken as it is: no completion of the work.
    status.SetTodoState(archive.ReadInt());
    status.EndActivity();
    // A file may hold no schedule; the item then gets a fresh one instead of
    // none, which nothing else could cope with.
    // The archive keeps the span's address among the objects read, but
    // follows no reference to an earlier object: it may go at once.
    CTimeTerm term(0, 0);
    if (!archive.ReadObjectInto(term))
        term.ResetToNow();
    SetSchedule(term.GetStart(), term.GetEnd());
}

void CItemTodo::OnStateChanged(int newState) {
    if (newState != CTodoStatus::kDone)
        return;
    if (m_nWorkTotal == 0)
        m_nWorkTotal = 1;
    m_nWorkDone = m_nWorkTotal;
}

void CItemTodo::InheritFrom(CItemBase* selected) {
    auto* todo = dynamic_cast<CItemTodo*>(selected);
    if (!todo)
        return;
    m_timeStart = todo->m_timeStart;
    m_timeEnd = todo->m_timeEnd;
}

int CItemTodo::GetTodoState() const {
    return m_status.GetTodoState();
}

int CItemTodo::IsOverdue() {
    CTime due = 0;
    return GetDueTime(due) && TimeNow() > due ? 1 : 0;
}

bool CItemTodo::GetDueTime(CTime& due) const {
    switch (GetTodoState()) {
    case CTodoStatus::kUndefined:
        due = m_timeStart;
        return true;
    case CTodoStatus::kWorking:
        due = m_timeEnd;
        return true;
    default:
        return false;
    }
}

int CItemTodo::OnInserted(CTreeCtrl& tree) {
    CountInParent(tree);
    CItemBase* parent = ItemOfRow(tree, tree.GetParentItem(m_hTreeItem));
    if (parent && parent->GetType() == kFolder)
        static_cast<CItemFolder*>(parent)->CountTodo(GetTodoState() == CTodoStatus::kDone ? 1 : 0);
    return 0;
}

CTime CItemTodo::GetDisplayDate() {
    switch (m_nDateSelector) {
    case kDateStart:
        return m_timeStart;
    case kDateDue:
        return m_timeEnd;
    default:
        return CItemBase::GetDisplayDate();
    }
}

void CItemTodo::GetSchedule(CTime& start, CTime& end) const {
    start = m_timeStart;
    end = m_timeEnd;
}

bool CItemTodo::Postpone(CalendarUnit unit, int amount, CTime now) {
    const int state = GetTodoState();
    const bool dueAtEnd = state == CTodoStatus::kWorking ||
                          (state != CTodoStatus::kUndefined && m_timeStart == 0 && m_timeEnd != 0);
    CTime start = m_timeStart;
    CTime end = m_timeEnd;
    CTime& due = dueAtEnd ? end : start;
    CTime& other = dueAtEnd ? start : end;
    if (due == 0) {
        due = AddCalendarUnits(now, unit, amount);
        if (start != 0 && end != 0 && end < start)
            end = start;
    } else {
        // Counting from a deadline long past would leave the task overdue.
        const CTime moved = AddCalendarUnits(std::max(due, now), unit, amount);
        if (moved == -1)
            return false;
        if (other != 0)
            other += moved - due;
        due = moved;
    }
    // 0 would read as no date; -1 is a failed step.
    const auto keepable = [](CTime time) {
        return time > 0 && time <= std::numeric_limits<std::int32_t>::max();
    };
    if ((start != m_timeStart && !keepable(start)) || (end != m_timeEnd && !keepable(end)))
        return false;
    return SetSchedule(start, end);
}

bool CItemTodo::SetSchedule(CTime start, CTime end) {
    if (!IsStorableTime(start) || !IsStorableTime(end))
        return false;
    m_timeStart = static_cast<std::int32_t>(start);
    m_timeEnd = static_cast<std::int32_t>(end);
    return true;
}

void CItemTodo::CopyScheduleTo(CTimeTermBase& span) const {
    span.SetSpan(m_timeStart, m_timeEnd);
}

int CItemTodo::GetWork(int& done, int& total) const {
    done = m_nWorkDone;
    total = m_nWorkTotal;
    return GetProgress();
}

int CItemTodo::SetWork(int done, int total) {
    m_nWorkDone = done;
    m_nWorkTotal = total;
    return GetProgress();
}

int CItemTodo::GetProgress() const {
    if (m_nWorkDone == 0)
        return 0;
    if (m_nWorkTotal == 0)
        return 100;
    // 64 bits: done x 100 must not overflow for large work amounts.
    long long progress = static_cast<long long>(m_nWorkDone) * 100 / m_nWorkTotal;
    if (progress > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (progress < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(progress);
}
