// app/build_orders.cpp — work drags, marks taken back, ghost blocks and the work's messages.
#include "app/build_orders.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/game_state.h"
#include "app/save_game.h"
#include "sim/camp.h"
#include "sim/grid.h"
#include "sim/order_targets.h"
#include "sim/simulation.h"
#include "sim/work.h"

// ---------------------------------------------------------------------------------------------------
// Cells
// ---------------------------------------------------------------------------------------------------

namespace {

// The view's cells are whole numbers but for a drag's layer, whose floor is the layer.
Cell floorCell(const Vector3& v) {
    // Floor and not a plain cast, which rounds towards zero: -0.5 must become -1, not 0.
    return Cell((int32_t)std::floor(v.x), (int32_t)std::floor(v.y), (int32_t)std::floor(v.z));
}

// Roster ids start at 1 and `last` is itself a valid id, so the loop includes both ends. The ids
// come out in ascending order.
std::vector<int32_t> selectedIds(const Game& game) {
    std::vector<int32_t> ids;
    for (int32_t i = 1; i <= game.sim.roster.last; ++i)
        if (isSelected(game.view.selection, i)) ids.push_back(i);
    return ids;
}

// Every armed kind other than Dig is taken as a place, so a new tool that places nothing would
// need a case here.
bool placing(int32_t armed) { return armed != 0 && armed != (int32_t)CommandKind::Dig; }

bool insideWorld(const World& world, const Cell& c) { return !onRing(world, c.x, c.y, c.z); }

// What the player knows of a cell: only what the known world shows can be marked, so that a drag
// over fog tells nothing of the true world.
bool knownBlock(const World& world, const Cell& c) {
    // Border is neither a block nor open. Fog is open to knownOpen but no block here, so a place
    // can be ordered into fog while a dig cannot.
    const uint8_t code = knownAt(world, c.x, c.y, c.z);
    return code != Air && code != Water && code != Fog && code != Border;
}

bool knownOpen(const World& world, const Cell& c) {
    const uint8_t code = knownAt(world, c.x, c.y, c.z);
    return code == Air || code == Water || code == Fog;
}

// The two world corners of the work box: the pressed cell and the cursor's (a click: the pressed cell
// alone), each moved by the press's face normal for a place.
bool workBox(const Game& game, Cell& from, Cell& to) {
    const View& view = game.view;
    // An x of -1 in dragStart marks that no drag is held; `from` and `to` are then left as they
    // were.
    if (view.dragStart.x <= -1) return false;
    const Cell origin = floorCell(view.viewBox.min);
    const Cell start = floorCell(view.dragStart);
    // Mouse positions are subtracted larger minus smaller, because an unsigned difference taken
    // the other way would wrap to a huge distance.
    const uint32_t dx = game.input.mouseX > game.orders.pressX ? game.input.mouseX - game.orders.pressX
                                                               : game.orders.pressX - game.input.mouseX;
    const uint32_t dy = game.input.mouseY > game.orders.pressY ? game.input.mouseY - game.orders.pressY
                                                               : game.orders.pressY - game.input.mouseY;
    // Only the cursor's present distance from the press counts, so a drag brought back to where it
    // began is a click again.
    const bool click = dx <= dragSlopPixels && dy <= dragSlopPixels;
    const Cell end = click ? start : floorCell(view.hoveredCell);
    // The normal kept from the press moves both corners, so the box stays on one side of the
    // pressed face whatever face the cursor crosses later.
    const Cell n = placing(game.orders.build.armed) ? floorCell(game.orders.build.pressFace) : Cell(0, 0, 0);
    // Adding the view box's corner turns view cells into world cells: corner (10, 0, 20), pressed
    // cell (3, 5, 4) and an upward normal give (13, 6, 24).
    from = origin + start + n;
    to = origin + end + n;
    return true;
}

// The cell a place on the hovered face would fill, in world cells; false with no block hovered.
bool cellBeyondFace(const Game& game, Cell& cell) {
    const View& view = game.view;
    if (view.hoveredCell.x <= -1) return false;
    const Vector3 n = faceNormal(view.hoveredCell, view.hoveredPoint);
    cell = floorCell(view.viewBox.min) + floorCell(view.hoveredCell) + floorCell(n);
    return true;
}

// Marks are matched by side as well as cell, so another side's mark on the same cell is not
// reported.
bool markAtCell(const WorkState& work, int32_t side, const Cell& c) {
    for (const WorkMark& m : work.marks)
        if (m.side == side && (m.cell == c)) return true;
    return false;
}

// The command is stamped for the tick after the current one. Camp commands and CancelMark pass no
// ids.
SimCommand playerCommand(const Game& game, CommandKind kind, const Cell& target, std::vector<int32_t> ids) {
    return SimCommand{game.sim.tick + 1, game.localSide, kind, std::move(ids), target};
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

void initBuild(BuildState& build) {
    build.cardShown = 0;
    build.campSelected = 0;
    build.armed = 0;
    build.dragging = 0;
    build.pressFace = Vector3(0, 1, 0);
    build.ghost.clear();
    build.ghostFrom = build.ghostTo = Cell(-1, -1, -1);
    // A ghostTick of -1 says that no ghost is worked out, so updateBuildGhost does not take the
    // stored box as current.
    build.ghostTick = -1;
}

// The point is measured from the cell's middle: for cell (2, 0, 3) and point (3, 0.4, 3.6) the
// offset is (0.5, -0.1, 0.1), so the normal is (1, 0, 0). On a tie y wins over x and z, and x wins
// over z, so exactly one axis is chosen even at an edge or corner.
Vector3 faceNormal(const Vector3& cell, const Vector3& point) {
    const Vector3 d = point - (cell + Vector3(0.5f, 0.5f, 0.5f));
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (ay >= ax && ay >= az) return Vector3(0, d.y < 0 ? -1.0f : 1.0f, 0);
    if (ax >= az) return Vector3(d.x < 0 ? -1.0f : 1.0f, 0, 0);
    return Vector3(0, 0, d.z < 0 ? -1.0f : 1.0f);
}

std::vector<Cell> cellsBetween(const Cell& a, const Cell& b, int32_t limit) {
    std::vector<Cell> cells;
    // The corners may come in any order, as a drag can run in any direction, so each axis is
    // sorted by itself.
    const Cell lo(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    const Cell hi(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    for (int32_t y = lo.y; y <= hi.y; ++y)
        for (int32_t z = lo.z; z <= hi.z; ++z)
            for (int32_t x = lo.x; x <= hi.x; ++x) {
                // Tested before each push, so the list never exceeds the limit and a huge box
                // costs no more than a full list. A box of 20 by 20 by 5 cells with limit 1024
                // yields the two lowest layers whole (800 cells) and 224 cells of the third.
                if ((int32_t)cells.size() >= limit) return cells;
                cells.push_back(Cell(x, y, z));
            }
    return cells;
}

bool workToolActive(const Game& game) {
    if (!game.orders.build.armed) return false;
    for (int32_t i = 1; i <= game.sim.roster.last; ++i)
        if (isSelected(game.view.selection, i)) return true;
    return false;
}

void armWorkTool(Game& game, CommandKind kind) {
    // Move, patrol and work tools share the next click, so arming one of them here clears the
    // other two.
    game.orders.moveArmed = game.orders.patrolArmed = 0;
    game.orders.build.armed = (int32_t)kind;
    // Without this, switching tools over the same cell within one tick would keep the ghost of the
    // former tool.
    game.orders.build.ghostTick = -1;
}

bool pressWorkTool(Game& game) {
    View& view = game.view;
    if (view.hoveredCell.x <= -1) return false;
    BuildState& build = game.orders.build;
    // The face is fixed at the press; workBox reads it until the release, while the hovered face
    // goes on changing.
    build.pressFace = faceNormal(view.hoveredCell, view.hoveredPoint);
    build.dragging = -1;
    view.dragStart = floorOf(view.hoveredCell);
    game.orders.pressX = game.input.mouseX;
    game.orders.pressY = game.input.mouseY;
    return true;
}

std::vector<Cell> workDragCells(const Game& game) {
    Cell from, to;
    if (!game.orders.build.dragging || !workBox(game, from, to)) return {};
    const bool place = placing(game.orders.build.armed);
    std::vector<Cell> cells;
    // The limit applies to the box before the filter, so cells skipped as unsuitable still use up
    // part of maxCellsPerDrag.
    for (const Cell& c : cellsBetween(from, to, maxCellsPerDrag))
        if (insideWorld(game.sim.world, c) && (place ? knownOpen(game.sim.world, c) : knownBlock(game.sim.world, c)))
            cells.push_back(c);
    return cells;
}

bool releaseWorkTool(Game& game) {
    BuildState& build = game.orders.build;
    if (!build.dragging) return false;
    // Must come before `dragging` and dragStart are reset below, since workDragCells returns
    // nothing once they are.
    const std::vector<Cell> cells = workDragCells(game);
    const std::vector<int32_t> ids = selectedIds(game);
    // If the selection was lost during the drag, no command is given, but the drag still ends and
    // the release counts as handled.
    if (!ids.empty())
        for (const Cell& c : cells)
            if (!markAtCell(game.sim.work, game.localSide, c))
                givePlayerCommand(game, playerCommand(game, (CommandKind)build.armed, c, ids));
    // Only the drag ends; the tool stays armed for the next press.
    build.dragging = 0;
    game.view.dragStart = Vector3(-1, -1, -1);
    return true;
}

bool rightClickWork(Game& game) {
    BuildState& build = game.orders.build;
    if (!build.cardShown) return false;
    const View& view = game.view;
    if (view.hoveredCell.x > -1) {
        const Cell block = floorCell(view.viewBox.min) + floorCell(view.hoveredCell);
        Cell beyond;
        cellBeyondFace(game, beyond);
        // The block itself is tried first, as a dig mark lies on it, then the open cell in front
        // of the face, where a place mark lies. One click takes back one mark at most.
        for (const Cell& c : {block, beyond})
            if (markAtCell(game.sim.work, game.localSide, c)) {
                givePlayerCommand(game, playerCommand(game, CommandKind::CancelMark, c, {}));
                return true;
            }
    }
    // Reached only when no mark was under the pointer, so marks can be cancelled without losing
    // the armed tool.
    if (!build.armed) return false;
    build.armed = 0;
    return true;
}

bool campCardShown(const Game& game) {
    // campSelected is not cleared when units hide the card, so the card can return once they are
    // unselected.
    if (!game.orders.build.campSelected || !game.sim.camps[game.localSide].present) return false;
    for (int32_t i = 1; i <= game.sim.roster.last; ++i)
        if (isSelected(game.view.selection, i)) return false;
    return true;
}

bool clickCamp(Game& game) {
    const View& view = game.view;
    const bool unitHovered = view.hoveredUnit >= 1 && view.hoveredUnit <= game.sim.roster.last;
    const Cell block = floorCell(view.viewBox.min) + floorCell(view.hoveredCell);
    // The hover test comes before inCamp, because `block` has no meaning while no block is
    // hovered.
    game.orders.build.campSelected =
        !unitHovered && view.hoveredCell.x > -1 && inCamp(game.sim.camps[game.localSide], block) ? -1 : 0;
    return game.orders.build.campSelected != 0;
}

void orderTrain(Game& game) {
    givePlayerCommand(game, playerCommand(game, CommandKind::Train, Cell{}, {}));
}

bool rallyCamp(Game& game) {
    if (!campCardShown(game)) return false;
    const View& view = game.view;
    // With the card showing, the click is used up even when it hits no block or finds no target
    // cell, so it does not go on as another order.
    if (view.hoveredCell.x <= -1) return true;
    const Cell target = orderTargetOnBlock(game.sim.world, floorCell(view.viewBox.min) + floorCell(view.hoveredCell));
    if (target.x >= 0) givePlayerCommand(game, playerCommand(game, CommandKind::Rally, target, {}));
    return true;
}

// The reach of a cell is a path search from every selected unit, so only the first ghostReachChecks
// cells of a long wall are searched, and only when the box or the tick changed.
void updateBuildGhost(Game& game) {
    BuildState& build = game.orders.build;
    Cell from, to;
    const bool place = workToolActive(game) && placing(build.armed);
    // A held drag shows its whole box, a mere hover the single cell beyond the face. When neither
    // gives a cell, the old ghost is dropped.
    if (!place || !(build.dragging ? workBox(game, from, to) : cellBeyondFace(game, from))) {
        build.ghost.clear();
        build.ghostTick = -1;
        return;
    }
    // cellBeyondFace fills only `from`, so a hover is made a box of one cell.
    if (!build.dragging) to = from;
    // The tick is part of the test because stock, units and the known world can change from one
    // tick to the next under an unmoved pointer.
    if ((build.ghostFrom == from) && (build.ghostTo == to) && build.ghostTick == game.sim.tick) return;
    build.ghostFrom = from;
    build.ghostTo = to;
    build.ghostTick = game.sim.tick;
    build.ghost.clear();
    const std::vector<int32_t> ids = selectedIds(game);
    const Stock& stock = game.sim.work.stock[game.localSide];
    const uint8_t code = placedCode((CommandKind)build.armed);
    // Whatever is neither Stone nor Trunk is counted against the earth stock.
    int32_t left = code == Stone ? stock.stone : code == Trunk ? stock.wood : stock.earth;
    for (const Cell& c : cellsBetween(from, to, maxCellsPerDrag)) {
        if (!insideWorld(game.sim.world, c) || !knownOpen(game.sim.world, c)) continue;
        // Stock is dealt out in the order of cellsBetween: with 3 stone and 5 open cells, the
        // first three can pass and the last two show as refused.
        bool ok = left-- > 0;
        // The size counts the ghosts already listed, refused ones included. Past ghostReachChecks
        // a cell is judged by stock alone, and a cell without stock is never searched.
        if (ok && (int32_t)build.ghost.size() < ghostReachChecks)
            ok = workRefusal(game.sim, playerCommand(game, (CommandKind)build.armed, c, ids)) == Refusal::None;
        build.ghost.push_back({c, ok});
    }
}

// A refused command names its side, but failed work names a unit, whose side is looked up in the
// roster after its id is checked against the slots.
bool playersLackOfStock(const Simulation& sim, const SimEvent& e, int32_t side) {
    if (e.refusal != Refusal::NoStock) return false;
    if (e.kind == SimEventKind::CommandRefused) return e.side == side;
    return e.kind == SimEventKind::WorkFailed && e.unit >= 1 && e.unit <= sim.roster.last &&
           sim.roster.slots[e.unit].side == side;
}

void showWorkEvents(Game& game, const std::vector<SimEvent>& events) {
    for (const SimEvent& e : events) {
        // Stands before the `continue` below, since failed work also brings this notice and is not
        // a CommandRefused event.
        if (playersLackOfStock(game.sim, e, game.localSide)) giveNotice(game, "Not enough material");
        if (e.kind != SimEventKind::CommandRefused || e.side != game.localSide) continue;
        if (e.refusal == Refusal::UnitCap) giveNotice(game, "Unit cap reached: 64 units");
        if (e.refusal == Refusal::QueueFull) giveNotice(game, "The camp's queue is full");
    }
}
