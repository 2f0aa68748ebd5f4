// app/game_world.cpp — the game's world records.
#include "app/game_world.h"

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

World gameWorld = {};
// The header only declares these records extern; a second definition in another source file would
// break the link.
SightTree sightTree = {};
PathSearch pathSearch = {};
