#include "CCommandRouter.h"

#include "CCmdTarget.h"

CCommandState CCommandRouter::QueryState(UINT id) const {
    if (m_gate && !m_gate(id))
        return {true, false, 0, false};
    for (CCmdTarget* target : m_route) {
        if (!target)
            continue;
        CCmdUI update(id);
        if (target->OnCmdMsg(id, &update))
            return {true, update.m_bEnabled, update.m_nCheck, update.m_bRadio};
    }
    return {};
}

bool CCommandRouter::Execute(UINT id) {
    // A command may change the route (switching the view replaces the view
    // that is on it), so walk a copy and stop at the first handler.
    if (m_gate && !m_gate(id))
        return false;
    if (m_before)
        m_before(id);
    const std::vector<CCmdTarget*> route = m_route;
    for (CCmdTarget* target : route) {
        if (target && target->OnCmdMsg(id, nullptr))
            return true;
    }
    return false;
}

bool CCommandRouter::ExecuteIfEnabled(UINT id) {
    const CCommandState state = QueryState(id);
    if (!state.handled || !state.enabled)
        return false;
    return Execute(id);
}
