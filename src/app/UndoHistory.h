#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

// The states a document went through, for undo and redo. The current state
// is kept whole; every other one only as the difference to its neighbour
// (the bytes between the longest common start and end), since an edit
// changes a small part of a document's bytes. Steps beyond the byte budget
// are forgotten oldest first, so memory stays bounded however large the
// document; a typical edit of a 100 000-item document costs a few hundred
// bytes.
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

    [[nodiscard]] bool CanUndo() const { return !m_undo.empty(); }
    [[nodiscard]] bool CanRedo() const { return !m_redo.empty(); }
    [[nodiscard]] std::size_t UndoSteps() const { return m_undo.size(); }
    [[nodiscard]] const std::string& Current() const { return m_current; }
    // What the history holds: the current state and every step.
    [[nodiscard]] std::size_t MemoryBytes() const;

private:
    // Turns one state into another: keep `prefix` bytes from the start and
    // `suffix` from the end, put `middle` between them.
    struct CStep {
        std::size_t prefix = 0;
        std::size_t suffix = 0;
        std::string middle;
    };
    [[nodiscard]] static CStep StepBetween(const std::string& from, const std::string& to);
    [[nodiscard]] static std::string Apply(const std::string& from, const CStep& step);
    void Trim();

    std::size_t m_budget;
    std::string m_current;
    std::deque<CStep> m_undo; // oldest first
    std::vector<CStep> m_redo;
    std::size_t m_stepBytes = 0;
};
