#pragma once

#include "Types.h"

#include <functional>
#include <utility>
#include <vector>

class CCmdTarget;

// The state of a command as the route answers it before a menu shows.
struct CCommandState {
    bool handled = false; // some target on the route has a handler
    bool enabled = false; // false whenever nothing handles the command
    int check = 0;        // 0 unchecked, 1 checked
    bool radio = false;   // checked as one choice of a group
};

// Carries menu, accelerator and context-menu commands along the route: the
// view with the focus, the document, the frame, the application. The frame
// sets the route whenever the active view changes. Targets are not owned and
// must stay alive while they are on the route.
class CCommandRouter {
public:
    // Null targets are skipped, so a route can be set before every part exists.
    void SetRoute(std::vector<CCmdTarget*> route) { m_route = std::move(route); }
    [[nodiscard]] const std::vector<CCmdTarget*>& Route() const { return m_route; }

    // Asks the targets in order for the command's update state; the first
    // target with a handler answers. Unhandled commands are disabled.
    [[nodiscard]] CCommandState QueryState(UINT id) const;
    // Runs the command on the first target that handles it. False when none did.
    bool Execute(UINT id);
    // Runs the command only when it is handled and enabled, as keys do.
    bool ExecuteIfEnabled(UINT id);
    // Called with every command about to run, before any target sees it.
    void SetBeforeExecute(std::function<void(UINT id)> before) { m_before = std::move(before); }
    // Asked before every target: a command `allowed` refuses is disabled
    // (its update handlers are not asked) and does not run. None: all pass.
    void SetGate(std::function<bool(UINT id)> allowed) { m_gate = std::move(allowed); }

private:
    std::vector<CCmdTarget*> m_route;
    std::function<void(UINT)> m_before;
    std::function<bool(UINT)> m_gate;
};
