// sim/world_change.h — the one writer of the true world after generation: a cell set to a new code, and
// everything that follows from it (hash, known world, vision, paths, falls, the event).
#pragma once

#include <cstdint>
#include <vector>

#include "sim/cell.h"
#include "sim/commands.h"
#include "sim/grid.h"

struct Simulation;

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

// One change of the true world, as the match's list of changes (and a save) holds it.
struct CellChange {
    Cell cell;       // an interior cell
    uint8_t oldCode; // the true code before the change
    uint8_t newCode; // the true code after it
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Whether a cell may be set to `code`: the codes terrain makes inside the world (Air, Earth, Grass,
// Water, Trunk, Leaves, Stone) and a camp's (sim/camp.h); never Border or Fog, which stand for the ring
// and the unseen.
bool settableCode(uint8_t code);

// Sets the interior cell c of the true world to `code` and fans the change out, in this order: the
// true world and the match's change list; the world's changeSum (the hash's part of the true world);
// every unit whose sight could reach c has its vision taken away (reading the known world as its add
// left it), then units standing on c lose their floor and fall to the first floor below, then those
// units' vision is added again from where they stand, so the viewer counts and the known world are
// exactly what a fresh walk of every unit would give (a side's known world takes the new code only
// where the side sees the cell now; where nobody does it keeps its old picture, seen air becoming
// fog); last, a patrol with an end that can no longer be stood on ends (its walk under way goes on),
// and every unit whose remaining path enters a cell no longer walkable plans again from where it
// stands to its path's end (or the nearest cell it can reach). Appends a CellChanged event, and a
// UnitStepped for each unit that fell. A cell outside the interior, an unsettable code or the cell's
// own code change nothing and return false.
bool setCell(Simulation& sim, const Cell& c, uint8_t code, std::vector<SimEvent>* events = nullptr);

// Whether the unit's sight, from eye cell `eye`, could pass through or see cell c: within the sight
// tree's cube and within the sight radius plus the step of a last seen cell.
bool sightCouldReach(const Cell& eye, const Cell& c);

// For a load, whose known world and viewer counts come with the save: takes the true world from the
// changes `current` left to those of `next`, both lists from the world as generated. The cells are
// written as they are, with none of setCell's fan-out: `current` undone from its last change back, then
// `next` done in its order, each change's old code checked against the cell first. On a mismatch (a
// list from another world) the world is put back as `current` left it and false is returned. The
// world's changeSum follows either way.
bool replaceWorldChanges(World& world, const std::vector<CellChange>& current, const std::vector<CellChange>& next);
