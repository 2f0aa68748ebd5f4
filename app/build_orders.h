// app/build_orders.h — the build card's tools as the player's commands: digging marked blocks, placing
// blocks on faces, taking marks back, and the ghost blocks that show where a place would go.
//
// With a tool armed (and a unit selected), a left press on a block starts a work drag instead of a
// selection: the box of cells from the pressed block to the cursor, as the selection drag makes it,
// becomes one command per cell on release. A press and release within dragSlopPixels is a click on the
// pressed block alone.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/vector3.h"
#include "sim/cell.h"
#include "sim/commands.h"
#include "units/work_drawing.h"

struct Game;
struct Simulation;

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

constexpr int32_t maxCellsPerDrag = 1024; // cells of one work drag given commands; the rest are left out
constexpr int32_t ghostReachChecks = 32;  // ghost cells whose reach is searched for; the rest are taken as reachable

// The player's view of work: made with the game, cleared by a load or a new match.
struct BuildState {
    int32_t cardShown;  // truth value: the command card shows the build page
    int32_t campSelected; // truth value: the player's camp was clicked; its card shows while no unit is selected
    int32_t armed;      // 0 for no tool, else the CommandKind (Dig or a place) the next left click gives
    int32_t dragging;   // truth value: a work drag's left press is held
    Vector3 pressFace;  // outward normal of the face the drag was pressed on, view-box axes
    std::vector<GhostBlock> ghost; // where the place under the pointer would go; empty for none
    Cell ghostFrom, ghostTo;       // the ghost's box as last worked out, so an unchanged one is not searched again
    int32_t ghostTick;             // the tick it was worked out at
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// No card page, no tool, no drag, no ghost.
void initBuild(BuildState& build);

// The outward normal of the face of `cell` (a view-box cell) that `point` lies on: the axis along which
// the point lies farthest from the cell's middle. Each component -1, 0 or 1, exactly one non-zero.
Vector3 faceNormal(const Vector3& cell, const Vector3& point);

// The cells of the box between two corners, both included, in x, then z, then y order (rows before
// layers), at most `limit` of them.
std::vector<Cell> cellsBetween(const Cell& a, const Cell& b, int32_t limit);

// Whether the tool's left press belongs to the build card now: a tool armed and some unit selected.
bool workToolActive(const Game& game);

// Arms a tool (Dig, PlaceEarth, PlaceStone or PlaceWood), disarming a move or patrol.
void armWorkTool(Game& game, CommandKind kind);

// The left press with a tool active: over a block, starts the work drag and returns true.
bool pressWorkTool(Game& game);

// The left release of a work drag: one command per cell of its box (digs of known blocks, places into
// known air or water), each naming every selected unit. Returns whether a drag ended.
bool releaseWorkTool(Game& game);

// A right click while the build card shows: a CancelMark for the player's mark on the hovered block (or
// the cell beyond the hovered face, for a place), returning true; else, with a tool armed, disarms it
// and returns true; else false, the right click then goes on as an order.
bool rightClickWork(Game& game);

// Whether the camp's card shows: the camp selected and no unit.
bool campCardShown(const Game& game);

// A left click: selects the player's camp when the hovered block is one of its cells (and no unit is
// hovered), else unselects it. Returns whether the camp is selected now.
bool clickCamp(Game& game);

// The camp card's Train: a Train command for the player's camp.
void orderTrain(Game& game);

// A right click while the camp's card shows: a Rally command to the cell on top of the hovered block,
// returning true; false otherwise.
bool rallyCamp(Game& game);

// Once a frame after picking: works out the ghost blocks of an armed place (the cell beyond the hovered
// face, or a drag's box), again only when the box or the tick changed.
void updateBuildGhost(Game& game);

// The cells a work drag under way would give commands for, as world cells; empty when none is held.
std::vector<Cell> workDragCells(const Game& game);

// Whether the event tells that `side` (the player's) lacked the material for a place (a refused command, or
// a mark dropped when its work ended).
bool playersLackOfStock(const Simulation& sim, const SimEvent& e, int32_t side);

// The work's and the camp's messages from a tick's events, under the heads-up text: a place or a train
// refused for lack of stock, a train refused at the units' cap or with the queue full.
void showWorkEvents(Game& game, const std::vector<SimEvent>& events);
