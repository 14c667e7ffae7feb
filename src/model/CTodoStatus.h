#pragma once

#include "CItemStatus.h"

#include <string>
#include <vector>

// Status of a TODO item: its state (undefined, in progress, done, suspended)
// and that state's text.
class CTodoStatus final : public CItemStatus {
    DECLARE_DYNAMIC(CTodoStatus)

public:
    enum State { kUndefined = 0, kWorking = 1, kDone = 2, kSuspended = 3 };
    static constexpr int kStateCount = 4;

    CTodoStatus();

    void SetTodoState(int state) { m_nTodoState = state; }
    [[nodiscard]] int GetTodoState() const { return m_nTodoState; }
    // Clears `texts` and fills it with the four state texts in state order.
    void GetStateTexts(std::vector<std::string>& texts) const;

    // The text becomes the current state's; a state outside 0..3 keeps the old text.
    void RefreshText() override;

private:
    int m_nTodoState = kUndefined;
};
