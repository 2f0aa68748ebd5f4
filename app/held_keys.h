// app/held_keys.h — the keys down at this moment, for a menu that opens while some are held.
#pragma once

#include <cstdint>
#include <vector>

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The SDL keys down now: those SDL's own keyboard state holds, and the keys a menu reads (Return, Space,
// Escape, Up, Down) that the X server holds down. SDL learns of a key held as its window opens only a
// while later, when it sends that key's press as if it had just come; the X server knows at once.
std::vector<int32_t> keysHeldNow();
