#pragma once

#include "CCmdTarget.h"

#include <map>
#include <vector>

// A target on the command route that handles the commands a test gives it,
// answers their update state as told, and records what it ran.
class CFakeCmdTarget final : public CCmdTarget {
public:
    struct CState {
        bool enabled = true;
        int check = 0;
        bool radio = false;
    };

    void Handle(UINT id, bool enabled = true, int check = 0) {
        m_handled[id] = CState{enabled, check};
    }
    // One choice of a group, checked or not.
    void HandleChoice(UINT id, bool checked) { m_handled[id] = CState{true, checked ? 1 : 0, true}; }
    // Handles every command, enabled and unchecked.
    void HandleEverything() { m_handleEverything = true; }

    bool OnCmdMsg(UINT id, CCmdUI* update) override {
        CState state;
        if (auto found = m_handled.find(id); found != m_handled.end())
            state = found->second;
        else if (!m_handleEverything)
            return false;
        if (update) {
            update->Enable(state.enabled);
            if (state.radio)
                update->SetRadio(state.check != 0);
            else
                update->SetCheck(state.check);
            return true;
        }
        m_executed.push_back(id);
        return true;
    }

    [[nodiscard]] const std::vector<UINT>& Executed() const { return m_executed; }
    void ClearExecuted() { m_executed.clear(); }

private:
    std::map<UINT, CState> m_handled;
    bool m_handleEverything = false;
    std::vector<UINT> m_executed;
};
