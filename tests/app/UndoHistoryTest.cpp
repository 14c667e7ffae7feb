#include "UndoHistory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// States that differ at the start, the end, in the middle, in length, and
// not at all: every undo and redo gives back the very bytes.
TEST(UndoHistoryTest, UndoAndRedoGiveBackEveryStateExactly) {
    const std::vector<std::string> states = {
        "abcdefgh", "Xbcdefgh", "Xbcdefgh!", "Xbc--defgh!", "", "only", "onlyonly", "ly",
    };
    CUndoHistory history;
    history.Reset(states[0]);
    for (std::size_t i = 1; i < states.size(); ++i)
        EXPECT_TRUE(history.Record(states[i])) << i;
    EXPECT_FALSE(history.Record(states.back())) << "no change, no step";
    for (std::size_t i = states.size() - 1; i-- > 0;) {
        const auto state = history.Undo();
        ASSERT_TRUE(state.has_value());
        EXPECT_EQ(*state, states[i]);
    }
    EXPECT_FALSE(history.Undo().has_value());
    for (std::size_t i = 1; i < states.size(); ++i) {
        const auto state = history.Redo();
        ASSERT_TRUE(state.has_value());
        EXPECT_EQ(*state, states[i]);
    }
    EXPECT_FALSE(history.Redo().has_value());
}

TEST(UndoHistoryTest, TheOldestStepsGoWhenTheBudgetIsSpent) {
    CUndoHistory history(1000);
    history.Reset(std::string(10, 'a'));
    for (int i = 0; i < 10; ++i)
        history.Record(std::string(300, static_cast<char>('b' + i)));
    // Each step keeps the 300 bytes of the state before it: three fit.
    EXPECT_EQ(history.UndoSteps(), 3u);
    EXPECT_LE(history.MemoryBytes(), history.Current().capacity() + 1000 + 3 * 64);
    std::string last;
    while (const auto state = history.Undo())
        last = *state;
    EXPECT_EQ(last, std::string(300, static_cast<char>('b' + 6)));
}
