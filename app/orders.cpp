// app/orders.cpp — selection by click and box, move orders, pan and layer controls on the mouse.
#include "app/orders.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/game_state.h"
#include "units/movement.h"
#include "units/path_finding.h"
#include "units/unit.h"

// ---------------------------------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------------------------------

static const Vector3 noCell(-1, -1, -1);

// hoveredUnit names the never-used slot 0 until the first frame has picked, and any index beyond the
// roster names no unit either.
static Unit* hoveredUnitRecord(Game& game) {
    const int32_t hovered = game.view.hoveredUnit;
    if (hovered < 1 || hovered > game.roster.last) return nullptr;
    return &game.roster.slots[hovered];
}

static void clickSelect(Game& game) {
    UnitRoster& roster = game.roster;
    Unit* hovered = hoveredUnitRecord(game);
    if (keyHeld(game.input, SDLK_RCTRL) || keyHeld(game.input, SDLK_LCTRL)) {
        if (hovered) hovered->selected = ~hovered->selected;
    } else {
        for (int32_t i = 1; i <= roster.last; ++i) roster.slots[i].selected = 0;
        if (hovered) hovered->selected = -1;
    }
    game.view.dragStart = game.view.hoveredCell;
}

// Orders the two corners axis by axis, leaving dragStart the low corner and hoveredCell the high one
// (as the rest of the frame then sees them), and selects every unit whose cell lies inside, both
// bounds included.
static void boxSelect(Game& game) {
    Vector3& dragStart = game.view.dragStart;
    Vector3& hoveredCell = game.view.hoveredCell;
    hoveredCell.y = std::floor(hoveredCell.y);
    if (dragStart.x > hoveredCell.x) std::swap(dragStart.x, hoveredCell.x);
    if (dragStart.y > hoveredCell.y) std::swap(dragStart.y, hoveredCell.y);
    if (dragStart.z > hoveredCell.z) std::swap(dragStart.z, hoveredCell.z);
    for (int32_t i = 1; i <= game.roster.last; ++i) {
        Unit& unit = game.roster.slots[i];
        if (withinCorners(unit.position - game.view.viewBox.min, dragStart, hoveredCell)) unit.selected = -1;
    }
    dragStart = noCell;
}

// ---------------------------------------------------------------------------------------------------
// Layers
// ---------------------------------------------------------------------------------------------------

// One wheel notch, step +1 or -1: during a drag the cursor layer moves, with Shift the drag's start
// layer too, which stays within the view box's layers; without a drag the view box moves.
static void wheelLayer(Game& game, float step) {
    View& view = game.view;
    Vector3& dragStart = view.dragStart;
    if (dragStart.x == -1) {
        view.viewOrigin.y += step;
        return;
    }
    view.hoveredCell.y += step;
    if (!keyHeld(game.input, SDLK_RSHIFT) && !keyHeld(game.input, SDLK_LSHIFT)) return;
    dragStart.y += step;
    if (step > 0)
        dragStart.y = std::min(dragStart.y, view.viewBox.max.y - view.viewBox.min.y);
    else
        dragStart.y = std::max(dragStart.y, 0.0f);
}

// ---------------------------------------------------------------------------------------------------
// Handlers
// ---------------------------------------------------------------------------------------------------

static void giveMoveOrder(Game& game, int32_t nowMs) {
    const View& view = game.view;
    if (view.hoveredCell.x <= -1) return;
    const Vector3 target = view.viewBox.min + view.hoveredCell + Vector3(0, 1, 0);
    CellPath path{nullptr, -1};
    for (int32_t i = 1; i <= game.roster.last; ++i) {
        Unit& unit = game.roster.slots[i];
        if (!unit.selected) continue;
        findPath(path, game.pathSearch, game.world, unit, target);
        assignPath(unit, path, nowMs);
    }
    freePath(path);
}

void onMouseButtonDown(Game& game, int button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        clickSelect(game);
        break;
    case SDL_BUTTON_MIDDLE:
        game.view.panDragActive = -1;
        game.view.dragStart = game.view.hoveredCell;
        break;
    case SDL_BUTTON_RIGHT:
        giveMoveOrder(game, game.clock.nowMs);
        break;
    case SDL_BUTTON_WHEELUP:
        wheelLayer(game, 1);
        break;
    case SDL_BUTTON_WHEELDOWN:
        wheelLayer(game, -1);
        break;
    default:
        break;
    }
}

void onMouseButtonUp(Game& game, int button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        if (game.view.dragStart.x > -1) boxSelect(game);
        break;
    case SDL_BUTTON_MIDDLE:
        game.view.panDragActive = 0;
        game.view.dragStart = noCell;
        break;
    default:
        break;
    }
}
