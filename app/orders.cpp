// app/orders.cpp — selection by click and box, move orders, pan and layer controls on the mouse.
#include "app/orders.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/clock.h"
#include "app/game_world.h"
#include "app/input.h"
#include "app/view.h"
#include "units/movement.h"
#include "units/path_finding.h"
#include "units/unit.h"

// ---------------------------------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------------------------------

static const Vector3 noCell(-1, -1, -1);

// hoveredUnit names the never-used slot 0 until the first frame has picked, and any index beyond the
// roster names no unit either.
static Unit* hoveredUnitRecord() {
    if (hoveredUnit < 1 || hoveredUnit > unitRoster.last) return nullptr;
    return &unitRoster.slots[hoveredUnit];
}

static void clickSelect() {
    Unit* hovered = hoveredUnitRecord();
    if (keyHeld(SDLK_RCTRL) || keyHeld(SDLK_LCTRL)) {
        if (hovered) hovered->selected = ~hovered->selected;
    } else {
        for (int32_t i = 1; i <= unitRoster.last; ++i) unitRoster.slots[i].selected = 0;
        if (hovered) hovered->selected = -1;
    }
    dragStart = hoveredCell;
}

// Orders the two corners axis by axis, leaving dragStart the low corner and hoveredCell the high one
// (as the rest of the frame then sees them), and selects every unit whose cell lies inside, both
// bounds included.
static void boxSelect() {
    hoveredCell.y = std::floor(hoveredCell.y);
    if (dragStart.x > hoveredCell.x) std::swap(dragStart.x, hoveredCell.x);
    if (dragStart.y > hoveredCell.y) std::swap(dragStart.y, hoveredCell.y);
    if (dragStart.z > hoveredCell.z) std::swap(dragStart.z, hoveredCell.z);
    for (int32_t i = 1; i <= unitRoster.last; ++i) {
        Unit& unit = unitRoster.slots[i];
        if (withinCorners(unit.position - viewBox.min, dragStart, hoveredCell)) unit.selected = -1;
    }
    dragStart = noCell;
}

// ---------------------------------------------------------------------------------------------------
// Layers
// ---------------------------------------------------------------------------------------------------

// One wheel notch, step +1 or -1: during a drag the cursor layer moves, with Shift the drag's start
// layer too, which stays within the view box's layers; without a drag the view box moves.
static void wheelLayer(float step) {
    if (dragStart.x == -1) {
        viewOrigin.y += step;
        return;
    }
    hoveredCell.y += step;
    if (!keyHeld(SDLK_RSHIFT) && !keyHeld(SDLK_LSHIFT)) return;
    dragStart.y += step;
    if (step > 0)
        dragStart.y = std::min(dragStart.y, viewBox.max.y - viewBox.min.y);
    else
        dragStart.y = std::max(dragStart.y, 0.0f);
}

// ---------------------------------------------------------------------------------------------------
// Handlers
// ---------------------------------------------------------------------------------------------------

static void giveMoveOrder(int32_t nowMs) {
    if (hoveredCell.x <= -1) return;
    const Vector3 target = viewBox.min + hoveredCell + Vector3(0, 1, 0);
    CellPath path{nullptr, -1};
    for (int32_t i = 1; i <= unitRoster.last; ++i) {
        Unit& unit = unitRoster.slots[i];
        if (!unit.selected) continue;
        findPath(path, pathSearch, gameWorld, unit, target);
        assignPath(unit, path, nowMs);
    }
    freePath(path);
}

void onMouseButtonDown(int button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        clickSelect();
        break;
    case SDL_BUTTON_MIDDLE:
        panDragActive = -1;
        dragStart = hoveredCell;
        break;
    case SDL_BUTTON_RIGHT:
        giveMoveOrder(frameClock.nowMs);
        break;
    case SDL_BUTTON_WHEELUP:
        wheelLayer(1);
        break;
    case SDL_BUTTON_WHEELDOWN:
        wheelLayer(-1);
        break;
    default:
        break;
    }
}

void onMouseButtonUp(int button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        if (dragStart.x > -1) boxSelect();
        break;
    case SDL_BUTTON_MIDDLE:
        panDragActive = 0;
        dragStart = noCell;
        break;
    default:
        break;
    }
}
