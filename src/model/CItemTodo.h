#pragma once

#include "CItemBase.h"
#include "CRect.h"

#include <cstdint>
#include <memory>

class CTimeTermBase;

// A task: a state, a priority, work done out of a total, a schedule (start
// deadline and completion deadline) and a memo. Its progress fills the chart
// bar and reads as a percentage in the size column.
class CItemTodo final : public CItemBase {
    DECLARE_SERIAL(CItemTodo)

public:
    CItemTodo();
    ~CItemTodo() override;

    void Serialize(CArchive& archive) override;

    // Entering "done" completes the work (a total of 0 becomes 1).
    void OnStateChanged(int newState) override;
    // Takes the schedule of the selected item when it is a TODO.
    void InheritFrom(CItemBase* selected) override;
    // Undefined: now is past the start; in progress: now is past the end.
    [[nodiscard]] int IsOverdue() override;
    // The time whose passing makes the task overdue in its present state
    // (the start while undefined, the end while in progress); false in the
    // states that are never overdue.
    [[nodiscard]] bool GetDueTime(CTime& due) const;
    // Counts itself in a parent folder as well.
    int OnInserted(CTreeCtrl& tree) override;
    [[nodiscard]] int GetSize() override { return GetProgress(); }
    [[nodiscard]] const std::string& GetSizeUnit() const override;
    void SetMemo(const std::string& memo) override { SetMemoText(memo); }
    [[nodiscard]] std::string GetMemo() override { return std::string(GetMemoText()); }
    [[nodiscard]] std::optional<std::string_view> GetMemoView() const override {
        return GetMemoText();
    }
    // Selector 3 gives the schedule's start, 4 its end.
    [[nodiscard]] CTime GetDisplayDate() override;

    void GetSchedule(CTime& start, CTime& end) const;
    // A start or end the file cannot keep (IsStorableTime) is refused: false,
    // and the schedule stays as it was. Moving it to the nearest storable
    // time would quietly give the task a deadline nobody chose.
    bool SetSchedule(CTime start, CTime end);
    void CopyScheduleTo(CTimeTermBase& span) const;
    // Moves the schedule `amount` units later so that the task is no longer
    // overdue at `now` and its span keeps its length in seconds. The date
    // that makes the task due (the start while undefined, the end while in
    // progress; in the other states the start, or the end when only it is
    // set) moves from itself, or from `now` once it has passed; the other
    // date moves as many seconds. An unset date stays unset, except an unset
    // due date, which counts from `now` (an end that would then come before
    // the start becomes the start). False, and nothing changed, when a new
    // date is one the file cannot keep.
    [[nodiscard]] bool Postpone(CalendarUnit unit, int amount, CTime now);

    int GetWork(int& done, int& total) const;
    int SetWork(int done, int total);
    // Done x 100 / total, truncated; 0 when nothing is done; 100 when work is
    // done against a total of 0.
    [[nodiscard]] int GetProgress() const;

    [[nodiscard]] int GetPriority() const { return m_nPriority; }
    void SetPriority(int priority) { m_nPriority = priority; }
    [[nodiscard]] int GetTodoState() const;

private:
    // The priority first: it fits in the bytes the base item leaves at its
    // end, which a task then does not pay for again. Any int a file holds;
    // almost always 0..4.
    CCompactInt m_nPriority = 4;
    int m_nWorkTotal = 0;
    int m_nWorkDone = 0;
    // The schedule (start deadline, completion deadline) as the file keeps
    // it. It is stored as a CTimeTerm object, made for the moment of writing
    // or reading: one kept in every task would cost a table of virtual
    // functions and two 64-bit times.
    std::int32_t m_timeStart = 0;
    std::int32_t m_timeEnd = 0;
};
