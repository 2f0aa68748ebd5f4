// units/selection.h — which units the player has selected: the player's view of the match, kept
// beside the simulation, never in it (a command names its units; the selection only picks them).
#pragma once

#include <cstdint>
#include <vector>

#include "sim/unit.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct Selection {
    std::vector<int32_t> flags; // by unit id, truth values; an id past the end is not selected
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The truth value (-1 or 0, as set) of unit `id`; 0 for any id the selection does not reach.
inline int32_t selectedFlag(const Selection& selection, int32_t id) {
    return id >= 0 && (size_t)id < selection.flags.size() ? selection.flags[(size_t)id] : 0;
}

inline bool isSelected(const Selection& selection, int32_t id) { return selectedFlag(selection, id) != 0; }

// Sets unit id's flag, growing the selection as needed; a negative id is ignored.
inline void setSelected(Selection& selection, int32_t id, int32_t flag) {
    if (id < 0) return;
    if ((size_t)id >= selection.flags.size()) selection.flags.resize((size_t)id + 1, 0);
    selection.flags[(size_t)id] = flag;
}

inline void clearSelection(Selection& selection) { selection.flags.clear(); }

// Whether the unit in slot id is side's and idle: on no path and on no patrol.
inline bool idleUnitOf(const UnitRoster& roster, int32_t side, int32_t id) {
    if (id < 1 || id > roster.last) return false;
    const Unit& u = roster.slots[id];
    return u.side == side && u.pathLast == 0 && !u.patrolling;
}

// The first of side's idle units after id `after` in id order, going round past the last to the first
// (`after` itself comes last, so a lone idle unit names itself); 0 when side has none. Any `after`
// works: one outside the roster starts the round at id 1.
inline int32_t nextIdleUnit(const UnitRoster& roster, int32_t side, int32_t after) {
    const int32_t count = roster.last;
    if (count < 1) return 0;
    const int32_t start = after >= 1 && after <= count ? after : count;
    for (int32_t step = 1; step <= count; ++step) {
        const int32_t id = (start - 1 + step) % count + 1;
        if (idleUnitOf(roster, side, id)) return id;
    }
    return 0;
}
