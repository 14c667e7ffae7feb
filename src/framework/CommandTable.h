#pragma once

#include "CCmdTarget.h"

#include <span>

// One row of a command group's table: the id (or a run of consecutive ids,
// `lastId` included), what runs it and what decides its menu state. Each id
// of a group appears in exactly one row, so running and describing a command
// can never disagree on whether the group has it.
template <class Target> struct CCommandEntry {
    UINT firstId;
    UINT lastId;
    void (*run)(Target& target, UINT id);
    // Null: enabled and unchecked.
    void (*update)(Target& target, CCmdUI& state) = nullptr;
};

// Runs the command (`update` null) or fills in its menu state, when the
// table has a row for it. False when it has none, so the route goes on.
template <class Target>
bool DispatchCommand(std::span<const CCommandEntry<Target>> table, Target& target, UINT id,
                     CCmdUI* update) {
    for (const CCommandEntry<Target>& entry : table) {
        if (id < entry.firstId || id > entry.lastId)
            continue;
        if (!update)
            entry.run(target, id);
        else if (entry.update)
            entry.update(target, *update);
        return true;
    }
    return false;
}
