// tests/saves/save_fixture.h — a small saved game whose grids do not compress away, for the save tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "saves/save_file.h"
#include "sim/grid.h"

// What the writer takes: the state, the known world's codes and the viewer counts laid out as the
// world's grids (the known world decoded, unlike a World's or a SavedGame's stored form).
struct SaveRecord {
    SavedState state;
    std::vector<uint8_t> knownCells;
    std::vector<uint8_t> visitCells;
};

// A 66 x 65 x 24 world, a little larger than the view box: grids of 68 * 67 * 26 = 118,456 bytes.
// `seed` varies the grids' content, and `noisy` makes the known grid nearly incompressible so the file
// spans several 4 KiB pages. The camera is the game's start pose turned a little, and the view box is
// lowered below the world as far as a few Page Down take it. Unit 1 (of side 1) patrols, unit 2 stands,
// two commands wait for their ticks, two cells of the true world have changed and unit 1 works a mark.
inline SaveRecord smallSavedGame(uint32_t seed = 1, bool noisy = true) {
    SaveRecord g;
    SavedState& s = g.state;
    s.world = {66, 65, 24, 14, 17, 25, 0xC0FFEEu};
    s.savedAtSeconds = 1766590000;
    s.gameTimeMs = 123456;
    initCamera(s.camera);
    setCameraStartPose(s.camera);
    cameraTurn(s.camera, Vector3(0, 1, 0), 0.7f);
    s.viewMin = Vector3(2, 1, 1);
    s.viewOrigin = Vector3(2.25f, -3.5f, 1.75f);
    s.tick = 2469;
    s.tickTimeMs = 123450;
    Unit a{};
    a.position = Cell(5, 4, 6);
    a.previousPosition = Cell(4, 4, 6);
    a.boxSize = Cell(1, 2, 1);
    a.pathLast = 3;
    a.waypointIndex = 1;
    a.waypoints[0] = Cell(4, 4, 6);
    a.waypoints[1] = Cell(5, 4, 6);
    a.waypoints[2] = Cell(6, 5, 6);
    a.waypoints[3] = Cell(7, 5, 7);
    a.stepStartMs = 123000;
    a.stepEndMs = 123600;
    a.health = 90;
    a.maxHealth = 100;
    Unit b{};
    b.position = Cell(20, 8, 9); // as the game starts it: never stepped, so previousPosition is zero
    b.boxSize = Cell(1, 2, 1);
    b.health = 80;
    b.maxHealth = 100;
    a.side = 1;
    a.patrolling = -1; // between where it was sent from and where its path ends
    a.patrolEnds[0] = Cell(4, 4, 6);
    a.patrolEnds[1] = Cell(7, 5, 7);
    b.patrolEnds[1] = Cell(9, 3, 2); // from a patrol it has ended: kept, and read by the state hash
    s.units = {a, b};
    s.selected = {-1, 0};
    s.commands = {{2470, 0, CommandKind::Patrol, {2}, Cell(30, 6, 31)},
                  {2471, 1, CommandKind::Stop, {1}, Cell{}}};
    // Two changes of the true world, a stock, a mark of each side and unit 1 at work on its side's mark.
    s.changes = {{Cell(3, 2, 3), Earth, Air}, {Cell(10, 5, 10), Air, Stone}};
    s.work.stock[0] = {3, 1, 0};
    s.work.stock[1] = {0, 0, 7};
    s.work.marks = {{Cell(8, 3, 8), 0, 0, 0}, {Cell(6, 5, 5), 1, Stone, 1}};
    s.work.units = {UnitWork{}, UnitWork{-1, Cell(6, 5, 5), -1, -1, 124000}, UnitWork{}};
    s.camps[0] = {-1, Cell(12, 4, 12), Cell(10, 4, 12), 2, 125000};
    size_t bytes = (size_t)saveGridBytes(s.world);
    g.knownCells.resize(bytes);
    g.visitCells.resize(bytes);
    uint32_t state = seed * 2654435761u + 12345;
    for (size_t i = 0; i < bytes; i++) {
        state = state * 1664525u + 1013904223u;
        g.knownCells[i] = noisy ? (uint8_t)((state >> 24) % 11) : (uint8_t)(i % 97 == 0 ? Fog : Border);
        g.visitCells[i] = (uint8_t)(i % 13 == 0 ? (state >> 16) & 3 : 0);
    }
    return g;
}

// The version-1 save kept as test data: the small world of tests/app/save_game_test.cpp (80 x 72 x 30,
// the start terrain's parameters) at game time 2123, unit 1 walking and selected, unit 2 standing, and
// two graphics settings on, as the game wrote it before version 2.
inline std::vector<uint8_t> versionOneSave() {
    std::ifstream in(std::string(SOURCE_DIR) + "/tests/saves/version1_small.save", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<uint8_t> encoded(const SaveRecord& g) {
    std::vector<uint8_t> bytes;
    std::string message;
    encodeSave(g.state, g.knownCells.data(), g.visitCells.data(), bytes, message);
    return bytes;
}

// The known world's codes of a loaded save, laid out as its grid; empty when it holds no grid.
inline std::vector<uint8_t> savedKnownCodes(const SavedGame& g) {
    World view{}; // the sizes and the save's grid, owning nothing
    view.sizeX = g.state.world.sizeX, view.sizeZ = g.state.world.sizeZ, view.height = g.state.world.height;
    view.knownGrid = g.known.grid;
    if (!gridFitsWorld(view, view.knownGrid)) return {};
    std::vector<uint8_t> codes(view.knownGrid.byteCount);
    readKnownColumns(view, 0, view.sizeX + 1, 0, view.sizeZ + 1, codes.data());
    return codes;
}

inline std::vector<uint8_t> savedVisitCounts(const SavedGame& g) {
    const BlockGrid& v = g.visits.grid;
    return v.cells ? std::vector<uint8_t>(v.cells, v.cells + v.byteCount) : std::vector<uint8_t>();
}

// A loaded save as the writer takes it again.
inline SaveRecord recordOf(const SavedGame& g) { return SaveRecord{g.state, savedKnownCodes(g), savedVisitCounts(g)}; }
