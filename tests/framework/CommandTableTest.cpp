/*
 * Checks that a command number is looked up in a table of ranges and then either run or only
 * described. With a null state DispatchCommand calls the handler of the matching row. With a
 * CCmdUI it asks the update rule of that row instead and leaves the target alone.
 */
#include "CommandTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
struct CTarget {
    std::vector<UINT> ran;
    bool bChecked = false;
};

using Entry = CCommandEntry<CTarget>;
// A row holds the first and last id, both included, a handler and an optional update rule. One
// handler serves 20 to 23, so it needs the id to tell them apart.
const Entry kTable[] = {
    {10, 10, [](CTarget& target, UINT id) { target.ran.push_back(id); }},
    {20, 23, [](CTarget& target, UINT id) { target.ran.push_back(id); },
     [](CTarget& target, CCmdUI& state) {
         state.Enable(state.m_nID != 22);
         state.SetCheck(target.bChecked ? 1 : 0);
     }},
};
} // namespace

TEST(CommandTableTest, RunsTheRowThatHoldsTheIdAndPassesTheIdOn) {
    CTarget target;
    EXPECT_TRUE(DispatchCommand<CTarget>(kTable, target, 10, nullptr));
    EXPECT_TRUE(DispatchCommand<CTarget>(kTable, target, 20, nullptr));
    EXPECT_TRUE(DispatchCommand<CTarget>(kTable, target, 23, nullptr));
    // The ids 19 and 24 lie just outside the run of 20 to 23, so they catch a range that is one
    // too wide.
    EXPECT_FALSE(DispatchCommand<CTarget>(kTable, target, 19, nullptr));
    EXPECT_FALSE(DispatchCommand<CTarget>(kTable, target, 24, nullptr));
    EXPECT_EQ(target.ran, (std::vector<UINT>{10, 20, 23}));
}

TEST(CommandTableTest, DescribingACommandRunsNothingAndAsksItsUpdateRule) {
    struct Row {
        UINT id;
        bool checked;
        bool handled;
        bool enabled;
        int check;
    };
    const Row rows[] = {
        {10, true, true, true, 0},   // no rule: enabled, unchecked
        {21, true, true, true, 1},   // the rule sees the target
        {22, false, true, false, 0}, // and the id within the run
        {30, true, false, true, 0},  // not in the table: left to the next target
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        CTarget target;
        target.bChecked = row.checked;
        // A new state starts out enabled and unchecked, and ids 10 and 30 leave it that way. For
        // 22 the rule switches enabled off.
        CCmdUI state(row.id);
        EXPECT_EQ(DispatchCommand<CTarget>(kTable, target, row.id, &state), row.handled);
        EXPECT_EQ(state.m_bEnabled, row.enabled);
        EXPECT_EQ(state.m_nCheck, row.check);
        EXPECT_TRUE(target.ran.empty());
    }
}
