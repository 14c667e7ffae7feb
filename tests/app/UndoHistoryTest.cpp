#include "UndoHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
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
    // Besides the bytes, a few words of bookkeeping per step and block.
    EXPECT_LE(history.MemoryBytes(), history.CurrentSize() + 1000 + 4 * 128);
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
        out += "item " + std::to_string(order[i]) +
               " name=meeting notes to prepare position=" + std::to_string(i) + ";";
    }
    return out;
}
// 20 000 records, and the same with the first one moved to the end: every
// byte after the first record shifts.
std::pair<std::string, std::string> StateAndFirstRecordMovedLast() {
    std::vector<int> order(20000);
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::string first = Records(order);
    std::rotate(order.begin(), order.begin() + 1, order.end());
    return {std::move(first), Records(order)};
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
    EXPECT_LE(history.MemoryBytes(), history.CurrentSize() + kBudget + 100 * 2048);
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

TEST(UndoHistoryTest, ACompressionThatFinishesLateOrForBytesGoneChangesNothing) {
    const auto [first, second] = StateAndFirstRecordMovedLast();
    CUndoHistory history;
    history.Reset(first);
    std::vector<CUndoHistory::CCompressionJob> jobs = history.CompressionJobs();
    ASSERT_FALSE(jobs.empty());
    EXPECT_TRUE(history.CompressionJobs().empty()) << "each job handed out once";
    const std::size_t whole = history.MemoryBytes();
    EXPECT_GE(whole, first.size());

    // The first state's blocks became the undo step before their compression
    // came back: it shrinks them there.
    ASSERT_TRUE(history.Record(second));
    for (const CUndoHistory::CCompressionJob& job : jobs)
        history.FinishCompression(job, CUndoHistory::Compress(job));
    history.CompressNow();
    EXPECT_LT(history.MemoryBytes(), whole / 4);
    EXPECT_EQ(history.Undo(), first);
    EXPECT_EQ(history.Redo(), second);

    // A history started afresh meanwhile has none of the bytes a late answer
    // was made for.
    history.Record(first);
    jobs = history.CompressionJobs();
    history.Reset(second);
    const std::size_t before = history.MemoryBytes();
    for (const CUndoHistory::CCompressionJob& job : jobs)
        history.FinishCompression(job, CUndoHistory::Compress(job));
    EXPECT_EQ(history.MemoryBytes(), before);
    EXPECT_EQ(history.Current(), second);
    EXPECT_FALSE(history.CanUndo());
}

// A cleared history holds nothing, not even an empty state, and no late
// compression brings its bytes back; an empty document's state is a state.
TEST(UndoHistoryTest, AClearedHistoryHoldsNoStateUntilTheNextReset) {
    const auto [first, second] = StateAndFirstRecordMovedLast();
    CUndoHistory history;
    EXPECT_FALSE(history.HoldsState()) << "none as made";
    history.Reset(first);
    ASSERT_TRUE(history.Record(second));
    ASSERT_TRUE(history.Undo().has_value());
    const std::vector<CUndoHistory::CCompressionJob> jobs = history.CompressionJobs();
    ASSERT_FALSE(jobs.empty());

    history.Clear();
    for (const CUndoHistory::CCompressionJob& job : jobs)
        history.FinishCompression(job, CUndoHistory::Compress(job));
    EXPECT_FALSE(history.HoldsState());
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.MemoryBytes(), 0u);
    EXPECT_EQ(history.CurrentSize(), 0u);
    EXPECT_TRUE(history.CompressionJobs().empty());

    history.Reset(std::string());
    EXPECT_TRUE(history.HoldsState());
    ASSERT_TRUE(history.Record(second));
    EXPECT_EQ(history.Undo(), std::string());
}

TEST(UndoHistoryTest, TheStateStartedFromIsCompressedThoroughlyAnEditsBlocksQuickly) {
    const auto [first, second] = StateAndFirstRecordMovedLast();
    CUndoHistory history;
    history.Reset(first);
    std::vector<CUndoHistory::CCompressionJob> jobs = history.CompressionJobs();
    ASSERT_FALSE(jobs.empty());
    for (const CUndoHistory::CCompressionJob& job : jobs)
        EXPECT_TRUE(job.thorough);
    std::size_t thorough = 0;
    std::size_t fast = 0;
    for (CUndoHistory::CCompressionJob job : jobs) {
        thorough += CUndoHistory::Compress(job).bytes.size();
        job.thorough = false;
        fast += CUndoHistory::Compress(job).bytes.size();
    }
    EXPECT_LT(thorough, fast);
    for (const CUndoHistory::CCompressionJob& job : jobs)
        history.FinishCompression(job, CUndoHistory::Compress(job));

    ASSERT_TRUE(history.Record(second));
    jobs = history.CompressionJobs();
    ASSERT_FALSE(jobs.empty());
    for (const CUndoHistory::CCompressionJob& job : jobs)
        EXPECT_FALSE(job.thorough);
    for (const CUndoHistory::CCompressionJob& job : jobs)
        history.FinishCompression(job, CUndoHistory::Compress(job));
    EXPECT_EQ(history.Undo(), first);
    EXPECT_EQ(history.Redo(), second);
}

// Once compressed, a block of the current state is compared with a new state
// through the hash of its bytes; only where the two part is it unpacked.
// Edits at and around the blocks' borders, and lengths that change by whole
// blocks (the blocks after the edit are kept then), come back to the byte.
TEST(UndoHistoryTest, CompressedBlocksAreComparedAndKeptAcrossEditsAtTheirBorders) {
    constexpr std::size_t kBlock = CUndoHistory::kBlockSize;
    std::vector<int> order(6000);
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    const std::string base = Records(order).substr(0, kBlock * 5 + kBlock / 2);
    const auto changed = [](std::string state, std::size_t at) {
        state[at] = static_cast<char>(state[at] ^ 0x55);
        return state;
    };
    const struct {
        const char* name;
        std::string state;
    } edits[] = {
        {"first byte", changed(base, 0)},
        {"last byte of a block", changed(base, kBlock - 1)},
        {"first byte of a block", changed(base, kBlock)},
        {"second byte of a block", changed(base, kBlock + 1)},
        {"last byte", changed(base, base.size() - 1)},
        {"one byte inserted", base.substr(0, 2 * kBlock) + "+" + base.substr(2 * kBlock)},
        {"one byte removed", base.substr(0, 2 * kBlock) + base.substr(2 * kBlock + 1)},
        {"a block inserted",
         base.substr(0, kBlock / 2) + std::string(kBlock, 'x') + base.substr(kBlock / 2)},
        {"a block removed", base.substr(0, kBlock / 2) + base.substr(kBlock + kBlock / 2)},
        {"appended", base + "tail"},
        {"cut to whole blocks", base.substr(0, 3 * kBlock)},
        {"empty", ""},
        {"the first again", base},
    };
    CUndoHistory history;
    history.Reset(base);
    history.CompressNow();
    EXPECT_LT(history.CurrentMemoryBytes(), base.size() / 4)
        << "the current state is kept compressed";
    std::vector<std::string> states{base};
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.name);
        ASSERT_TRUE(history.Record(edit.state));
        history.CompressNow();
        EXPECT_EQ(history.Current(), edit.state);
        EXPECT_FALSE(history.Record(edit.state)) << "the same bytes again are no step";
        states.push_back(edit.state);
    }
    for (std::size_t i = states.size() - 1; i-- > 0;) {
        SCOPED_TRACE(i);
        const auto state = history.Undo();
        ASSERT_TRUE(state.has_value());
        ASSERT_EQ(*state, states[i]);
        history.CompressNow();
    }
    for (std::size_t i = 1; i < states.size(); ++i) {
        SCOPED_TRACE(i);
        const auto state = history.Redo();
        ASSERT_TRUE(state.has_value());
        ASSERT_EQ(*state, states[i]);
    }
}
