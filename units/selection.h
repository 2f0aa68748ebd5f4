// units/selection.h — which units the player has selected: the player's view of the match, kept
// beside the simulation, never in it (a command names its units; the selection only picks them).
#pragma once

#include <cstdint>
#include <vector>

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
