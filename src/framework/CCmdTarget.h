#pragma once

#include "Types.h"

// Answers to "may this command run, and is it checked?" asked before a menu
// entry is shown. A target that handles the command leaves it enabled unless
// its update handler says otherwise.
class CCmdUI {
public:
    explicit CCmdUI(UINT id) : m_nID(id) {}
    void Enable(bool enabled = true) { m_bEnabled = enabled; }
    void SetCheck(int check = 1) { m_nCheck = check; }
    // One of a group of choices: checked shows a bullet instead of a tick.
    void SetRadio(bool on = true) {
        m_nCheck = on ? 1 : 0;
        m_bRadio = true;
    }

    UINT m_nID;
    bool m_bEnabled = true;
    int m_nCheck = 0;
    bool m_bRadio = false;
};

// Something on the command route (view, document, frame, application).
class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;
    // With `update` null: runs the command and returns whether it was handled.
    // With `update`: fills in the entry's state and returns whether a handler
    // exists. Commands nobody handles show disabled.
    virtual bool OnCmdMsg(UINT id, CCmdUI* update);

protected:
    CCmdTarget() = default;
};
