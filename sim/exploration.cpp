// sim/exploration.cpp — the two flood passes over the start region.
#include "sim/exploration.h"

#include <cstdint>
#include <cstdlib>

#include "sim/grid.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

namespace {

struct FloodCell {
    int32_t x, y, z; // cell indices, position order
};

// The explicit work stack: the region holds hundreds of thousands of cells, far too deep for recursion.
struct FloodStack {
    FloodCell* cells;   // upperBound + 1 slots
    int32_t upperBound; // starts at 20000, doubled whenever an expansion could overrun it
    int32_t count;      // cells on the stack
};

enum class FloodPass { Reveal, ToFog };

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

bool growStack(FloodStack& stack) {
    int32_t bound = stack.upperBound * 2;
    FloodCell* cells = (FloodCell*)std::realloc(stack.cells, ((size_t)bound + 1) * sizeof(FloodCell));
    if (!cells) return false;
    stack.cells = cells;
    stack.upperBound = bound;
    return true;
}

// One pass of the flood. Both passes pop the most recently pushed cell and push the six neighbours in
// the order +x, −x, +y, −y, +z, −z, so pass two follows pass one's neighbour rule through the marked
// cells and visits each of them once. The distance is taken from the start's cell in whole cells, exact.
// Cells outside the grid are dropped, so even a true world without its solid ring keeps the flood inside the
// arrays.
void flood(World& world, const Cell& start, int64_t radiusSquared, FloodPass pass) {
    if (!gridFitsWorld(world, world.worldGrid) || !gridFitsWorld(world, world.knownGrid) ||
        !gridFitsWorld(world, world.visitGrid) || !cellInGrid(world, start))
        return;
    const FloodCell origin = {start.x, start.y, start.z};
    const uint8_t* worldCells = world.worldGrid.cells;
    uint8_t* knownCells = world.knownGrid.cells;
    uint8_t* visitCells = world.visitGrid.cells;

    FloodStack stack = {(FloodCell*)std::malloc(20001 * sizeof(FloodCell)), 20000, 0};
    if (!stack.cells) return;
    stack.cells[stack.count++] = origin;

    const uint8_t wanted = pass == FloodPass::Reveal ? 0 : 1;
    while (stack.count > 0) {
        FloodCell p = stack.cells[--stack.count];
        if ((uint32_t)p.x > (uint32_t)world.sizeX + 1 || (uint32_t)p.y > (uint32_t)world.height + 1 ||
            (uint32_t)p.z > (uint32_t)world.sizeZ + 1)
            continue;
        ptrdiff_t cell = cellOffset(world.worldGrid, p.x, p.y, p.z);
        if (visitCells[cell] != wanted) continue;
        int64_t dx = p.x - origin.x, dy = p.y - origin.y, dz = p.z - origin.z;
        if (dx * dx + dy * dy + dz * dz > radiusSquared) continue;

        uint8_t code = worldCells[cell];
        const uint8_t unseen = unseenCode(world, p.x, p.y, p.z); // the known grid's stored form
        const uint8_t stored = pass == FloodPass::Reveal ? code ^ unseen
                               : code == Air             ? Fog ^ unseen
                                                         : knownCells[cell];
        const uint64_t weight = cellWeight(cell);
        world.knownSum += (uint64_t)((int64_t)stored - knownCells[cell]) * weight;
        knownCells[cell] = stored;
        world.viewerSum += pass == FloodPass::Reveal ? weight : 0 - weight; // the mark goes 0 -> 1 -> 0
        visitCells[cell] = pass == FloodPass::Reveal ? 1 : 0;
        if (isSolid(code)) continue;

        if (stack.count + 6 > stack.upperBound && !growStack(stack)) break;
        FloodCell* top = stack.cells + stack.count;
        top[0] = {p.x + 1, p.y, p.z};
        top[1] = {p.x - 1, p.y, p.z};
        top[2] = {p.x, p.y + 1, p.z};
        top[3] = {p.x, p.y - 1, p.z};
        top[4] = {p.x, p.y, p.z + 1};
        top[5] = {p.x, p.y, p.z - 1};
        stack.count += 6;
    }
    std::free(stack.cells);
}

} // namespace

void floodReveal(World& world, const Cell& start, int64_t radiusSquared) {
    flood(world, start, radiusSquared, FloodPass::Reveal);
}

void floodToFog(World& world, const Cell& start, int64_t radiusSquared) {
    flood(world, start, radiusSquared, FloodPass::ToFog);
}
