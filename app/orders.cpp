// app/orders.cpp — selection by click and box, move, patrol and stop orders, the order markers, pan
// and layer controls on the mouse.
#include "app/orders.h"

#include <GL/gl.h>
#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/bound_keys.h"
#include "app/game_state.h"
#include "app/save_game.h"
#include "audio/game_audio.h"
#include "sim/movement.h"
#include "sim/order_targets.h"
#include "sim/path_finding.h"
#include "sim/simulation.h"
#include "sim/unit.h"
#include "units/box_selection.h"
#include "units/unit_drawing.h"

// ---------------------------------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------------------------------

static const Vector3 noCell(-1, -1, -1);

static std::vector<int32_t> selectedUnits(const UnitRoster& roster, const Selection& selection, int32_t side);

void initOrders(OrderState& orders) {
    orders.moveArmed = 0;
    orders.patrolArmed = 0;
    orders.markers.clear();
    orders.markersSetMs = 0;
    orders.pressX = orders.pressY = 0;
    orders.screenDrag = 0;
    for (std::vector<int32_t>& g : orders.groups) g.clear();
    orders.lastGroup = 0;
    orders.lastGroupMs = 0;
    initBuild(orders.build);
}

// hoveredUnit names the never-used slot 0 until the first frame has picked, and any index beyond the
// roster names no unit either.
static Unit* hoveredUnitRecord(Game& game) {
    const int32_t hovered = game.view.hoveredUnit;
    if (hovered < 1 || hovered > game.sim.roster.last) return nullptr;
    return &game.sim.roster.slots[hovered];
}

static void clickSelect(Game& game) {
    Selection& selection = game.view.selection;
    const int32_t hovered = hoveredUnitRecord(game) ? game.view.hoveredUnit : 0;
    if (keyHeld(game.input, SDLK_RCTRL) || keyHeld(game.input, SDLK_LCTRL)) {
        if (hovered) setSelected(selection, hovered, ~selectedFlag(selection, hovered));
    } else {
        clearSelection(selection);
        if (hovered) setSelected(selection, hovered, -1);
    }
    if (hovered && isSelected(selection, hovered)) audioUnitSelected();
    if (clickCamp(game)) audioUnitSelected();
    game.view.dragStart = game.view.hoveredCell;
    game.orders.pressX = game.input.mouseX;
    game.orders.pressY = game.input.mouseY;
    game.orders.screenDrag = -1;
}

static uint32_t pixelsApart(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

// Whether the pointer has left the left press by more than the slop on either axis.
static bool pointerLeftPress(const Game& game) {
    const InputState& input = game.input;
    const OrderState& orders = game.orders;
    return pixelsApart(input.mouseX, orders.pressX) > dragSlopPixels ||
           pixelsApart(input.mouseY, orders.pressY) > dragSlopPixels;
}

bool boxDragSelects(const Game& game, int32_t i) {
    const View& view = game.view;
    if (i < 1 || i > game.sim.roster.last) return false;
    const Unit& unit = game.sim.roster.slots[i];
    if (view.dragStart.x > -1) {
        const Vector3 p = cellVector(unit.position) - view.viewBox.min;
        const Vector3 cursor = floorOf(view.hoveredCell);
        if (withinCorners(p, view.dragStart, cursor) ||
            withinCorners(p - Vector3(0, 1, 0), view.dragStart, cursor))
            return true;
    }
    const InputState& input = game.input;
    const OrderState& orders = game.orders;
    if (!orders.screenDrag || !pointerLeftPress(game)) return false;
    if (!unitInView(unit, view.viewBox.min, view.viewBox.max)) return false;
    const ScreenRect rect =
        rectBetween((float)orders.pressX, (float)orders.pressY, (float)input.mouseX, (float)input.mouseY);
    return unitBodyTouchesRect(unit, drawnUnitPosition(unit, game.clock.nowMs), view.viewBox.min, view.camera,
                               game.settings.screenWidth, game.settings.screenHeight, rect);
}

// Decides every unit before it changes any, then leaves dragStart the low corner and hoveredCell the
// high one, as the rest of the frame then sees them.
static void boxSelect(Game& game) {
    Vector3& dragStart = game.view.dragStart;
    Vector3& hoveredCell = game.view.hoveredCell;
    std::vector<int32_t> boxed;
    for (int32_t i = 1; i <= game.sim.roster.last; ++i)
        if (boxDragSelects(game, i)) boxed.push_back(i);
    bool newlySelected = false;
    for (int32_t i : boxed) {
        newlySelected = newlySelected || !isSelected(game.view.selection, i);
        setSelected(game.view.selection, i, -1);
    }
    if (newlySelected) audioUnitSelected();
    game.orders.screenDrag = 0;
    if (dragStart.x <= -1) return; // a screen drag that began off the blocks leaves the cursor as it is
    hoveredCell.y = std::floor(hoveredCell.y);
    if (dragStart.x > hoveredCell.x) std::swap(dragStart.x, hoveredCell.x);
    if (dragStart.y > hoveredCell.y) std::swap(dragStart.y, hoveredCell.y);
    if (dragStart.z > hoveredCell.z) std::swap(dragStart.z, hoveredCell.z);
    dragStart = noCell;
}

// ---------------------------------------------------------------------------------------------------
// Selection keys
// ---------------------------------------------------------------------------------------------------

void centreViewOn(Game& game, float x, float z) {
    game.view.viewOrigin.x = x - viewBoxSpanX / 2;
    game.view.viewOrigin.z = z - viewBoxSpanZ / 2;
    keepViewBoxInWorld(game);
}

static bool playersUnit(const UnitRoster& roster, int32_t id, int32_t side) {
    return id >= 1 && id <= roster.last && roster.slots[id].side == side;
}

void selectAllUnits(Game& game) {
    clearSelection(game.view.selection);
    bool any = false;
    for (int32_t i = 1; i <= game.sim.roster.last; ++i)
        if (playersUnit(game.sim.roster, i, game.localSide)) setSelected(game.view.selection, i, -1), any = true;
    if (any) audioUnitSelected();
}

void centreOnSelection(Game& game) {
    double x = 0, z = 0;
    int32_t n = 0;
    for (int32_t i = 1; i <= game.sim.roster.last; ++i) {
        if (!isSelected(game.view.selection, i)) continue;
        x += game.sim.roster.slots[i].position.x;
        z += game.sim.roster.slots[i].position.z;
        ++n;
    }
    if (n) centreViewOn(game, (float)std::floor(x / n), (float)std::floor(z / n));
}

bool applyControlGroupKey(Game& game, int32_t key, int32_t sdlModifiers) {
    if (key < SDLK_1 || key > SDLK_9) return false;
    const int32_t held = bindingModifiers(sdlModifiers);
    if (held != NoModifier && held != CtrlModifier) return false;
    const int32_t group = key - SDLK_0;
    OrderState& orders = game.orders;
    if (held == CtrlModifier) {
        orders.groups[group] = selectedUnits(game.sim.roster, game.view.selection, game.localSide);
        orders.lastGroup = 0;
        return true;
    }
    clearSelection(game.view.selection);
    for (int32_t id : orders.groups[group])
        if (playersUnit(game.sim.roster, id, game.localSide)) setSelected(game.view.selection, id, -1);
    const int32_t now = game.clock.viewMs;
    if (orders.lastGroup == group && gameMsBetween(orders.lastGroupMs, now) <= doublePressMs) {
        centreOnSelection(game);
        orders.lastGroup = 0; // a third press starts a new pair
    } else {
        orders.lastGroup = group;
        orders.lastGroupMs = now;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Layers
// ---------------------------------------------------------------------------------------------------

// One wheel notch, step +1 or -1: during a drag the cursor layer moves, with Shift the drag's start
// layer too, which stays within the view box's layers; without a drag the camera zooms (in for up),
// and with Shift the view box moves a layer.
static void wheelNotch(Game& game, float step) {
    View& view = game.view;
    Vector3& dragStart = view.dragStart;
    const bool shift = keyHeld(game.input, SDLK_RSHIFT) || keyHeld(game.input, SDLK_LSHIFT);
    if (dragStart.x == -1) {
        if (shift)
            view.viewOrigin.y += step;
        else
            zoomByWheel(view.camera, (int32_t)step);
        return;
    }
    view.hoveredCell.y += step;
    view.dragLayerMoved = -1;
    if (!shift) return;
    dragStart.y += step;
    if (step > 0)
        dragStart.y = std::min(dragStart.y, view.viewBox.max.y - view.viewBox.min.y);
    else
        dragStart.y = std::max(dragStart.y, 0.0f);
}

// ---------------------------------------------------------------------------------------------------
// Orders
// ---------------------------------------------------------------------------------------------------

// The view's cells are whole numbers but for a drag's layer; the nearest cell stands for a point. A point
// too far out for an int names no cell.
static bool nearestCell(const Vector3& p, Cell& cell) {
    const float limit = 1 << 30;
    if (!(std::fabs(p.x) < limit && std::fabs(p.y) < limit && std::fabs(p.z) < limit)) return false;
    cell = Cell((int32_t)std::floor(p.x + 0.5f), (int32_t)std::floor(p.y + 0.5f),
                (int32_t)std::floor(p.z + 0.5f));
    return true;
}

Cell orderTargetAbove(const Game& game, const Vector3& cell) {
    Cell block;
    if (!nearestCell(game.view.viewBox.min + cell, block)) return Cell(-1, -1, -1);
    return orderTargetOnBlock(game.sim.world, block);
}

// The selected units of the player's side in id order: the ones an order from the player names (another
// side's unit may be selected to be looked at, never commanded).
static std::vector<int32_t> selectedUnits(const UnitRoster& roster, const Selection& selection, int32_t side) {
    std::vector<int32_t> ids;
    for (int32_t i = 1; i <= roster.last; ++i)
        if (isSelected(selection, i) && roster.slots[i].side == side) ids.push_back(i);
    return ids;
}

void givePlayerCommand(Game& game, SimCommand command) {
    command.side = game.localSide;
    command.tick = game.sim.tick + 1;
    if (game.netPlay.active)
        giveCommand(game.netPlay.session.lockstep, std::move(command)); // its tick is its turn's, set when sent
    else
        game.commands.push_back(std::move(command));
}

// The player's command naming the selected units, queued for the next tick; false when none is selected.
static bool queueOrder(Game& game, CommandKind kind, const Cell& target) {
    std::vector<int32_t> ids = selectedUnits(game.sim.roster, game.view.selection, game.localSide);
    if (ids.empty()) return false;
    givePlayerCommand(game, SimCommand{0, 0, kind, std::move(ids), target});
    return true;
}

bool orderMove(Game& game, const Cell& target) { return queueOrder(game, CommandKind::Move, target); }

bool orderPatrol(Game& game, const Cell& target) { return queueOrder(game, CommandKind::Patrol, target); }

void orderStop(Game& game) { queueOrder(game, CommandKind::Stop, Cell{}); }

// The events of one order come together and in its units' order, so a change of command index is a new
// order, whose markers replace the last one's. Its units without a route say so once.
void showOrderEvents(Game& game, const std::vector<SimEvent>& events) {
    int32_t command = -1, told = -1;
    for (const SimEvent& e : events) {
        if (e.kind == SimEventKind::NoRoute && e.side == game.localSide && e.command != told) {
            told = e.command;
            giveNotice(game, cannotReachNotice);
        }
        if (e.kind != SimEventKind::OrderTaken || e.side != game.localSide) continue;
        if (e.command != command) {
            command = e.command;
            game.orders.markers.clear();
            game.orders.markersSetMs = game.clock.nowMs;
            audioOrderGiven(e.substituted);
        }
        game.orders.markers.push_back({e.cell, e.substituted});
    }
}

void armMoveOrder(Game& game) {
    game.orders.moveArmed = -1;
    game.orders.patrolArmed = 0;
}

void armPatrolOrder(Game& game) {
    game.orders.patrolArmed = -1;
    game.orders.moveArmed = 0;
}

bool disarmMoveOrder(Game& game) {
    const bool armed = game.orders.moveArmed != 0 || game.orders.patrolArmed != 0 || game.orders.build.armed != 0;
    game.orders.moveArmed = 0;
    game.orders.patrolArmed = 0;
    game.orders.build.armed = 0;
    return armed;
}

// A right click (or an armed move's or patrol's left click): the cell on top of the hovered block, else
// the hovered unit's cell, else nothing.
static void orderAtPointer(Game& game, bool patrol = false) {
    const View& view = game.view;
    bool (*const order)(Game&, const Cell&) = patrol ? orderPatrol : orderMove;
    if (view.hoveredCell.x > -1) {
        const Cell target = orderTargetAbove(game, view.hoveredCell);
        if (target.x >= 0) order(game, target);
    } else if (const Unit* unit = hoveredUnitRecord(game)) {
        order(game, unit->position);
    }
}

// ---------------------------------------------------------------------------------------------------
// Markers
// ---------------------------------------------------------------------------------------------------

// A flat square a little inside the cell's floor, lifted off the ground so that it is not lost in it.
static void drawMarkerSquare(const Vector3& corner) {
    const float y = corner.y + 0.05f, a = 0.1f, b = 0.9f;
    glBegin(GL_LINE_LOOP);
    glVertex3f(corner.x + a, y, corner.z + a);
    glVertex3f(corner.x + b, y, corner.z + a);
    glVertex3f(corner.x + b, y, corner.z + b);
    glVertex3f(corner.x + a, y, corner.z + b);
    glEnd();
    glBegin(GL_QUADS);
    glVertex3f(corner.x + a, y, corner.z + a);
    glVertex3f(corner.x + a, y, corner.z + b);
    glVertex3f(corner.x + b, y, corner.z + b);
    glVertex3f(corner.x + b, y, corner.z + a);
    glEnd();
}

void drawOrderMarkers(const Game& game) {
    const OrderState& orders = game.orders;
    if (orders.markers.empty()) return;
    const int32_t age = gameMsBetween(orders.markersSetMs, game.clock.nowMs);
    if (age < 0 || age >= orderMarkerMs) return;
    const float fade = 1 - (float)age / orderMarkerMs;
    glDisable(GL_DEPTH_TEST); // seen through whatever stands in front: the player must see where it went
    const GLboolean culling = glIsEnabled(GL_CULL_FACE); // the rest of the frame relies on it as it was
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glLineWidth(2);
    for (const OrderMarker& m : orders.markers) {
        if (m.substituted)
            glColor4ub(255, 176, 0, (GLubyte)(200 * fade));
        else
            glColor4ub(0, 230, 0, (GLubyte)(200 * fade));
        drawMarkerSquare(cellVector(m.cell) - game.view.viewBox.min);
    }
    glLineWidth(1);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    if (culling) glEnable(GL_CULL_FACE);
}

void drawDragRectangle(const Game& game, int32_t width, int32_t height) {
    const OrderState& orders = game.orders;
    if (!orders.screenDrag || !pointerLeftPress(game)) return;
    const ScreenRect r = rectBetween((float)orders.pressX, (float)orders.pressY, (float)game.input.mouseX,
                                     (float)game.input.mouseY);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1); // window pixels, y down, as the mouse reports them
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST), blend = glIsEnabled(GL_BLEND); // restored below
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // Pixel centres, so that the outline lands on the rows and columns the rectangle's bounds name; held
    // to the window, since a drag may run far past its edges while the button is down.
    const auto within = [](float v, int32_t size) { return std::fmin(std::fmax(v, -1.0f), (float)size); };
    const float left = within(r.left, width) + 0.5f, top = within(r.top, height) + 0.5f;
    const float right = within(r.right, width) + 0.5f, bottom = within(r.bottom, height) + 0.5f;
    glColor4ub(255, 255, 255, 40);
    glRectf(left, top, right, bottom);
    glColor4ub(255, 255, 255, 255);
    glBegin(GL_LINE_LOOP);
    glVertex2f(left, top);
    glVertex2f(right, top);
    glVertex2f(right, bottom);
    glVertex2f(left, bottom);
    glEnd();
    if (!blend) glDisable(GL_BLEND);
    if (depth) glEnable(GL_DEPTH_TEST);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// ---------------------------------------------------------------------------------------------------
// Handlers
// ---------------------------------------------------------------------------------------------------

void onMouseButtonDown(Game& game, int button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        if (workToolActive(game)) { // over nothing it stays armed
            pressWorkTool(game);
            break;
        }
        if (game.orders.moveArmed || game.orders.patrolArmed) { // over nothing it stays armed, the selection too
            if (game.view.hoveredCell.x <= -1 && !hoveredUnitRecord(game)) break;
            const bool patrol = game.orders.patrolArmed != 0;
            disarmMoveOrder(game);
            orderAtPointer(game, patrol);
            break;
        }
        clickSelect(game);
        break;
    case SDL_BUTTON_MIDDLE:
        game.view.panDragActive = -1;
        game.view.dragStart = game.view.hoveredCell;
        break;
    case SDL_BUTTON_RIGHT:
        if (!rallyCamp(game) && !rightClickWork(game) && !disarmMoveOrder(game)) orderAtPointer(game);
        break;
    case SDL_BUTTON_WHEELUP:
        wheelNotch(game, 1);
        break;
    case SDL_BUTTON_WHEELDOWN:
        wheelNotch(game, -1);
        break;
    default:
        break;
    }
}

void onMouseButtonUp(Game& game, int button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        if (releaseWorkTool(game)) break;
        if (game.view.dragStart.x > -1 || game.orders.screenDrag) boxSelect(game);
        break;
    case SDL_BUTTON_MIDDLE:
        game.view.panDragActive = 0;
        game.view.dragStart = noCell;
        game.orders.screenDrag = 0;
        break;
    default:
        break;
    }
}
