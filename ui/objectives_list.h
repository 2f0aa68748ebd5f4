// ui/objectives_list.h — a mission's objectives as the HUD lists them under its text, ticked when done.
#pragma once

#include <cstdint>
#include <string>

#include "sim/mission.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// One line per objective not hidden, in the mission's order: "[ ] text" open, "[x] text" done, "[-] text"
// failed, " (optional)" after an optional one's text; then message `message` of the rules as a line of
// its own (-1, or an index out of range: none). Lines end in CR LF but the last; "" outside a mission.
std::string objectivesText(const MissionPlay& play, int32_t message);
