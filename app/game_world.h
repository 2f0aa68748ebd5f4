// app/game_world.h — the game's one world, its sight tree and the path search's tables.
#pragma once

#include "units/path_finding.h"
#include "world/grid.h"
#include "world/vision.h"

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

extern World gameWorld;        // made by start-up, explored and seen by the game
extern SightTree sightTree;    // built once at start-up
extern PathSearch pathSearch;  // the move orders' search tables
