// sim/work.h — digging and placing blocks: the sides' marks and stocks, and the units that work them.
//
// A dig or place command marks one block for its side and puts the units it names to work: each
// working unit without a mark takes the nearest unclaimed mark of its side, walks to a free cell next
// to the block (one of the 24 cells of the eight columns around it, one level up to one down), works
// there for the material's time and then changes the block with setCell. A move, patrol or stop takes a
// unit off work; a mark stays until it is done, taken back, or found impossible when its work ends.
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

struct Stock {
    int32_t earth; // blocks of earth: a dug earth or grass block gives one, a placed earth block takes one
    int32_t stone; // blocks of stone, likewise
    int32_t wood;  // blocks of wood: a dug trunk gives one, a placed wood (trunk) block takes one
};

struct WorkMark {
    Cell cell;       // the block to dig, or the air or water cell to fill
    int32_t side;    // whose mark it is
    int32_t placing; // 0: dig the block; else the code to place (Earth, Stone or Trunk)
    int32_t worker;  // the unit that has claimed it; 0 for none
};

// One unit's part in the work, by unit id.
struct UnitWork {
    int32_t working;   // truth value: the unit works its side's marks until another order
    Cell mark;         // the cell of its claimed mark; meaningful while hasMark
    int32_t hasMark;   // truth value
    int32_t busy;      // truth value: at the block, working until busyEndMs
    int32_t busyEndMs; // game ms at which the block changes
};

// Made with the match and kept in saves; every field is in the state hash once anything is in it.
struct WorkState {
    std::vector<WorkMark> marks; // in the order they were made; at most one per cell and side
    std::vector<UnitWork> units; // by unit id; empty or roster.last + 1 entries
    Stock stock[sideCount] = {};   // each side's stock
};

constexpr int32_t maxMarksPerSide = 4096; // more marks are refused (Refusal::TooManyMarks)
constexpr int32_t maxStock = 1 << 30;     // of each material; a save holding more is refused

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Whether the kind is one of the work commands: Dig, the places or CancelMark.
bool isWorkCommand(CommandKind kind);

// The block code a place command of this kind puts down; Air for a kind that places nothing.
uint8_t placedCode(CommandKind kind);

// Game ms a block of `code` takes to dig, or to place: earth and grass 1 s, leaves 0.5 s, trunk
// 1.5 s, stone 2.5 s; 0 for a code that cannot be dug.
int32_t workMsOf(uint8_t code);

// The reason a work command would be refused now (its units, side and tick already checked), or
// Refusal::None. A dig needs a block that is not air, water or the border; a place an air or water cell
// in no unit's body and a stock of the material; both a free cell next to the block that one of the
// named units can reach.
Refusal workRefusal(Simulation& sim, const SimCommand& command);

// Carries out a work command that workRefusal let through.
void carryOutWork(Simulation& sim, const SimCommand& command);

// Takes the units off work (a move, patrol or stop names them), giving back their marks.
void stopWork(Simulation& sim, const std::vector<int32_t>& ids);

// One tick of work, after the commands and before the steps: blocks whose time is up change (or their
// marks are dropped with a WorkFailed event when they no longer can), units arrived at their block
// start working, and working units without a mark claim the nearest one of their side and walk to it.
void runWork(Simulation& sim, std::vector<SimEvent>& events);

// Whether the work state holds anything at all (marks, stock, a working unit): the hash mixes it in
// only then.
bool workStarted(const WorkState& work);
