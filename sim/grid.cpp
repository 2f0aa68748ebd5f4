// sim/grid.cpp — grid storage and the block tables.
#include "sim/grid.h"

#include <cstdint>
#include <cstring>

#include <sys/mman.h>

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

namespace {

constexpr uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return r | (g << 8) | (b << 16) | (a << 24);
}

} // namespace

// Codes 11..255 are produced by nothing: not solid, colour 0.
const int32_t blockSolid[256] = {0, -1, -1, 0, 0, -1, 0, -1, 0, -1, -1};

const uint32_t blockColour[256] = {
    rgba(0, 0, 0, 0),         // Air
    rgba(84, 59, 26, 255),    // Earth
    rgba(39, 131, 33, 255),   // Grass
    rgba(9, 84, 237, 255),    // Water
    rgba(9, 84, 237, 255),    // 4: unused, coloured like water
    rgba(58, 48, 16, 255),    // Trunk
    rgba(29, 85, 34, 255),    // Leaves
    rgba(0, 0, 0, 255),       // Border
    rgba(0, 0, 0, 4),         // Fog
    rgba(105, 105, 105, 255), // Stone
    rgba(0, 255, 255, 255),   // 10: unused, solid
};

// ---------------------------------------------------------------------------------------------------
// Grid storage
// ---------------------------------------------------------------------------------------------------

namespace {

constexpr size_t hugePageBytes = (size_t)2 << 20; // the transparent huge page size of x86-64
constexpr size_t smallPageBytes = 4096;

// Bytes of a grid for the sizes, or 0 when a size is negative or the product does not fit size_t.
size_t gridBytes(const World& world, ptrdiff_t& strideX, ptrdiff_t& strideZ) {
    if (world.sizeX < 0 || world.sizeZ < 0 || world.height < 0) return 0;
    size_t z = (size_t)world.height + 2, x, total;
    if (__builtin_mul_overflow(z, (size_t)world.sizeZ + 2, &x) ||
        __builtin_mul_overflow(x, (size_t)world.sizeX + 2, &total) || total > (size_t)PTRDIFF_MAX)
        return 0;
    strideZ = (ptrdiff_t)z;
    strideX = (ptrdiff_t)x;
    return total;
}

// Fresh zero pages for `bytes`. With `huge`, the block starts on a huge page boundary and its whole
// 2 MiB pieces are asked for as huge pages: the kernel then backs them with 2 MiB pages (one fault
// instead of 512), or with small pages where it offers none; the tail after the last whole piece stays
// in small pages, so that no more than the block is backed. Without `huge`, huge pages are declined even
// where the kernel would give them unasked. Null when the memory cannot be had. `mapped` receives the
// length to unmap.
uint8_t* mapZeroPages(size_t bytes, size_t& mapped, bool huge) {
    mapped = 0;
    huge = huge && bytes >= hugePageBytes;
    size_t length, padded;
    if (__builtin_add_overflow(bytes, smallPageBytes - 1, &length)) return nullptr;
    length &= ~(smallPageBytes - 1);
    padded = length;
    if (huge && __builtin_add_overflow(length, hugePageBytes, &padded)) return nullptr;
    void* block = mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return nullptr;
    uint8_t* start = (uint8_t*)block;
    if (huge) { // trim the padding so that the kept part starts on a boundary
        uint8_t* aligned =
            (uint8_t*)(((uintptr_t)start + hugePageBytes - 1) & ~(uintptr_t)(hugePageBytes - 1));
        if (aligned > start) munmap(start, (size_t)(aligned - start));
        size_t tail = padded - (size_t)(aligned - start) - length;
        if (tail) munmap(aligned + length, tail);
        start = aligned;
#ifdef MADV_HUGEPAGE
        madvise(start, bytes & ~(hugePageBytes - 1), MADV_HUGEPAGE); // a refusal only means small pages
#endif
    } else {
#ifdef MADV_NOHUGEPAGE
        madvise(start, length, MADV_NOHUGEPAGE);
#endif
    }
    mapped = length;
    return start;
}

} // namespace

void createGrid(BlockGrid& grid, const World& world, GridPages pages) {
    freeGrid(grid);
    ptrdiff_t strideX = 0, strideZ = 0;
    const size_t bytes = gridBytes(world, strideX, strideZ);
    if (bytes == 0) return;
    size_t mapped = 0;
    uint8_t* cells = mapZeroPages(bytes, mapped, pages == GridPages::Huge);
    if (!cells) return;
    grid = {cells, strideX, strideZ, bytes, mapped};
}

void freeGrid(BlockGrid& grid) {
    if (grid.cells) munmap(grid.cells, grid.mappedBytes);
    grid = BlockGrid{};
}

void freeWorld(World& world) {
    freeGrid(world.worldGrid);
    freeGrid(world.knownGrid);
    freeGrid(world.visitGrid);
}

bool gridFitsWorld(const World& world, const BlockGrid& grid) {
    if (!grid.cells || world.sizeX < 0 || world.sizeZ < 0 || world.height < 0) return false;
    return grid.strideZ == (ptrdiff_t)world.height + 2 &&
           grid.strideX == ((ptrdiff_t)world.sizeZ + 2) * grid.strideZ &&
           grid.byteCount == ((size_t)world.sizeX + 2) * (size_t)grid.strideX;
}

// ---------------------------------------------------------------------------------------------------
// The known world's storage
// ---------------------------------------------------------------------------------------------------

void readKnownColumns(const World& world, int x0, int x1, int z0, int z1, uint8_t* codes) {
    const BlockGrid& known = world.knownGrid;
    const int height = world.height;
    const size_t column = (size_t)height + 2, run = (size_t)(z1 - z0 + 1) * column;
    for (int x = x0; x <= x1; ++x, codes += run) {
        // Columns z0..z1 of a plane lie side by side: one pass over the run, then the few ring cells
        // put back as stored (the ring's unseen code is Air, zero).
        const uint8_t* from = known.cells + cellOffset(known, x, 0, z0);
        if (x < 1 || x > world.sizeX) {
            std::memcpy(codes, from, run);
            continue;
        }
        for (size_t i = 0; i < run; ++i) codes[i] = from[i] ^ Border;
        for (int z = z0; z <= z1; ++z) {
            uint8_t* to = codes + (size_t)(z - z0) * column;
            const uint8_t* stored = from + (size_t)(z - z0) * column;
            if (z < 1 || z > world.sizeZ) {
                std::memcpy(to, stored, column);
            } else {
                to[0] = stored[0];
                to[height + 1] = stored[height + 1];
            }
        }
    }
}

void writeKnownCodes(World& world, const uint8_t* codes) {
    BlockGrid& known = world.knownGrid;
    const int height = world.height;
    for (int x = 0; x <= world.sizeX + 1; ++x)
        for (int z = 0; z <= world.sizeZ + 1; ++z) {
            uint8_t* column = known.cells + cellOffset(known, x, 0, z);
            const uint8_t* from = codes + cellOffset(known, x, 0, z);
            const uint8_t inside = unseenCode(world, x, 1, z); // cells 0 and height + 1 are ring
            for (int y = 0; y <= height + 1; ++y) {
                const uint8_t stored = from[y] ^ (y == 0 || y == height + 1 ? (uint8_t)Air : inside);
                if (column[y] != stored) column[y] = stored;
            }
        }
}

bool cellInGrid(const World& world, const Cell& c) {
    return c.x >= 0 && (int64_t)c.x <= (int64_t)world.sizeX + 1 && c.y >= 0 &&
           (int64_t)c.y <= (int64_t)world.height + 1 && c.z >= 0 && (int64_t)c.z <= (int64_t)world.sizeZ + 1;
}

static uint64_t weightedSum(const World& world, const BlockGrid& grid) {
    if (!gridFitsWorld(world, grid)) return 0;
    uint64_t sum = 0;
    for (size_t i = 0; i < grid.byteCount; ++i)
        if (grid.cells[i]) sum += grid.cells[i] * cellWeight((ptrdiff_t)i);
    return sum;
}

void recountWorldSums(World& world) {
    world.knownSum = weightedSum(world, world.knownGrid);
    world.viewerSum = weightedSum(world, world.visitGrid);
}
