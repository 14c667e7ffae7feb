#pragma once

#include "Types.h"

#include <vector>

class IReminderWindow;

// A group of radio buttons of one window and which of them is chosen.
class CRadioGroup {
public:
    CRadioGroup(IReminderWindow& owner, std::vector<UINT> ids, UINT selected);
    virtual ~CRadioGroup() = default;
    CRadioGroup(const CRadioGroup&) = delete;
    CRadioGroup& operator=(const CRadioGroup&) = delete;

    // An id of the group becomes the chosen one (others keep the choice);
    // the chosen button is checked either way, which unchecks its mates.
    // Returns the chosen id.
    UINT Select(UINT id);
    [[nodiscard]] UINT GetSelected() const { return m_nSelected; }

private:
    IReminderWindow& m_owner;
    std::vector<UINT> m_ids;
    UINT m_nSelected;
};
