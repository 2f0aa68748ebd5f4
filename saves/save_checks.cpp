// saves/save_checks.cpp — the saved state against the rules the game keeps.
#include "saves/save_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "geometry/game_time.h"
#include "sim/path_finding.h"
#include "sim/simulation.h"
#include "sim/unit.h"
#include "world/view_range.h"

namespace {

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool near(float value, float wanted) { return std::fabs(value - wanted) <= cameraFrameTolerance; }

bool withinReach(const Vector3& v) {
    return finite(v) && std::fabs(v.x) <= maxCameraReach && std::fabs(v.y) <= maxCameraReach &&
           std::fabs(v.z) <= maxCameraReach;
}

// Every turn keeps the frame right-angled and of unit length up to float rounding; a zero, mirrored or
// skewed frame comes only from a damaged file, and would draw nothing the player could use.
bool cameraFrameOk(const Camera& c) {
    if (!finite(c.forward) || !finite(c.up) || !finite(c.right)) return false;
    const Vector3 expectedRight = cross(c.forward, c.up);
    return near(length(c.forward), 1) && near(length(c.up), 1) && near(dot(c.forward, c.up), 0) &&
           length(c.right - expectedRight) <= cameraFrameTolerance;
}

bool viewBoxOk(const SavedState& s) {
    const ViewOriginRange range = viewOriginRange(s.world.sizeX, s.world.height, s.world.sizeZ);
    const Vector3& o = s.viewOrigin;
    if (!finite(o) || o.x < range.low.x || o.y < range.low.y || o.z < range.low.z || o.x > range.high.x ||
        o.y > range.high.y || o.z > range.high.z)
        return false;
    // The corner is taken again from the origin at load; a save made between a wheel notch and the
    // frame's clamp holds the one before, so any corner the clamp can give passes.
    const Vector3& m = s.viewMin;
    const Vector3 lowest = viewBoxMinFor(range.low), highest = viewBoxMinFor(range.high);
    return finite(m) && (m == floorOf(m)) && m.x >= lowest.x && m.y >= lowest.y && m.z >= lowest.z &&
           m.x <= highest.x && m.y <= highest.y && m.z <= highest.z;
}

std::string unitName(size_t index) { return "unit " + std::to_string(index + 1) + " in the save"; }

bool walkable(const World& world, const Cell& c) {
    return cellInGrid(world, c) && cellWalkable(world, c.x, c.y, c.z);
}

// One move of a path: to one of the eight horizontal neighbours, at most one level up or down.
bool neighbours(const Cell& a, const Cell& b) {
    const Cell d = b - a;
    return std::abs(d.x) <= 1 && std::abs(d.y) <= 1 && std::abs(d.z) <= 1 && (d.x != 0 || d.z != 0);
}

// Why the unit's cell cannot be stood in, for the message.
std::string whyNotStanding(const World& world, const Cell& p) {
    if (cellInGrid(world, p) && isSolid(blockAt(world.worldGrid, p))) return " stands inside solid ground";
    return " stands where nothing can stand";
}

// Where it stands, its last step and the path it walks; "" when all is as the game makes it.
std::string unitFault(const World& world, const Unit& u) {
    if (!walkable(world, u.position)) return whyNotStanding(world, u.position);
    const Cell& box = u.boxSize;
    if (box.x < 1 || box.y < 1 || box.z < 1 || box.x > 16 ||
        box.y > 16 || box.z > 16)
        return "'s body is damaged";
    if (u.pathLast < 0 || u.pathLast >= unitWaypointSlots || u.waypointIndex < 0 || u.waypointIndex > u.pathLast)
        return "'s path is damaged";
    const bool neverStepped = (u.previousPosition == Cell(0, 0, 0)) != 0;
    if (!neverStepped && !(u.previousPosition == u.position) && !neighbours(u.previousPosition, u.position))
        return "'s last step jumps across the world";
    if (u.side < 0 || u.side >= sideCount) return " belongs to no side";
    if (u.patrolling && !(walkable(world, u.patrolEnds[0]) && walkable(world, u.patrolEnds[1])))
        return " patrols to a cell nothing can stand in";
    if (u.pathLast == 0) return "";
    if (!(u.waypoints[u.waypointIndex] == u.position)) return " is not where its path says";
    // The cells already walked may have been dug or built on since: only those still to come must
    // stand (a change of the world plans again the walks it cuts).
    for (int32_t i = 0; i <= u.pathLast; i++) {
        if (i > u.waypointIndex && !walkable(world, u.waypoints[i]))
            return "'s path leads through cells nothing can stand in";
        if (i > 0 && !neighbours(u.waypoints[i - 1], u.waypoints[i]))
            return "'s path jumps between cells that are not neighbours";
    }
    return "";
}

// Two idle units on one cell: units walk through each other, but none is ever sent to rest where
// another rests.
bool twoIdleUnitsShareACell(const std::vector<Unit>& units, size_t& first, size_t& second) {
    std::vector<size_t> idle;
    for (size_t i = 0; i < units.size(); i++)
        if (units[i].pathLast == 0) idle.push_back(i);
    auto before = [&](size_t a, size_t b) {
        const Cell &p = units[a].position, &q = units[b].position;
        return p.x != q.x ? p.x < q.x : p.y != q.y ? p.y < q.y : p.z != q.z ? p.z < q.z : a < b;
    };
    std::sort(idle.begin(), idle.end(), before);
    for (size_t k = 1; k < idle.size(); k++)
        if (units[idle[k - 1]].position == units[idle[k]].position) {
            first = idle[k - 1];
            second = idle[k];
            return true;
        }
    return false;
}

// The unit's eye (the top cell of its body) sees its own cell and, where that is open, the cells
// straight below it down to its feet: each is known as the true world has it and counts at least this
// viewer. The body was checked, so the loop is at most 16 cells.
bool sightCounted(const World& world, const Unit& u, const uint8_t* knownCodes, const uint8_t* visitCounts) {
    const Cell eye(u.position.x, u.position.y + u.boxSize.y - 1, u.position.z); // as unitEyeCell
    for (int32_t y = eye.y; y >= u.position.y; y--) {
        const Cell c(eye.x, y, eye.z);
        if (!cellInGrid(world, c)) continue; // a head above the grid sees nothing
        const ptrdiff_t at = cellOffset(world.worldGrid, c.x, c.y, c.z);
        const uint8_t truth = world.worldGrid.cells[at];
        const uint8_t known = knownCodes ? knownCodes[at] : knownAt(world, c.x, c.y, c.z);
        if (visitCounts[at] == 0 || known != truth) return false;
        if (isSolid(truth)) return true; // the line ends here
    }
    return true;
}

bool unitsOk(const SavedState& s, const World& world, const uint8_t* knownCodes, const uint8_t* visitCounts,
             std::string& message) {
    for (size_t i = 0; i < s.units.size(); i++) {
        const std::string fault = unitFault(world, s.units[i]);
        if (!fault.empty()) {
            message = unitName(i) + fault;
            return false;
        }
    }
    size_t first = 0, second = 0;
    if (twoIdleUnitsShareACell(s.units, first, second)) {
        message = unitName(second) + " stands in the cell of unit " + std::to_string(first + 1);
        return false;
    }
    // An 8-bit count wraps to 0 with 256 viewers of one cell; the game never has so many units.
    if (s.units.size() >= 256) return true;
    for (size_t i = 0; i < s.units.size(); i++)
        if (!sightCounted(world, s.units[i], knownCodes, visitCounts)) {
            message = "the save's viewer counts miss what " + unitName(i) + " sees";
            return false;
        }
    return true;
}

// Why the simulation would refuse a command, in the words of a message.
const char* refusalText(Refusal refusal) {
    switch (refusal) {
    case Refusal::UnknownSide:
        return "is given by no side";
    case Refusal::UnknownKind:
        return "is of no kind the game knows";
    case Refusal::NoUnits:
        return "names no unit";
    case Refusal::UnknownUnit:
        return "names a unit that is not in the save, or one twice";
    case Refusal::ForeignUnit:
        return "names a unit of another side";
    case Refusal::BadTarget:
        return "is sent outside the world";
    default:
        return "cannot be carried out";
    }
}

// The queued commands by the simulation's own check, on a roster that holds the saved units' sides (all
// the check reads of them), each for the tick it is stamped for: a later one, since the saved tick has
// run. The game queues commands only for the next tick, so a queue seldom holds any.
bool commandsOk(const SavedState& s, const World& world, std::string& message) {
    if (s.commands.empty()) return true;
    Simulation probe{};
    probe.world.sizeX = world.sizeX;
    probe.world.sizeZ = world.sizeZ;
    probe.world.height = world.height;
    std::vector<Unit> slots(s.units.size() + 1);
    for (size_t i = 0; i < s.units.size(); i++) slots[i + 1].side = s.units[i].side;
    probe.roster.slots = slots.data();
    probe.roster.last = (int32_t)s.units.size();
    for (size_t k = 0; k < s.commands.size(); k++) {
        const SimCommand& c = s.commands[k];
        const std::string name = "queued command " + std::to_string(k + 1) + " in the save ";
        if (c.tick <= s.tick) {
            message = name + "is for a tick already run";
            return false;
        }
        const Refusal refusal = commandRefusal(probe, c, c.tick);
        if (refusal != Refusal::None) {
            message = name + refusalText(refusal);
            return false;
        }
    }
    return true;
}

// The tick's game time lies at or before the save's, by at most maxSavedTickLagMs: the frame saves
// before it runs the ticks its time has made due, and a load runs them at once.
bool ticksOk(const SavedState& s, std::string& message) {
    const int32_t lag = gameMsBetween(s.tickTimeMs, s.gameTimeMs);
    if (s.tick < 0 || lag < 0 || lag > maxSavedTickLagMs) {
        message = "the save's tick does not fit its game time";
        return false;
    }
    return true;
}

} // namespace

bool checkSavedView(const SavedState& s, std::string& message) {
    const WorldIdentity& id = s.world;
    if (id.sizeX < viewBoxSpanX || id.height < 1 || id.sizeZ < viewBoxSpanZ) {
        message = "the save's world is smaller than the view box";
        return false;
    }
    const Camera& c = s.camera;
    if (!cameraFrameOk(c)) {
        message = "the save's camera is damaged (its directions are not a right-angled frame)";
        return false;
    }
    if (!withinReach(c.eye) || !withinReach(c.target)) {
        message = "the save's camera lies far outside the world";
        return false;
    }
    if (!viewBoxOk(s)) {
        message = "the save's view box lies outside the world";
        return false;
    }
    return true;
}

bool checkSavedState(const SavedState& s, const World& world, const uint8_t* knownCodes,
                     const uint8_t* visitCounts, std::string& message) {
    if (!checkSavedView(s, message)) return false;
    const bool fits = world.sizeX == s.world.sizeX && world.sizeZ == s.world.sizeZ &&
                      world.height == s.world.height && gridFitsWorld(world, world.worldGrid) && visitCounts &&
                      (knownCodes || gridFitsWorld(world, world.knownGrid));
    if (!fits) {
        message = "the save belongs to another world";
        return false;
    }
    return ticksOk(s, message) && unitsOk(s, world, knownCodes, visitCounts, message) &&
           commandsOk(s, world, message);
}

// A frame within the float drift of the game's own turns is left to the bit, so that a save loaded and
// saved again gives the same bytes.
Camera normalisedCamera(const Camera& c) {
    constexpr float drift = 1e-4f;
    const bool exactEnough = std::fabs(length(c.forward) - 1) <= drift && std::fabs(length(c.up) - 1) <= drift &&
                             std::fabs(dot(c.forward, c.up)) <= drift &&
                             length(c.right - cross(c.forward, c.up)) <= drift;
    if (exactEnough) return c;
    Camera n = c;
    n.forward = c.forward / length(c.forward);
    const Vector3 up = c.up - n.forward * dot(c.up, n.forward);
    n.up = up / length(up);
    n.right = cross(n.forward, n.up);
    return n;
}
