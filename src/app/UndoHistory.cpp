#include "UndoHistory.h"

#include <algorithm>

void CUndoHistory::Reset(std::string state) {
    m_current = std::move(state);
    m_undo.clear();
    m_redo.clear();
    m_stepBytes = 0;
}

bool CUndoHistory::Record(std::string state) {
    if (state == m_current)
        return false;
    CStep back = StepBetween(state, m_current);
    m_stepBytes += back.middle.size();
    m_undo.push_back(std::move(back));
    for (const CStep& step : m_redo)
        m_stepBytes -= step.middle.size();
    m_redo.clear();
    m_current = std::move(state);
    Trim();
    return true;
}

std::optional<std::string> CUndoHistory::Undo() {
    if (m_undo.empty())
        return std::nullopt;
    CStep back = std::move(m_undo.back());
    m_undo.pop_back();
    std::string previous = Apply(m_current, back);
    m_stepBytes -= back.middle.size();
    CStep forward = StepBetween(previous, m_current);
    m_stepBytes += forward.middle.size();
    m_redo.push_back(std::move(forward));
    m_current = previous;
    return previous;
}

std::optional<std::string> CUndoHistory::Redo() {
    if (m_redo.empty())
        return std::nullopt;
    CStep forward = std::move(m_redo.back());
    m_redo.pop_back();
    std::string next = Apply(m_current, forward);
    m_stepBytes -= forward.middle.size();
    CStep back = StepBetween(next, m_current);
    m_stepBytes += back.middle.size();
    m_undo.push_back(std::move(back));
    m_current = next;
    return next;
}

std::size_t CUndoHistory::MemoryBytes() const {
    return m_current.capacity() + m_stepBytes +
           (m_undo.size() + m_redo.size()) * sizeof(CStep);
}

CUndoHistory::CStep CUndoHistory::StepBetween(const std::string& from, const std::string& to) {
    CStep step;
    const std::size_t shorter = std::min(from.size(), to.size());
    step.prefix = static_cast<std::size_t>(
        std::mismatch(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(shorter), to.begin())
            .first -
        from.begin());
    const std::size_t rest = shorter - step.prefix;
    step.suffix = static_cast<std::size_t>(
        std::mismatch(from.rbegin(), from.rbegin() + static_cast<std::ptrdiff_t>(rest), to.rbegin())
            .first -
        from.rbegin());
    step.middle = to.substr(step.prefix, to.size() - step.prefix - step.suffix);
    return step;
}

std::string CUndoHistory::Apply(const std::string& from, const CStep& step) {
    std::string to;
    to.reserve(step.prefix + step.middle.size() + step.suffix);
    to.append(from, 0, step.prefix);
    to += step.middle;
    to.append(from, from.size() - step.suffix, step.suffix);
    return to;
}

void CUndoHistory::Trim() {
    // The latest step always stays, however large.
    while (m_stepBytes > m_budget && m_undo.size() > 1) {
        m_stepBytes -= m_undo.front().middle.size();
        m_undo.pop_front();
    }
}
