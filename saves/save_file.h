// saves/save_file.h — a saved game as a record, and the file format that holds it.
//
// A save keeps only what starting again cannot give back: the whole simulation (the known world and the
// viewer counts, every field of every unit with its id and side, the tick and its game time, the
// commands queued for later ticks) and the player's view (camera, view box, selection), with the game
// time. The true world is not stored; the save names the generator's sizes and parameters and a
// checksum of the world they made, and a save of another world is refused.
//
// File layout, every number little-endian:
//   header (saveHeaderBytes): magic, format version, header size, date (seconds since 1970), game time,
//     world sizes, terrain parameters, world checksum, then per section its stored size, its size once
//     decoded and the CRC-32 of its stored bytes, and last the CRC-32 of the header before it;
//   section 0, the state, stored plain: the camera and the view box (7 vectors of 3 floats), the tick
//     and its game time, the units (a count, then per unit its cells as 3 ints, its numbers, its patrol
//     and its waypoints 0..pathLast) and the queued commands (a count, then per command its tick, side,
//     kind, target and unit ids);
//   and from version 3 on the true world's changes (a count, then per change its cell and its old and
//   new codes as ints), the stocks (earth, stone, wood per side), the marks (a count, then per mark its
//   cell, side, placed code and worker) and the units' work (a count, 0 or one more than the units, then
//   per entry its working flag, mark cell, mark flag, busy flag and end of work) and per side its camp
//   (present flag, corner, rally point, queue, end of training);
//   sections 1 and 2, the known grid and the visit grid, each one zstd frame.
// The changes are applied to the generated world on load, each checked against the cell it changes.
// The date and the game time can be read from the header alone, for a list of saves.
// Version 2 (still read) ended its state with the commands: a world as generated, no work.
// Version 1 (still read, never written) had the same header and grids; its state held the view, five
// graphics settings (read past: the settings file keeps them), and units with cells as floats and no
// side or patrol, and no tick or commands. Its units are the player's, none patrols, and its ticks go on
// from tick 0 at the last whole tick of game time at or before the save.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "geometry/vector3.h"
#include "render/camera.h"
#include "sim/commands.h"
#include "sim/grid.h"
#include "sim/camp.h"
#include "sim/unit.h"
#include "sim/work.h"
#include "sim/world_change.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

constexpr uint32_t saveFormatVersion = 3; // the version written; 1, 2 and 3 are read
constexpr uint32_t maxSavedChanges = 262144; // changes of the true world in one save: 5 MB of the state
constexpr size_t saveHeaderBytes = 132;
constexpr uint64_t maxSaveGridBytes = 64ull << 20;  // per grid; the game's world is 44,212,392 bytes
constexpr uint64_t maxSaveStateBytes = 16ull << 20; // the plain section: 1024 units with full paths fit
constexpr uint32_t maxSavedCommands = 4096;         // queued at once; the game queues a few per tick

// What made the true world: a save fits a world only when all seven agree.
struct WorldIdentity {
    int32_t sizeX, sizeZ, height;         // cells per axis, as worldSizeX, worldSizeZ, worldHeight
    int32_t terrainLow, waterLevel, high; // the three arguments of generateTerrain
    uint32_t checksum;                    // worldChecksum of the true world they made
};

// The settings file's; version-1 saves held them too, unused.
struct GraphicsSettings {
    int32_t swapControl;   // 0 or 1
    int32_t smoothTerrain; // truth value
    int32_t hideFog;       // truth value
    int32_t fullScreen;    // truth value
    int32_t invertColours; // truth value
};

// Everything a save holds besides the two grids.
struct SavedState {
    WorldIdentity world;
    int64_t savedAtSeconds = 0; // wall-clock date of the save, seconds since 1970 (UTC)
    int32_t gameTimeMs = 0;     // the clock's nowMs, negative once it has wrapped (after 2^31 ms)
    Camera camera;          // view-box coordinates, as the game keeps it
    Vector3 viewMin;        // the view box's min corner, world cells, whole numbers within 1..n
    Vector3 viewOrigin;     // the requested, fractional min corner that keys and drags move
    int32_t tick = 0;       // Simulation::tick: ticks run in the match
    int32_t tickTimeMs = 0; // Simulation::timeMs: game time of the last tick, at or before gameTimeMs
    std::vector<Unit> units;       // roster slots 1..last in order (unit id = index + 1), at most 1024
    std::vector<int32_t> selected; // per unit of `units`, the player's selection flag, written with the unit;
                                   // missing entries are written as 0
    std::vector<SimCommand> commands; // queued for ticks after `tick`, in the order given
    std::vector<CellChange> changes;  // Simulation::worldChanges: the true world's changes since generation
    WorkState work;                   // Simulation::work: the marks, the units' work, the stocks
    Camp camps[sideCount] = {};       // Simulation::camps
};

// A grid a loaded save owns until the game takes its pages over (swaps it into the world): fresh zero
// pages in which only the cells the save holds as non-zero were written, so a loaded grid costs memory
// for what was seen, as a new game's does. Moves hand the pages on; it is never copied.
struct SavedGrid {
    BlockGrid grid{}; // laid out as the world's grids of the save's sizes; absent until decoded

    SavedGrid() = default;
    SavedGrid(SavedGrid&& other) noexcept : grid(other.grid) { other.grid = BlockGrid{}; }
    SavedGrid& operator=(SavedGrid&& other) noexcept {
        std::swap(grid, other.grid);
        return *this;
    }
    SavedGrid(const SavedGrid&) = delete;
    SavedGrid& operator=(const SavedGrid&) = delete;
    ~SavedGrid() { freeGrid(grid); }
};

// A loaded save: the state and both grids, stored as World stores its knownGrid and visitGrid.
struct SavedGame {
    SavedState state;
    SavedGrid known;        // the known world as knownGrid stores it: each code XOR its unseen code
    SavedGrid visits;       // the viewer counts
    uint64_t knownSum = 0;  // World::knownSum of `known`, counted as it was decoded
    uint64_t viewerSum = 0; // World::viewerSum of `visits`
    std::vector<uint8_t> fileBytes; // the file as readSaveFile read it (a replay starts from them); else empty
};

// The header alone, as a list of saves shows it.
struct SaveSummary {
    int64_t savedAtSeconds;
    int32_t gameTimeMs;
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// CRC-32 of the grid's cells; 0 for an absent grid. About 6 ms for the game's world: compute it once,
// after generation.
uint32_t worldChecksum(const BlockGrid& grid);

// Bytes of one grid of the world's sizes; 0 when a size lies outside 1..maxWorldSize or the grid would
// exceed maxSaveGridBytes.
uint64_t saveGridBytes(const WorldIdentity& world);

// The file's bytes for the state and two grids of saveGridBytes(state.world) bytes each, read in place
// (no copy of the grids is made). False with a one-line message when the record cannot be stored: a unit
// whose path does not fit its waypoints, a world too large, or memory that cannot be had.
bool encodeSave(const SavedState& state, const uint8_t* knownCells, const uint8_t* visitCells,
                std::vector<uint8_t>& bytes, std::string& message);

// encodeSave of the world's own grids: the known grid is read in its stored form (see knownAt) and
// decoded as it is compressed, a few planes at a time, so the file holds the codes and no copy of the
// whole grid is made. A world whose sizes are not the state's is refused like one too large.
bool encodeWorldSave(const SavedState& state, const World& world, std::vector<uint8_t>& bytes,
                     std::string& message);

// Checks every byte before it hands back anything: magic, version, header checksum, sizes (bounded
// before any allocation), each section's checksum, the decoded sizes, every field of the state (finite
// numbers, cells inside the world, paths within their waypoints, sides and truth values in range, the
// camera and view box as checkSavedView has them) and the known world's block codes; version 1 and 2
// files alike. What needs the true world (where units
// stand, the viewer counts) is checkSavedState's, which the game runs on the decoded save.
// The grids are decompressed a few planes at a time straight into fresh grids, writing only the cells
// that are not zero as stored (for the known world: that differ from unseen), so no whole-grid buffer
// is made and untouched pages stay unbacked.
// With `expected` given, a save of another world is refused too. On failure `game` is left untouched and
// `message` says in one line what is wrong.
bool decodeSave(const uint8_t* bytes, size_t size, const WorldIdentity* expected, SavedGame& game,
                std::string& message);

// Reads the date and game time from a header, checking magic, version and the header's checksum only.
bool decodeSaveSummary(const uint8_t* bytes, size_t size, SaveSummary& summary, std::string& message);

// The whole file's size that a header announces, so a reader can bound what it reads before reading it.
bool decodeSaveLength(const uint8_t* bytes, size_t size, uint64_t& fileBytes, std::string& message);
