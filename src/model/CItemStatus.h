#pragma once

#include "CCompactInt.h"

#include <cstdint>
#include <string>

// The text of an item's "state" column and the phase of its activity. Every
// item keeps one inside itself; a TODO's is made as a CTodoStatus, whose text
// is the TODO state's. A large document has a hundred thousand items, so the
// status is four bytes: no object of its own, no table of virtual
// functions, the shared texts by index, and the TODO state in the same place
// for both kinds (a plain item's is never read).
class CItemStatus {
public:
    enum Phase { kInitialising = 0, kCommunicating = 1, kIdle = 2, kProcessing = 3, kDeleting = 4 };

    // A plain item's status.
    CItemStatus() : CItemStatus(false) {}

    // Sets the phase and its text; a phase outside 0..4 changes nothing.
    void SetPhase(int phase);
    void BeginActivity() { SetPhase(kCommunicating); }
    void EndActivity();

    [[nodiscard]] const std::string& GetText() const { return Text(m_nText); }
    [[nodiscard]] int GetPhase() const { return m_nPhase; }
    // Made as a CTodoStatus.
    [[nodiscard]] bool IsTodoStatus() const { return m_bTodo; }

    // A plain item's keeps its text; a TODO's text becomes its state's.
    void RefreshText();

    // The TODO state, which only a TODO's status keeps and shows.
    void SetTodoState(int state) { m_nTodoState = state; }
    [[nodiscard]] int GetTodoState() const { return m_nTodoState; }

protected:
    explicit CItemStatus(bool todo);

    // The shared texts: the five phases', then the four TODO states'.
    static constexpr int kFirstStateText = 5;
    static constexpr int kStateCount = 4;
    [[nodiscard]] static const std::string& Text(int index);

    std::int8_t m_nPhase = kInitialising;
    std::int8_t m_nText = kInitialising;
    bool m_bTodo = false;
    // Any int a file holds; almost always 0..3.
    CCompactInt m_nTodoState = 0;
};
