#pragma once

#include "CItemBase.h"

// Groups items and counts the TODO items directly inside it; the size column
// reads "done/total". The counters are rebuilt whenever the rows are.
class CItemFolder final : public CItemBase {
    DECLARE_SERIAL(CItemFolder)

public:
    CItemFolder();

    [[nodiscard]] std::string GetSizeText() override;
    // Counts in the parent, then resets its own counters.
    int OnInserted(CTreeCtrl& tree) override;

    // One more TODO child; `done` is 1 when it is done.
    void CountTodo(int done);
    [[nodiscard]] int GetTodoTotal() const { return m_nTodoTotal; }
    [[nodiscard]] int GetTodoDone() const { return m_nTodoDone; }

private:
    int m_nTodoTotal = 0;
    int m_nTodoDone = 0;
};
