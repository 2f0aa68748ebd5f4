// app/orders.h — the mouse buttons as the player's commands: selecting, moving, patrolling, stopping,
// panning, the cursor layer; and the marker that shows where an order went.
//
// The handlers act on the game's view (pointer and drag state), with hoveredCell and hoveredUnit, as
// the last frame left them, standing for the mouse position, on its roster and on the orders' own
// state below.
#pragma once

#include <cstdint>
#include <vector>

#include "app/build_orders.h"
#include "geometry/vector3.h"
#include "sim/cell.h"
#include "sim/commands.h"

struct Game;

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

constexpr int32_t orderMarkerMs = 1000; // game time an order's marker stays up
constexpr uint32_t dragSlopPixels = 4;   // a left press and release this close on both axes are a click

struct OrderMarker {
    Cell cell;            // world cell a unit of the order was sent to
    int32_t substituted;  // truth value: the order's target could not be reached, this is the nearest cell
};

constexpr int32_t controlGroupCount = 10; // groups 1..9 on the digit keys; 0 unused
constexpr int32_t doublePressMs = 400;     // view time between two presses of a group's digit that centre

struct OrderState {
    int32_t moveArmed;                // -1 while the next left click on the ground gives a move order
    int32_t patrolArmed;              // -1 while it gives a patrol order instead
    std::vector<OrderMarker> markers; // the last order's destinations, one per unit it moved
    int32_t markersSetMs;             // game time of that order
    uint32_t pressX, pressY;          // the pointer at the left press that began the current drag
    int32_t screenDrag;               // -1 while that press (not an armed order's) is held, wherever it began
    std::vector<int32_t> groups[controlGroupCount]; // unit ids of each control group, in id order
    int32_t lastGroup;                // the group recalled last; 0 for none
    int32_t lastGroupMs;              // view time of that recall
    BuildState build;                 // the build card, its armed tool and its drag
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// No armed move, no marker.
void initOrders(OrderState& orders);

// SDL 1.2 button numbers: 1 left, 2 middle, 3 right, 4 wheel up, 5 wheel down; others do nothing.
// Left: with a work tool active, a press on a block starts a work drag (app/build_orders.h); with a move
// (or patrol) armed, a click on the ground (or a unit) orders it there and disarms;
// otherwise a click selects the hovered unit alone (with Ctrl: toggles it, keeping the rest) and
// starts a screen drag at the pointer, wherever it is (sky, unexplored black, the box's sides), and a
// box drag of cells at hoveredCell when a block is hovered. Middle: starts a pan drag there. Right: disarms an armed move, or
// else orders every selected unit to the cell on top of the hovered block (or to the hovered unit's
// cell), as orderMove. Wheel: during a drag the cursor layer (with Shift the drag's start layer too,
// kept inside the view box), one layer per notch; else it zooms (zoomByWheel), and with Shift moves
// the view box a layer.
void onMouseButtonDown(Game& game, int button);

// Left: ends a screen or box drag, selecting what boxDragSelects names, in addition to what the press
// selected.
// Middle: ends the pan drag; a box drag it interrupted ends with it, selecting nothing.
void onMouseButtonUp(Game& game, int button);

// Whether releasing the left button now would select unit i: during a box drag, when the unit stands
// inside the box of cells from dragStart to the floored cursor cell (both bounds included) or on a block
// inside it; or, during a screen drag once the pointer has left the press by more than dragSlopPixels,
// when the unit is in the view box and its drawn body's outline touches the screen rectangle between
// the press and the pointer. The drag's preview draws exactly these.
bool boxDragSelects(const Game& game, int32_t i);

// A command of the player's side for the next tick (its side and tick are set here): queued for the
// tick alone, handed to the lockstep in a network match, so every order of the player goes one way.
void givePlayerCommand(Game& game, SimCommand command);

// Queues the player's move command for the next tick: every selected unit, in index order, towards the
// world cell `target` (where a unit would stand: a right click gives the cell on top of the clicked
// block), as sendUnits carries it out. The tick's events then set the markers and sound the order
// (showOrderEvents). Returns whether a command was queued (some unit is selected).
bool orderMove(Game& game, const Cell& target);

// orderMove as a patrol command: every unit it moves walks back to where it started and out again,
// repeating, until it is given another order.
bool orderPatrol(Game& game, const Cell& target);

// Queues a stop command for the selected units: each finishes the step it is in and halts; patrols end.
void orderStop(Game& game);

// The notice of an order of the player's with a unit that has no route to its target.
constexpr const char* cannotReachNotice = "Cannot reach that place";

// The markers and the order sound from a tick's events: the player's last move or patrol that was taken
// replaces the markers (one per unit, green, or amber when no unit of it ends on its target); a unit of
// it without a route to the target puts cannotReachNotice on screen.
void showOrderEvents(Game& game, const std::vector<SimEvent>& events);

// The move button: the next left click on the ground orders the move; a right click or Escape disarms.
void armMoveOrder(Game& game);

// The patrol button: the same, for a patrol order.
void armPatrolOrder(Game& game);

// Disarms an armed move, patrol or work tool; returns whether one was armed (Escape then does nothing
// else).
bool disarmMoveOrder(Game& game);

// The world cell on which an order at view-box cell `cell` of the hovered block goes: the cell on top
// of it, or, for a block not yet explored (whose known code says nothing of the true world), the cell on
// top of the true world's column there.
// (-1, -1, -1) for a cell that names no cell of the grid (a hovered cell that is not a number).
Cell orderTargetAbove(const Game& game, const Vector3& cell);

// The screen rectangle a screen drag selects by, as a white outline over a faint fill, once the pointer
// has left the press by more than dragSlopPixels; nothing otherwise. Sets its own 2-D projection for a
// width x height window and leaves the matrices as it found them.
void drawDragRectangle(const Game& game, int32_t width, int32_t height);

// Puts the view box's middle over world column (x, z), keeping its layer, inside the world.
void centreViewOn(Game& game, float x, float z);

// Selects every unit of the player's side, and only those.
void selectAllUnits(Game& game);

// Centres the view box on the middle of the selected units (the mean of their columns); nothing with
// none selected.
void centreOnSelection(Game& game);

// The digit keys 1..9 (SDL symbols, exact modifiers, lock keys aside): with Ctrl the selection becomes
// that control group (an empty selection empties it); alone the group becomes the selection (those of
// its units still on the roster and the player's), and a second press of the same digit within
// doublePressMs of view time centres the view on it. Returns whether the key was one of these.
bool applyControlGroupKey(Game& game, int32_t key, int32_t sdlModifiers);

// The last order's markers in the 3-D pass, one flat square per destination (green for the target,
// amber for a substitute) fading out over orderMarkerMs; nothing after that. Expects the camera loaded.
void drawOrderMarkers(const Game& game);
