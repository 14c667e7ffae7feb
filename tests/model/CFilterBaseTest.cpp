#include "CFilterBase.h"

#include "CItemFolder.h"
#include "CItemTodo.h"

#include <gtest/gtest.h>

TEST(CFilterBaseTest, MaskSelectsTodoItemsByState) {
    struct Row {
        const char* name;
        int mask;
        int expectedByState[4]; // Test() for TODO states 0..3
    };
    // Bit n of the mask stands for state n: 2 is bit 1 alone, while -5 has every bit but bit 2, so
    // only state 2 yields 1.
    const Row rows[] = {
        {"in progress only (2)", 2, {1, 0, 1, 1}},
        {"not done (-5)", -5, {0, 0, 1, 0}},
        {"not in progress (-3)", -3, {0, 1, 0, 0}},
        {"nothing (0)", 0, {1, 1, 1, 1}},
    };
    CItemFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CFilterBase filter;
        filter.SetMask(row.mask);
        for (int state = 0; state < 4; ++state) {
            CItemTodo todo;
            todo.SetState(state);
            EXPECT_EQ(filter.Test(todo), row.expectedByState[state]) << "state " << state;
        }
        EXPECT_EQ(filter.Test(folder), 1) << "only TODO items can be selected";
    }
}
