#include "CItemTodo.h"

#include "CArchive.h"
#include "CArchiveException.h"
#include "CItemFactory.h"
#include "CItemFolder.h"
#include "CPriorityTable.h"
#include "CTimeTerm.h"
#include "CTodoStatus.h"
#include "Cp932.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

TEST(CItemTodoTest, NewTodoDefaults) {
    CScopedClock clock(MakeLocalTime(2024, 5, 1, 10, 0, 0));
    CItemTodo todo;
    CTime start = 0, end = 0;
    todo.GetSchedule(start, end);
    EXPECT_EQ(start, MakeLocalTime(2024, 5, 1, 10, 0, 0));
    EXPECT_EQ(end - start, 1800);
    EXPECT_EQ(todo.GetPriority(), 4);
    EXPECT_EQ(todo.GetTodoState(), 0);
    EXPECT_EQ(todo.GetName(), "");
    EXPECT_EQ(todo.GetReference(), "");
    EXPECT_TRUE(todo.GetStatus()->IsTodoStatus());
}

TEST(CItemTodoTest, StateTransitionsCompleteTheWorkOnlyOnEnteringDone) {
    // What to set and what the item must show right after it. The amounts are the result of all
    // steps so far, since one item goes through the whole row.
    struct Step {
        int state;
        int expectedDone;
        int expectedTotal;
        const char* text;
    };
    struct Row {
        const char* name;
        int done, total;
        std::vector<Step> steps;
    };
    // Entering state 2 raises the done amount to the total. A total of 0 would leave nothing to
    // complete, so 0 of 0 turns into 1 of 1, and going back to state 1 does not undo it.
    const Row rows[] = {
        {"0 of 0 becomes 1 of 1, leaving done keeps it", 0, 0,
         {{2, 1, 1, "完了"}, {1, 1, 1, "作業中"}}},
        {"3 of 10 becomes 10 of 10", 3, 10, {{2, 10, 10, "完了"}}},
        {"other states touch no work", 3, 10,
         {{1, 3, 10, "作業中"}, {3, 3, 10, "中断"}, {0, 3, 10, "定義なし"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CItemTodo todo;
        todo.SetWork(row.done, row.total);
        for (const Step& step : row.steps) {
            todo.SetState(step.state);
            // No row expects -1, so a call that filled in neither amount would show up.
            int done = -1, total = -1;
            todo.GetWork(done, total);
            EXPECT_EQ(done, step.expectedDone);
            EXPECT_EQ(total, step.expectedTotal);
            EXPECT_EQ(todo.GetStatusText(), std::string(step.text));
            EXPECT_EQ(todo.GetStatusPhase(), 2) << "the status ends idle";
            EXPECT_EQ(todo.GetTodoState(), step.state);
        }
    }
}

TEST(CItemTodoTest, DoneSizeTextReadsAHundredPercent) {
    CItemTodo todo;
    // The new item has no work, so this makes it 1 of 1, which is where the 100 comes from.
    todo.SetState(2);
    EXPECT_EQ(todo.GetSizeText(), "100 %");
}

TEST(CItemTodoTest, ProgressTable) {
    struct Row {
        int done, total, expected;
    };
    // Progress is done x 100 / total with the fraction dropped towards zero: 1 of 3 gives 33, -1
    // of 3 gives -33. It may pass 100, as 3 of 2 does with 150. 2000000000 of 1 would be
    // 200000000000, which is held at the largest int.
    const Row rows[] = {
        {0, 0, 0}, {1, 3, 33}, {3, 2, 150}, {2, 2, 100}, {0, 5, 0},
        {5, 0, 100},                     // work done against no total: all of it
        {-1, 3, -33},                    // negative amounts are not rejected
        {2000000000, 1, 2147483647},     // no overflow in done x 100
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.done) + " of " + std::to_string(row.total));
        CItemTodo todo;
        EXPECT_EQ(todo.SetWork(row.done, row.total), row.expected);
        EXPECT_EQ(todo.GetProgress(), row.expected);
        EXPECT_EQ(todo.GetSize(), row.expected);
    }
}

TEST(CItemTodoTest, OverdueIsStrictlyLaterThanTheDeadline) {
    const CTime now = MakeLocalTime(2024, 5, 1, 12, 0, 0);
    struct Row {
        const char* name;
        int state;
        CTime start, end;
        int expected;
    };
    // State 0 is measured against the start, state 1 against the end, and states 2 and 3 are not
    // overdue however old the schedule. Being equal to the present time is not late yet; one
    // second more is.
    const Row rows[] = {
        {"undefined, start one second ago", 0, now - 1, now + 100, 1},
        {"undefined, start is now", 0, now, now + 100, 0},
        {"in progress, end is now", 1, now - 100, now, 0},
        {"in progress, end one second ago", 1, now - 100, now - 1, 1},
        {"done, long past", 2, now - 1000, now - 500, 0},
        {"suspended, long past", 3, now - 1000, now - 500, 0},
    };
    CScopedClock clock(now);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CItemTodo todo;
        todo.SetSchedule(row.start, row.end);
        todo.SetState(row.state);
        EXPECT_EQ(todo.IsOverdue(), row.expected);
    }
}

TEST(CItemTodoTest, InheritsTheScheduleOfASelectedTodoOnly) {
    CItemTodo selected;
    selected.SetSchedule(1000, 2000);
    CItemTodo fresh;
    fresh.InheritFrom(&selected);
    CTime start = 0, end = 0;
    fresh.GetSchedule(start, end);
    EXPECT_EQ(start, 1000);
    EXPECT_EQ(end, 2000);

    CItemFolder folder;
    CItemTodo other;
    other.SetSchedule(5, 6);
    // Neither a folder nor a null selection has a schedule to give, so the item keeps the 5 it was
    // set to.
    other.InheritFrom(&folder);
    other.InheritFrom(nullptr);
    other.GetSchedule(start, end);
    EXPECT_EQ(start, 5);
}

TEST(CItemTodoTest, DisplayDateOffersStartAndDue) {
    CItemTodo todo;
    todo.SetSchedule(MakeLocalTime(2024, 1, 2, 3, 4), MakeLocalTime(2024, 5, 6, 7, 8));
    // Selector 3 shows the start and 4 the end of the schedule, both to the minute.
    todo.SetDateSelector(3);
    EXPECT_EQ(todo.GetDateText(), "2024/01/02 03:04");
    todo.SetDateSelector(4);
    EXPECT_EQ(todo.GetDateText(), "2024/05/06 07:08");
}

TEST(CItemTodoTest, TheScheduleIsKeptAsAFileKeepsIt) {
    // The first and last times a file keeps are taken as they are, and a
    // stored schedule comes back from the record as it went in.
    constexpr CTime kLatest = 2147483647;
    constexpr CTime kEarliest = -2147483648LL;
    RegisterStoredClasses();
    CItemTodo todo;
    EXPECT_TRUE(todo.SetSchedule(kEarliest, kLatest));
    CTime start = 0, end = 0;
    todo.GetSchedule(start, end);
    EXPECT_EQ(start, kEarliest);
    EXPECT_EQ(end, kLatest);

    todo.SetSchedule(1800000000, kLatest);
    CArchive stored;
    todo.Serialize(stored);
    CItemTodo read;
    // An archive made from bytes loads while an empty one stores, so the same Serialize runs in
    // both directions. Called directly like this, it handles the bare record without a class
    // header in front.
    CArchive loading(stored.TakeBuffer());
    read.Serialize(loading);
    EXPECT_TRUE(loading.IsAtEnd());
    read.GetSchedule(start, end);
    EXPECT_EQ(start, 1800000000);
    EXPECT_EQ(end, kLatest);
    CTimeTerm span;
    read.CopyScheduleTo(span);
    EXPECT_EQ(span.GetStart(), 1800000000);
    EXPECT_EQ(span.GetEnd(), kLatest);
}

// A TODO's record ends with its schedule, an object of its own in the file
// that the item keeps inside itself.
TEST(CItemTodoTest, TheScheduleIsReadIntoTheItemOrReplacedWhenMissing) {
    RegisterStoredClasses();
    // The braces matter: they build a string of exactly these two bytes, low byte first. With
    // parentheses the first value would be taken as a repeat count.
    const auto le16 = [](unsigned value) { return std::string{char(value & 0xFF), char(value >> 8)}; };
    const auto le32 = [&](unsigned value) { return le16(value & 0xFFFF) + le16(value >> 16); };
    // The header of an object whose class appears for the first time in an archive: the tag
    // 0xFFFF, the schema, the length of the name and the name itself, without a terminating zero.
    const auto newClass = [&](const CRuntimeClass* runtimeClass) {
        const std::string name = runtimeClass->m_lpszClassName;
        return le16(0xFFFF) + le16(static_cast<unsigned>(runtimeClass->m_nSchema)) +
               le16(static_cast<unsigned>(name.size())) + name;
    };
    // The record of a TODO without its schedule.
    std::string record;
    {
        CItemTodo stored;
        stored.SetName("task");
        CArchive archive;
        stored.Serialize(archive);
        record = archive.TakeBuffer();
        // The two zeros only stand in for the times to get the length right: 6 bytes of header
        // numbers, 9 of name and 8 of times make 23.
        const std::string schedule = newClass(RUNTIME_CLASS(CTimeTerm)) + le32(0) + le32(0);
        // Compares the tag, schema, name length and first two letters of the name. The times
        // behind them come from the clock and would not match the zeros. Without this check the
        // cut below could remove the wrong bytes unnoticed.
        ASSERT_EQ(record.substr(record.size() - schedule.size(), 8), schedule.substr(0, 8));
        record.resize(record.size() - schedule.size());
    }
    const struct {
        const char* name;
        std::string schedule;
        CArchiveException::Cause cause;
        CTime start, end;
    } rows[] = {
        {"stored", newClass(RUNTIME_CLASS(CTimeTerm)) + le32(2000) + le32(3000), CArchiveException::Cause::none, 2000,
         3000},
        {"null: a fresh one from now", le16(0), CArchiveException::Cause::none, 7000, 8800},
        {"another class", newClass(RUNTIME_CLASS(CTimeTermBase)) + le32(2000) + le32(3000),
         CArchiveException::Cause::badClass, 0, 0},
        {"an earlier object", le16(1), CArchiveException::Cause::badIndex, 0, 0},
    };
    // A schedule made during loading starts at 7000 and ends 1800 seconds later, at 8800.
    CScopedClock clock(7000);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CItemTodo todo;
        // No row expects 1 and 2, so a schedule left over from before the load would be noticed.
        todo.SetSchedule(1, 2);
        CArchive archive(record + row.schedule);
        CArchiveException::Cause cause = CArchiveException::Cause::none;
        try {
            todo.Serialize(archive);
        } catch (const CArchiveException& error) {
            cause = error.GetCause();
        }
        EXPECT_EQ(cause, row.cause);
        // Rows that fail have no times to compare; their zeros are mere fillers.
        if (cause != CArchiveException::Cause::none)
            continue;
        EXPECT_TRUE(archive.IsAtEnd());
        EXPECT_EQ(todo.GetName(), "task");
        CTime start = 0, end = 0;
        todo.GetSchedule(start, end);
        EXPECT_EQ(start, row.start);
        EXPECT_EQ(end, row.end);
    }
}

TEST(CPriorityTableTest, TextsInCodeOrder) {
    // The leftover entry shows that GetTexts replaces what the vector holds and does not append to
    // it.
    std::vector<std::string> texts{"stale"};
    CPriorityTable().GetTexts(texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"低", "通常", "高", "緊急", "未定義"}));
    // At most seven bytes in CP932, whatever their length in UTF-8.
    for (const std::string& text : texts) {
        const std::optional<std::string> stored = ExactCp932(text);
        // Stops here when a text has no CP932 form, because the next line reads the value. The
        // longest text, three kanji, takes 6 bytes there against 9 in UTF-8.
        ASSERT_TRUE(stored) << text;
        EXPECT_LE(stored->size(), 7u) << text;
    }
    std::vector<std::string> states;
    CTodoStatus().GetStateTexts(states);
    EXPECT_EQ(states, (std::vector<std::string>{"定義なし", "作業中", "完了", "中断"}));
}

TEST(CItemTodoTest, AScheduleTheFileCannotKeepIsRefusedAndTheOldOneStays) {
    // 2038-01-19 03:14:08 UTC and 1901-12-13 20:45:51 UTC are one second
    // past what a file keeps.
    constexpr CTime kTooLate = 2147483648LL;
    constexpr CTime kTooEarly = -2147483649LL;
    struct Row {
        const char* name;
        CTime start;
        CTime end;
    };
    // Either end alone is enough to refuse the pair. The first and third rows each have one end
    // that would fit, which shows that this half is not stored by itself.
    const Row rows[] = {
        {"end past 2038", 1700000000, kTooLate},
        {"both ends past 2038", kTooLate, kTooLate + 86400},
        {"start before 1901", kTooEarly, 1700000000},
        {"far in the future", 4102444800LL, 4102531200LL},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CItemTodo todo;
        // Must succeed first: the checks below look for exactly these two times after the refusal.
        ASSERT_TRUE(todo.SetSchedule(1700000000, 1700086400));
        EXPECT_FALSE(todo.SetSchedule(row.start, row.end));
        CTime start = 0, end = 0;
        todo.GetSchedule(start, end);
        EXPECT_EQ(start, 1700000000);
        EXPECT_EQ(end, 1700086400);
    }
}
