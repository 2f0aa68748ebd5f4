// sim/commands.h — what goes into a tick (the commands of the sides) and what comes out of it (the
// events the view and the sound listen to).
#pragma once

#include <cstdint>
#include <vector>

#include "sim/cell.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

constexpr int32_t sideCount = 2;  // sides 0 and 1
constexpr int32_t playerSide = 0; // the side of the player at this machine

enum class CommandKind : int32_t {
    Move = 1,   // walk to target, or the nearest free cell to it
    Patrol = 2, // walk to target and back, repeating, until another order
    Stop = 3,   // finish the step and halt
};

// One order of a side, stamped for the tick that is to carry it out.
struct SimCommand {
    int32_t tick; // the tick it is for (Simulation::tick after that tick has run)
    int32_t side; // the side that gives it: it may name only that side's units
    CommandKind kind;
    std::vector<int32_t> units; // unit ids in the order's order; each once
    Cell target;                // the cell a move or patrol goes to; unused by a stop
};

// Why a command was refused as a whole: nothing of it happened.
enum class Refusal : int32_t {
    None = 0,
    WrongTick = 1,   // stamped for another tick than the one given it
    UnknownSide = 2, // side outside 0..sideCount - 1
    UnknownKind = 3,
    NoUnits = 4,     // an empty unit list
    UnknownUnit = 5, // an id that names no unit, or one named twice
    ForeignUnit = 6, // a unit of another side
    BadTarget = 7,   // a target outside the grid and its border ring
};

enum class SimEventKind : int32_t {
    UnitStepped = 1,    // unit began a step into cell
    OrderTaken = 2,     // unit of a move or patrol walks to cell (its end; the target or a substitute)
    CommandRefused = 3, // command was refused for `refusal`
    // A mission's rules (sim/mission.h): `command` holds the message's or the objective's index, and for
    // ObjectiveChanged `side` holds its new ObjectiveState.
    MessageShown = 4,
    ObjectiveChanged = 5,
    MissionWon = 6,
    MissionLost = 7,
};

struct SimEvent {
    SimEventKind kind;
    int32_t unit;        // the unit's id; 0 for a refusal
    Cell cell;           // UnitStepped: the cell entered; OrderTaken: where the walk ends
    int32_t command;     // OrderTaken, CommandRefused: index of the command in the tick's list
    int32_t side;        // OrderTaken, CommandRefused: the command's side
    int32_t substituted; // OrderTaken: truth value, no unit of the order ends on its target itself
    Refusal refusal;     // CommandRefused: why
};
