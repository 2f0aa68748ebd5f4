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
    // Work (sim/work.h): the target is one block; the named units go to work the side's marks.
    Dig = 4,        // mark the block at target to be dug
    PlaceEarth = 5, // mark the air or water cell at target to be filled with earth
    PlaceStone = 6, // ... with stone
    PlaceWood = 7,  // ... with wood (a trunk block)
    CancelMark = 8, // take back the side's mark at target; names no units
    Train = 9,      // the side's camp trains one worker (sim/camp.h); names no units
    Rally = 10,     // the side's camp sends its trained workers to target; names no units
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
    NotDiggable = 8,  // a dig of air, water or the border
    CellTaken = 9,    // a place into a block that is not air or water, or into a unit's body
    NoStock = 10,     // a place without a block of the material in the side's stock
    Unreachable = 11, // no named unit can reach a free cell next to the block
    TooManyMarks = 12,
    NotMarked = 13,   // a cancel where the side has no mark
    NoCamp = 14,      // a train or rally for a side without a camp
    QueueFull = 15,   // a train with the camp's queue full
    UnitCap = 16,     // a train with the side's units and queue at the cap
};

enum class SimEventKind : int32_t {
    UnitStepped = 1,    // unit began a step into cell
    OrderTaken = 2,     // unit of a move or patrol walks to cell (its end; the target or a substitute)
    CommandRefused = 3, // command was refused for `refusal`
    CellChanged = 4,    // the true world's cell was set to `code`
    WorkFailed = 5,     // unit's mark at cell was dropped when its work ended, for `refusal`
    UnitTrained = 6,    // unit, new, of side appeared at cell beside its camp
};

struct SimEvent {
    SimEventKind kind;
    int32_t unit;        // the unit's id; 0 for a refusal
    Cell cell;           // UnitStepped: the cell entered; OrderTaken: where the walk ends
    int32_t command;     // OrderTaken, CommandRefused: index of the command in the tick's list
    int32_t side;        // OrderTaken, CommandRefused: the command's side
    int32_t substituted; // OrderTaken: truth value, no unit of the order ends on its target itself
    Refusal refusal;     // CommandRefused, WorkFailed: why
    int32_t code = 0;    // CellChanged: the cell's new block code
};
