// world/face_records.h — the front half of a world-mesh build: the visible faces of the view box's
// cells, as records in scan order (x outermost, z innermost), with their water depth.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sim/grid.h"
#include "world/world_mesh.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

// A box of grid cells, both corners included.
struct CellBox {
    int minX, minY, minZ;
    int maxX, maxY, maxZ;
};

// One part of a build's front half: the box's slabs x0 .. x1 - 1 (counted from its min x), scanned,
// measured and marked on the lattice by one thread. The parts' records, joined in part order, are the
// records of the whole box in scan order.
struct ScanPart {
    int x0, x1;
    FaceRecord* records; // kept from build to build by rebuildWorldMesh, grown as the scan needs
    size_t room;         // records that fit in `records`
    int32_t count;
    int64_t faceTotal;
    int64_t fogFaces, opaqueFaces; // faces of Fog records, and of those neither Water nor Fog
    int16_t deepest;               // largest water depth among the records
    uint8_t* sidePlane;            // lattice plane x0 + 1 as this part's first slab marks it; null for part 0
    bool outOfMemory;              // the records could not grow: the scan stopped, `records` kept as it was
    AllocationFaults* faults;      // handed to the records' growth; null in the game
};

const int32_t firstRecordSlots = 20000; // the record store's first size

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The functions below read the known grid `known`, for which the box has been clamped to 1..n per axis.

// The face masks of every cell of the box's slabs x0 .. x1 - 1 (counted from its min x), laid out like
// the grid: masks[((x - minX) * nz + (z - minZ)) * ny + (y - minY)]. The box's sides show faces, except
// its bottom layer, where only the cell below decides.
void maskBox(const BlockGrid& known, const CellBox& box, int x0, int x1, uint8_t* masks,
             AllocationFaults* faults);

// Keeps a record for every cell of the part's slabs with a visible face, in scan order: x outermost,
// z innermost. When the records cannot grow, stops with outOfMemory set and the block kept.
void scanSlabs(const BlockGrid& known, const CellBox& box, const uint8_t* masks, ScanPart& part);

// Sets each record's water depth: the Water cells directly above it. Fog records that hideFog drops
// keep depth 0: they are neither drawn nor marked.
void measureWaterDepth(const BlockGrid& known, const CellBox& box, ScanPart& part, bool hideFog);

// The record store's size once `count` records are kept in it: 20,000 slots at first, and whenever all
// are in use the last usable index doubles (19,999 -> 39,998 -> ...).
int64_t recordSlots(int64_t count);

// Moves every record of code c within 0..j to the back of that range by swapping from both ends; i
// may run on to `last`. The swaps do not keep relative order, and the order they leave is the drawing
// order. Returns the index of the last record that is not c (-1 if none).
int32_t partitionToBack(FaceRecord* records, int32_t last, int32_t j, uint8_t c);
