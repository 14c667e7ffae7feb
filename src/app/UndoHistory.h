#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The states a document went through, for undo and redo. The current state
// is kept whole; every other one only as the difference to its neighbour
// (the bytes between the longest common start and end), since an edit
// changes a small part of a document's bytes. A large difference (an item
// moved from the middle to the trash shifts everything after it) is
// compressed afterwards, away from the user's edits (CompressionJobs): these
// bytes repeat a lot and shrink about tenfold. Steps beyond the byte budget
// are forgotten oldest first, so memory stays bounded however large the
// document; a typical edit of a 100 000-item document costs a few hundred
// bytes, a move across it well under a megabyte once compressed.
class CUndoHistory {
public:
    static constexpr std::size_t kDefaultBudget = 64u * 1024 * 1024;

    explicit CUndoHistory(std::size_t budgetBytes = kDefaultBudget) : m_budget(budgetBytes) {}

    // Starts afresh from `state`: nothing to undo or redo.
    void Reset(std::string state);
    // `state` follows the current one as a new step (redo is gone); false
    // when it is the current state already.
    bool Record(std::string state);
    // The state before the current one, which becomes current; nothing when
    // there is none.
    [[nodiscard]] std::optional<std::string> Undo();
    // The state an undo left, which becomes current again.
    [[nodiscard]] std::optional<std::string> Redo();

    // A large difference waiting to be compressed; `bytes` may be read on any
    // thread while the history goes on.
    struct CCompressionJob {
        std::uint64_t step = 0;
        std::shared_ptr<const std::string> bytes;
    };
    // The differences recorded since the last call that are worth
    // compressing.
    [[nodiscard]] std::vector<CCompressionJob> CompressionJobs();
    // The compressed form of a job's bytes; empty when it would not be
    // smaller. Safe on any thread.
    [[nodiscard]] static std::string Compress(const std::string& bytes);
    // Keeps a step compressed (what Compress gave for its job); nothing when
    // the step has gone meanwhile or `packed` is empty.
    void FinishCompression(std::uint64_t step, std::string packed);
    // Compresses every job at once, on this thread.
    void CompressNow();

    [[nodiscard]] bool CanUndo() const { return !m_undo.empty(); }
    [[nodiscard]] bool CanRedo() const { return !m_redo.empty(); }
    [[nodiscard]] std::size_t UndoSteps() const { return m_undo.size(); }
    [[nodiscard]] const std::string& Current() const { return m_current; }
    // What the history holds: the current state and every step.
    [[nodiscard]] std::size_t MemoryBytes() const;

private:
    // Turns one state into another: keep `prefix` bytes from the start and
    // `suffix` from the end, put the middle between them.
    struct CStep {
        std::uint64_t id = 0;
        std::size_t prefix = 0;
        std::size_t suffix = 0;
        std::shared_ptr<const std::string> middle; // compressed when `middleSize` is not 0
        std::size_t middleSize = 0;                // the middle's size before compression
        bool queued = false;                       // handed out for compression
    };
    [[nodiscard]] static CStep StepBetween(const std::string& from, const std::string& to);
    [[nodiscard]] static std::string Apply(const std::string& from, const CStep& step);
    // Takes the last step of `from` to reach its state, and keeps the way
    // back as the last step of `to`.
    [[nodiscard]] std::optional<std::string> Travel(std::deque<CStep>& from, std::deque<CStep>& to);
    [[nodiscard]] CStep* FindStep(std::uint64_t id);
    // A step's bytes as the budget counts them.
    [[nodiscard]] static std::size_t CountedSize(const CStep& step);
    void Trim();

    std::size_t m_budget;
    std::string m_current;
    std::deque<CStep> m_undo; // oldest first
    std::deque<CStep> m_redo;
    std::size_t m_stepBytes = 0;
};
