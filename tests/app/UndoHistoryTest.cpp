#include "UndoHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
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

namespace {
// Numbered records, as a document writes its items: moving one record from
// near the start to the end renumbers every record after it, so the states
// differ over almost their whole length.
std::string Records(const std::vector<int>& order) {
    std::string out;
    for (std::size_t i = 0; i < order.size(); ++i) {
        out += "item " + std::to_string(order[i]) + " name=meeting notes to prepare position=" +
               std::to_string(i) + ";";
    }
    return out;
}
} // namespace

TEST(UndoHistoryTest, AHundredMovesAcrossALargeStateFitAndComeBackToTheByte) {
    std::vector<int> order(20000);
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::vector<std::string> states{Records(order)};
    constexpr std::size_t kBudget = 16u * 1024 * 1024;
    CUndoHistory history(kBudget);
    history.Reset(states[0]);
    for (int step = 0; step < 100; ++step) {
        const auto moved = order.begin() + (step * 7) % 50;
        const int id = *moved;
        order.erase(moved);
        order.push_back(id);
        states.push_back(Records(order));
        // One step whose bytes do not repeat at all: kept as they are.
        if (step == 50) {
            std::string noise(200000, '\0');
            unsigned value = 12345;
            for (char& c : noise) {
                value = value * 1103515245u + 12345u;
                c = static_cast<char>(value >> 24);
            }
            states.back() = noise + states.back();
        }
        ASSERT_TRUE(history.Record(states.back()));
        // As the program does once the step is recorded, away from the edit.
        history.CompressNow();
    }
    // Uncompressed, each of these steps would hold about a megabyte and the
    // budget would keep a dozen.
    EXPECT_EQ(history.UndoSteps(), 100u);
    EXPECT_LE(history.MemoryBytes(), history.Current().capacity() + kBudget + 200 * 64);
    for (std::size_t i = states.size() - 1; i-- > 0;) {
        const auto state = history.Undo();
        ASSERT_TRUE(state.has_value()) << i;
        ASSERT_EQ(*state, states[i]) << i;
    }
    for (std::size_t i = 1; i < states.size(); ++i) {
        const auto state = history.Redo();
        ASSERT_TRUE(state.has_value()) << i;
        ASSERT_EQ(*state, states[i]) << i;
        history.CompressNow();
    }
}

TEST(UndoHistoryTest, ACompressionThatFinishesLateOrForAStepGoneChangesNothing) {
    std::vector<int> order(20000);
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    const std::string first = Records(order);
    std::rotate(order.begin(), order.begin() + 1, order.end());
    const std::string second = Records(order);
    CUndoHistory history;
    history.Reset(first);
    ASSERT_TRUE(history.Record(second));
    std::vector<CUndoHistory::CCompressionJob> jobs = history.CompressionJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(history.CompressionJobs().empty()) << "each job handed out once";
    const std::size_t raw = history.MemoryBytes();

    // The step is undone before its compression comes back: the job's bytes
    // are still whole for the worker, and the late answer finds no step.
    ASSERT_EQ(history.Undo(), first);
    history.FinishCompression(jobs[0].step, CUndoHistory::Compress(*jobs[0].bytes));
    EXPECT_EQ(history.Redo(), second);
    EXPECT_EQ(history.Undo(), first);

    // A compression that arrives in time shrinks the step it was made for.
    jobs = history.CompressionJobs();
    ASSERT_EQ(jobs.size(), 1u);
    history.FinishCompression(jobs[0].step, CUndoHistory::Compress(*jobs[0].bytes));
    EXPECT_LT(history.MemoryBytes(), raw - second.size() / 2);
    EXPECT_EQ(history.Redo(), second);
}
