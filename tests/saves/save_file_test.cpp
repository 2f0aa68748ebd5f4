// tests/saves/save_file_test.cpp — the save format: exact round trips and a refusal, with its message,
// for every way a file can be wrong.
#include "saves/save_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "tests/saves/save_fixture.h"
#include "tests/support/resident_pages.h"

namespace {

void expectSameGame(const SaveRecord& a, const SavedGame& b) {
    const SavedState &s = a.state, &t = b.state;
    EXPECT_EQ(std::memcmp(&s.world, &t.world, sizeof s.world), 0);
    EXPECT_EQ(s.savedAtSeconds, t.savedAtSeconds);
    EXPECT_EQ(s.gameTimeMs, t.gameTimeMs);
    EXPECT_EQ(std::memcmp(&s.camera, &t.camera, sizeof s.camera), 0);
    EXPECT_EQ(std::memcmp(&s.viewMin, &t.viewMin, sizeof s.viewMin), 0);
    EXPECT_EQ(std::memcmp(&s.viewOrigin, &t.viewOrigin, sizeof s.viewOrigin), 0);
    EXPECT_EQ(s.tick, t.tick);
    EXPECT_EQ(s.tickTimeMs, t.tickTimeMs);
    ASSERT_EQ(s.units.size(), t.units.size());
    for (size_t i = 0; i < s.units.size(); i++)
        EXPECT_EQ(std::memcmp(&s.units[i], &t.units[i], sizeof(Unit)), 0) << "unit " << i;
    auto flag = [](const SavedState& x, size_t i) { return i < x.selected.size() ? x.selected[i] : 0; };
    for (size_t i = 0; i < s.units.size() && i < t.units.size(); i++)
        EXPECT_EQ(flag(s, i), flag(t, i)) << "selection of unit " << i + 1;
    ASSERT_EQ(s.commands.size(), t.commands.size());
    for (size_t i = 0; i < s.commands.size(); i++) {
        const SimCommand &c = s.commands[i], &d = t.commands[i];
        EXPECT_TRUE(c.tick == d.tick && c.side == d.side && c.kind == d.kind && c.units == d.units &&
                    c.target == d.target)
            << "command " << i;
    }
    ASSERT_EQ(s.changes.size(), t.changes.size());
    for (size_t i = 0; i < s.changes.size(); i++)
        EXPECT_TRUE(s.changes[i].cell == t.changes[i].cell && s.changes[i].oldCode == t.changes[i].oldCode &&
                    s.changes[i].newCode == t.changes[i].newCode)
            << "change " << i;
    EXPECT_EQ(std::memcmp(s.work.stock, t.work.stock, sizeof s.work.stock), 0);
    EXPECT_EQ(std::memcmp(s.camps, t.camps, sizeof s.camps), 0);
    ASSERT_EQ(s.work.marks.size(), t.work.marks.size());
    for (size_t i = 0; i < s.work.marks.size(); i++)
        EXPECT_EQ(std::memcmp(&s.work.marks[i], &t.work.marks[i], sizeof(WorkMark)), 0) << "mark " << i;
    ASSERT_EQ(s.work.units.size(), t.work.units.size());
    for (size_t i = 0; i < s.work.units.size(); i++)
        EXPECT_EQ(std::memcmp(&s.work.units[i], &t.work.units[i], sizeof(UnitWork)), 0) << "work of " << i;
    EXPECT_TRUE(a.knownCells == savedKnownCodes(b));
    EXPECT_TRUE(a.visitCells == savedVisitCounts(b));
}

// Rewrites the header's own checksum, so a test can forge a header that passes it.
void resealHeader(std::vector<uint8_t>& bytes) {
    // The checksum covers the header up to its own last four bytes, where it is stored low byte
    // first: 0x11223344 becomes 44 33 22 11. Call this after the last change to the header, or the
    // checksum refusal hides the one being tested.
    uint32_t crc = (uint32_t)crc32_z(0, bytes.data(), saveHeaderBytes - 4);
    for (int i = 0; i < 4; i++) bytes[saveHeaderBytes - 4 + i] = (uint8_t)(crc >> (8 * i));
}

// Overwrites one 32-bit word, low byte first. In an 8-byte field it replaces the low half alone.
void putU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) bytes[at + i] = (uint8_t)(v >> (8 * i));
}

// The state section's checksum and then the header's written again after a change to the state.
void resealState(std::vector<uint8_t>& bytes) {
    uint64_t decoded = 0;
    for (int i = 0; i < 8; i++) decoded |= (uint64_t)bytes[64 + i] << (8 * i); // section 0's decoded size
    putU32(bytes, 72, (uint32_t)crc32_z(0, bytes.data() + saveHeaderBytes, (size_t)decoded));
    resealHeader(bytes);
}

// The file as version 2 wrote it: the state without its changes and work (which must be empty), the
// sizes and checksums made to match.
std::vector<uint8_t> asVersionTwo(std::vector<uint8_t> bytes) {
    constexpr size_t workBytes = 4 + sideCount * 12 + 4 + 4 + sideCount * 36; // counts, stocks, camps
    uint64_t stateBytes = 0;
    for (int i = 0; i < 8; i++) stateBytes |= (uint64_t)bytes[64 + i] << (8 * i);
    bytes.erase(bytes.begin() + (ptrdiff_t)(saveHeaderBytes + stateBytes - workBytes),
                bytes.begin() + (ptrdiff_t)(saveHeaderBytes + stateBytes));
    for (size_t at : {56, 64})
        for (int i = 0; i < 8; i++) bytes[at + i] = (uint8_t)((stateBytes - workBytes) >> (8 * i));
    for (int i = 0; i < 4; i++) bytes[8 + i] = (uint8_t)(2 >> (8 * i));
    resealState(bytes);
    return bytes;
}

// A decode that must fail: the message must name the fault and the record must stay as it was.
void expectRefused(const std::vector<uint8_t>& bytes, const char* expectedText, const WorldIdentity* expected,
                   const std::string& what) {
    SavedGame untouched;
    untouched.state.gameTimeMs = -77;
    std::string message;
    EXPECT_FALSE(decodeSave(bytes.data(), bytes.size(), expected, untouched, message)) << what;
    EXPECT_NE(message.find(expectedText), std::string::npos) << what << ": " << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << what;
    EXPECT_EQ(untouched.state.gameTimeMs, -77) << what;
    EXPECT_EQ(untouched.known.grid.cells, nullptr) << what;
    EXPECT_EQ(untouched.visits.grid.cells, nullptr) << what;
}

TEST(SaveFile, RoundTripsEveryFieldAndEveryByte) {
    for (int rosterKind = 0; rosterKind < 4; rosterKind++) {
        SaveRecord game = smallSavedGame(3, rosterKind % 2 == 0);
        if (rosterKind == 2) game.state.gameTimeMs = INT32_MIN + 5; // a clock that wrapped after 2^31 ms
        // Walking and idle units; idle units alone (the smallest records); no units at all.
        Unit walker = game.state.units[0], idle = game.state.units[1];
        if (rosterKind == 2) game.state.units = {idle, idle, idle};
        if (rosterKind == 3) game.state.units.clear();
        if (rosterKind == 1) {
            walker.pathLast = unitWaypointSlots - 1; // the longest path a unit keeps
            for (int32_t i = 0; i < unitWaypointSlots; i++)
                walker.waypoints[i] = Cell(1 + i % 60, 3, 1 + i / 60);
            game.state.units = {idle, walker};
        }
        if (rosterKind != 0) { // the fixture's worker is unit 1 of side 1: none now works
            game.state.work.units.clear();
            game.state.work.marks[1].worker = 0;
        }
        std::vector<uint8_t> bytes = encoded(game);
        ASSERT_GT(bytes.size(), saveHeaderBytes);
        SavedGame back;
        std::string message;
        ASSERT_TRUE(decodeSave(bytes.data(), bytes.size(), &game.state.world, back, message)) << message;
        expectSameGame(game, back);
        EXPECT_TRUE(encoded(recordOf(back)) == bytes) << "a loaded save writes back to the same bytes";

        SaveSummary summary{};
        ASSERT_TRUE(decodeSaveSummary(bytes.data(), saveHeaderBytes, summary, message)) << message;
        EXPECT_EQ(summary.savedAtSeconds, game.state.savedAtSeconds);
        EXPECT_EQ(summary.gameTimeMs, game.state.gameTimeMs);
    }
}

// A 300 x 300 x 40 world (about 3.8 MB a grid) seen in a few places: a patch in the middle, a cell in
// each far corner, ring cells that differ from their unseen Air (one of them at the end of a plane, past
// its last whole eight bytes), with viewer counts on the patch.
SaveRecord sparseRecord() {
    SaveRecord g = smallSavedGame(1, false);
    WorldIdentity& id = g.state.world;
    id.sizeX = id.sizeZ = 300;
    id.height = 40;
    World sizes{};
    sizes.sizeX = sizes.sizeZ = 300;
    sizes.height = 40;
    const size_t bytes = (size_t)saveGridBytes(id), column = 42, plane = 302 * column;
    g.knownCells.resize(bytes);
    g.visitCells.assign(bytes, 0);
    for (int x = 0; x <= 301; x++)
        for (int z = 0; z <= 301; z++)
            for (int y = 0; y <= 41; y++) g.knownCells[x * plane + z * column + y] = unseenCode(sizes, x, y, z);
    for (int x = 148; x <= 152; x++)
        for (int z = 148; z <= 152; z++)
            for (int y = 18; y <= 22; y++) {
                g.knownCells[x * plane + z * column + y] = y < 20 ? Stone : Fog;
                g.visitCells[x * plane + z * column + y] = (uint8_t)(x - 147);
            }
    g.knownCells[1 * plane + 1 * column + 1] = Air;
    g.knownCells[300 * plane + 300 * column + 40] = Grass;
    g.knownCells[0 * plane + 7 * column + 9] = Border;      // on the ring plane x = 0
    g.knownCells[150 * plane + 301 * column + 41] = Border; // the last byte of plane 150
    g.visitCells[bytes - 1] = 3;
    return g;
}

// A loaded grid is written only where it holds something: every other page of it stays unbacked, as a
// new game's does, and its sums are those of the whole grid.
TEST(SaveFile, LoadsGridsIntoUntouchedPagesWhereTheSaveHoldsZero) {
    const SaveRecord record = sparseRecord();
    const std::vector<uint8_t> bytes = encoded(record);
    ASSERT_FALSE(bytes.empty());
    SavedGame back;
    std::string message;
    ASSERT_TRUE(decodeSave(bytes.data(), bytes.size(), &record.state.world, back, message)) << message;
    const size_t knownResident = residentPages(back.known.grid), visitResident = residentPages(back.visits.grid);
    const size_t knownWritten = nonZeroPages(back.known.grid), visitWritten = nonZeroPages(back.visits.grid);
    EXPECT_EQ(knownResident, knownWritten);
    EXPECT_EQ(visitResident, visitWritten);
    EXPECT_LE(knownWritten, 12u) << "of " << back.known.grid.mappedBytes / 4096 << " pages";
    EXPECT_LE(visitWritten, 8u);
    EXPECT_TRUE(savedKnownCodes(back) == record.knownCells);
    EXPECT_TRUE(savedVisitCounts(back) == record.visitCells);
    World view{}; // the save's sizes and grids, owning nothing
    view.sizeX = view.sizeZ = 300;
    view.height = 40;
    view.knownGrid = back.known.grid;
    view.visitGrid = back.visits.grid;
    recountWorldSums(view);
    EXPECT_EQ(back.knownSum, view.knownSum);
    EXPECT_EQ(back.viewerSum, view.viewerSum);
}

TEST(SaveFile, RefusesEveryCutFile) {
    std::vector<uint8_t> whole = encoded(smallSavedGame());
    ASSERT_GT(whole.size(), 3 * 4096u) << "the fixture must span several pages";
    std::vector<size_t> cuts = {0,
                                1,
                                7,
                                8,
                                12,
                                16,
                                40,
                                56,
                                100,
                                saveHeaderBytes - 1,
                                saveHeaderBytes,
                                saveHeaderBytes + 1,
                                whole.size() - 1};
    // Cuts at every multiple of 4096 bytes as well, as a write that stopped part way might leave.
    // The size assertion above makes sure that there are several.
    for (size_t at = 4096; at < whole.size(); at += 4096) cuts.push_back(at);
    for (size_t cut : cuts) {
        std::vector<uint8_t> part(whole.begin(), whole.begin() + cut);
        // The length alone decides the message: 0 bytes is empty, fewer than saveHeaderBytes ends
        // inside the header, and from a full header on the file is cut short against the sizes it
        // names.
        const char* text = cut == 0 ? "empty" : cut < saveHeaderBytes ? "inside its header" : "cut short";
        expectRefused(part, text, nullptr, "cut at " + std::to_string(cut));
    }
    std::vector<uint8_t> longer = whole;
    // The size has to match exactly, so a surplus byte is refused too, even though every section
    // before it is intact.
    longer.push_back(0);
    expectRefused(longer, "1 bytes too many", nullptr, "one byte more");
}

TEST(SaveFile, RefusesAFlippedByteInEachSection) {
    SaveRecord game = smallSavedGame();
    std::vector<uint8_t> whole = encoded(game);
    // Section sizes from the header: stored sizes at 56, 80 and 104.
    auto stored = [&](int i) {
        uint64_t v = 0;
        for (int b = 7; b >= 0; b--) v = v << 8 | whole[56 + 24 * i + b];
        return (size_t)v;
    };
    size_t state = saveHeaderBytes, known = state + stored(0), visit = known + stored(1);
    ASSERT_EQ(visit + stored(2), whole.size());
    struct Case {
        size_t at;
        const char* text;
    } cases[] = {
        {0, "not a save"},
        {20, "header is damaged (checksum)"}, // the date
        {60, "header is damaged (checksum)"}, // a section size
        {saveHeaderBytes - 1, "header is damaged (checksum)"},
        {state + 5, "state section is damaged"},
        {known + 3, "known world section is damaged"},
        {known + stored(1) / 2, "known world section is damaged"},
        {visit + stored(2) - 1, "visit counts section is damaged"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = whole;
        bytes[c.at] ^= 0x10;
        expectRefused(bytes, c.text, nullptr, "byte " + std::to_string(c.at));
    }
}

TEST(SaveFile, RefusesOtherVersionsAndOtherWorlds) {
    SaveRecord game = smallSavedGame();
    std::vector<uint8_t> whole = encoded(game);
    struct Version {
        uint32_t version;
        const char* text;
    } versions[] = {
        {4, "newer version of the game (format 4"}, {0xFFFFFFFFu, "newer version"}, {0, "damaged"}};
    for (const Version& v : versions) {
        std::vector<uint8_t> bytes = whole;
        putU32(bytes, 8, v.version);
        resealHeader(bytes);
        expectRefused(bytes, v.text, nullptr, "version " + std::to_string(v.version));
    }
    WorldIdentity other = game.state.world;
    other.checksum ^= 1;
    expectRefused(whole, "another world", &other, "another checksum");
    other = game.state.world;
    other.waterLevel = 18;
    expectRefused(whole, "another world", &other, "another water level");
}

TEST(SaveFile, RefusesForgedHeadersBeforeAllocating) {
    std::vector<uint8_t> whole = encoded(smallSavedGame());
    struct Forgery {
        size_t at;
        uint32_t value;
        const char* what;
    } forgeries[] = {
        {28, 65534, "a world of 65534 columns, which the grid sizes do not match"},
        {36, 40000, "a world whose grids would pass the bound"},
        {28, 0, "a world without columns"},
        {36, 0xFFFFFFFFu, "a negative height"},
        {64, 0x7FFFFFFFu, "a state section of 2 GiB"},
        {88, 1 << 30, "a known grid larger than the world's"},
        {104, 1 << 30, "a visit grid stored in more than its bound"},
        {76, 1, "a section's reserved word"},
    };
    for (const Forgery& f : forgeries) {
        std::vector<uint8_t> bytes = whole;
        putU32(bytes, f.at, f.value);
        resealHeader(bytes);
        expectRefused(bytes, "impossible sizes", nullptr, f.what);
    }
}

// Records an encoder writes without judging them, which a loader must still refuse.
TEST(SaveFile, RefusesStatesThatCannotBeTheGames) {
    struct Case {
        const char* what;
        void (*spoil)(SaveRecord&);
        const char* text;
    } cases[] = {
        {"a unit under the world", [](SaveRecord& g) { g.state.units[0].position.y = 0; }, "unit"},
        {"a waypoint outside", [](SaveRecord& g) { g.state.units[0].waypoints[2].z = 66; }, "unit"},
        {"a waypoint index past the path", [](SaveRecord& g) { g.state.units[0].waypointIndex = 4; }, "unit"},
        {"more health than full", [](SaveRecord& g) { g.state.units[1].health = 101; }, "unit"},
        {"no full health", [](SaveRecord& g) { g.state.units[1].maxHealth = 0; }, "unit"},
        {"a body that does not exist", [](SaveRecord& g) { g.state.units[0].meshIndex = 1; }, "unit"},
        {"a camera at infinity", [](SaveRecord& g) { g.state.camera.eye.x = INFINITY; }, "camera"},
        {"a camera not a number",
         [](SaveRecord& g) { g.state.camera.up.y = std::numeric_limits<float>::quiet_NaN(); }, "camera"},
        {"a view box beyond the world", [](SaveRecord& g) { g.state.viewMin.x = 61; }, "view box"},
        {"a view box below the world", [](SaveRecord& g) { g.state.viewMin.y = 0; }, "view box"},
        {"a view box corner of no whole cell", [](SaveRecord& g) { g.state.viewMin.z = 1.5f; }, "view box"},
        {"a view origin below the lowest view", [](SaveRecord& g) { g.state.viewOrigin.y = -19.5f; },
         "view box"},
        {"a view origin past the far side", [](SaveRecord& g) { g.state.viewOrigin.x = 4; }, "view box"},
        {"a zero camera", [](SaveRecord& g) { g.state.camera.forward = g.state.camera.right = Vector3(); },
         "camera is damaged"},
        {"a camera far out", [](SaveRecord& g) { g.state.camera.eye.y = 3e38f; }, "far outside"},
        {"a skewed camera", [](SaveRecord& g) { g.state.camera.up = g.state.camera.forward; }, "camera"},
        {"a mirrored camera", [](SaveRecord& g) { g.state.camera.right = g.state.camera.right * -1; },
         "camera"},
        {"a view origin not a number",
         [](SaveRecord& g) { g.state.viewOrigin.z = std::numeric_limits<float>::quiet_NaN(); }, "view box"},
        {"a unit of no side", [](SaveRecord& g) { g.state.units[1].side = sideCount; }, "unit"},
        {"a patrol flag of 1", [](SaveRecord& g) { g.state.units[0].patrolling = 1; }, "unit"},
        {"a patrol end outside", [](SaveRecord& g) { g.state.units[1].patrolEnds[1].x = 68; }, "unit"},
        {"an idle unit's start outside", [](SaveRecord& g) { g.state.units[1].waypoints[0].y = -1; }, "unit"},
        {"too many queued commands",
         [](SaveRecord& g) { g.state.commands.resize(maxSavedCommands + 1, g.state.commands[0]); },
         "too many queued commands"},
        {"a block code no world holds", [](SaveRecord& g) { g.knownCells[500] = 11; }, "unknown block codes"},
        {"a code with the top bit", [](SaveRecord& g) { g.knownCells[9] = 128; }, "unknown block codes"},
        {"a code in the last cell", [](SaveRecord& g) { g.knownCells.back() = 255; }, "unknown block codes"},
        {"too many units", [](SaveRecord& g) { g.state.units.resize(1025, g.state.units[1]); },
         "too many units"},
        {"a change on the ring", [](SaveRecord& g) { g.state.changes[0].cell.y = 0; }, "change of the world"},
        {"a change to the border", [](SaveRecord& g) { g.state.changes[1].newCode = Border; }, "change of the world"},
        {"a change to the same code", [](SaveRecord& g) { g.state.changes[1].newCode = Air; }, "change of the world"},
        {"a stock below zero", [](SaveRecord& g) { g.state.work.stock[1].wood = -1; }, "work"},
        {"a mark of no side", [](SaveRecord& g) { g.state.work.marks[0].side = 2; }, "work"},
        {"a mark placing grass", [](SaveRecord& g) { g.state.work.marks[0].placing = Grass; }, "work"},
        {"a mark outside", [](SaveRecord& g) { g.state.work.marks[0].cell.x = 67; }, "work"},
        {"a worker that is no unit", [](SaveRecord& g) { g.state.work.marks[0].worker = 3; }, "work"},
        {"a worker that claims another mark", [](SaveRecord& g) { g.state.work.marks[1].cell.x = 7; }, "work"},
        {"a worker of the other side", [](SaveRecord& g) { g.state.work.marks[1].side = 0; }, "work"},
        {"work for a unit too many", [](SaveRecord& g) { g.state.work.units.push_back(UnitWork{}); }, "work"},
        {"a busy unit without a mark",
         [](SaveRecord& g) { g.state.work.units[2].busy = -1; }, "work"},
        {"a working flag of 1", [](SaveRecord& g) { g.state.work.units[2].working = 1; }, "work"},
        {"a camp on the ring", [](SaveRecord& g) { g.state.camps[0].corner.x = 66; }, "work"},
        {"a camp queue too long", [](SaveRecord& g) { g.state.camps[0].queued = maxTrainQueue + 1; }, "work"},
    };
    for (const Case& c : cases) {
        SaveRecord game = smallSavedGame(2, false);
        c.spoil(game);
        std::vector<uint8_t> bytes = encoded(game);
        ASSERT_FALSE(bytes.empty()) << c.what;
        expectRefused(bytes, c.text, nullptr, c.what);
    }
}

// Version 1 held cells as floats, so a fractional one can only come from such a file: forged in the
// kept version-1 save, with the state's and the header's checksums made to match.
TEST(SaveFile, RefusesAFractionalCellInAVersionOneFile) {
    std::vector<uint8_t> bytes = versionOneSave();
    SavedGame game;
    std::string message;
    ASSERT_TRUE(decodeSave(bytes.data(), bytes.size(), nullptr, game, message)) << message;
    const Cell& p = game.state.units[1].position;
    const float cell[3] = {(float)p.x, (float)p.y, (float)p.z}; // unit 2's position, as version 1 wrote it
    uint8_t pattern[sizeof cell];
    std::memcpy(pattern, cell, sizeof cell);
    auto at = std::search(bytes.begin() + saveHeaderBytes, bytes.end(), pattern, pattern + sizeof pattern);
    ASSERT_NE(at, bytes.end());
    const float fractional = cell[0] + 0.5f;
    std::memcpy(&*at, &fractional, sizeof fractional);
    resealState(bytes);
    expectRefused(bytes, "unit", nullptr, "a fractional cell");
}

// The kept version-1 save reads as the game had it, with what version 1 could not hold filled in: its
// units are the player's and none patrols, no command waits, and the ticks start again at the last
// whole tick before its time. Its graphics settings are read past, whatever they hold; written again
// it is a file of the version written now that reads back the same.
TEST(SaveFile, ReadsAVersionOneSave) {
    const std::vector<uint8_t> bytes = versionOneSave();
    ASSERT_GT(bytes.size(), saveHeaderBytes);
    ASSERT_EQ(bytes[8], 1) << "the kept file is of version 1";
    SavedGame game;
    std::string message;
    ASSERT_TRUE(decodeSave(bytes.data(), bytes.size(), nullptr, game, message)) << message;
    const SavedState& s = game.state;
    EXPECT_EQ(s.gameTimeMs, 2123);
    EXPECT_EQ(s.tick, 0);
    EXPECT_EQ(s.tickTimeMs, 2100);
    EXPECT_TRUE(s.commands.empty());
    ASSERT_EQ(s.units.size(), 2u);
    EXPECT_EQ(s.units[0].pathLast, 2) << "unit 1 was walking";
    EXPECT_EQ(s.selected[0], -1);
    EXPECT_EQ(s.selected[1], 0);
    for (const Unit& u : s.units) {
        EXPECT_EQ(u.side, playerSide);
        EXPECT_EQ(u.patrolling, 0);
    }

    std::vector<uint8_t> rewritten = encoded(recordOf(game));
    ASSERT_EQ(rewritten[8], saveFormatVersion);
    SavedGame back;
    ASSERT_TRUE(decodeSave(rewritten.data(), rewritten.size(), nullptr, back, message)) << message;
    expectSameGame(recordOf(game), back);

    // Past the clock's wrap the last whole tick still lies before the saved time.
    std::vector<uint8_t> wrapped = bytes;
    putU32(wrapped, 24, (uint32_t)-1999999977);
    resealHeader(wrapped);
    SavedGame late;
    ASSERT_TRUE(decodeSave(wrapped.data(), wrapped.size(), nullptr, late, message)) << message;
    EXPECT_EQ(late.state.tickTimeMs, -2000000000);

    std::vector<uint8_t> odd = bytes;
    putU32(odd, saveHeaderBytes + 7 * 12, 7); // a swap control no setting allows
    putU32(odd, saveHeaderBytes + 7 * 12 + 8, 0x12345678);
    resealState(odd);
    SavedGame oddGame;
    ASSERT_TRUE(decodeSave(odd.data(), odd.size(), nullptr, oddGame, message)) << message;
    expectSameGame(recordOf(game), oddGame);
}

TEST(SaveFile, EncoderRefusesWhatTheFormatCannotHold) {
    SaveRecord game = smallSavedGame();
    std::vector<uint8_t> bytes = {1, 2, 3};
    std::string message;
    game.state.units[0].pathLast = unitWaypointSlots;
    EXPECT_FALSE(encodeSave(game.state, game.knownCells.data(), game.visitCells.data(), bytes, message));
    EXPECT_NE(message.find("path"), std::string::npos) << message;
    game.state.units[0].pathLast = 0;
    game.state.world.sizeX = 60000; // 60002 * 67 * 22 cells: 64 MiB is the most one grid may take
    game.state.world.height = 20;
    EXPECT_FALSE(encodeSave(game.state, game.knownCells.data(), game.visitCells.data(), bytes, message));
    EXPECT_NE(message.find("too large"), std::string::npos) << message;
    EXPECT_EQ(bytes.size(), 3u) << "a refused save leaves the output as it was";
}

TEST(SaveFile, ChecksumTellsWorldsApart) {
    uint8_t a[64] = {}, b[64] = {};
    // The grids have the same size and differ in a single cell, the least difference between two
    // worlds that the checksum has to show.
    b[40] = 1;
    BlockGrid ga{a, 0, 0, sizeof a, 0}, gb{b, 0, 0, sizeof b, 0}, none{nullptr, 0, 0, 0, 0};
    EXPECT_NE(worldChecksum(ga), worldChecksum(gb));
    // A grid without cells gives 0, with nothing read through its null pointer.
    EXPECT_EQ(worldChecksum(none), 0u);
}

} // namespace

// A version-2 file reads as the same game with the world as generated, no work and no camps; written again it
// is a version-3 file of the same game.
TEST(SaveFile, ReadsAVersionTwoSave) {
    SaveRecord game = smallSavedGame(4, false);
    game.state.changes.clear();
    game.state.work = WorkState{};
    game.state.camps[0] = Camp{};
    const std::vector<uint8_t> current = encoded(game), old = asVersionTwo(current);
    ASSERT_LT(old.size(), current.size());
    SavedGame back;
    std::string message;
    ASSERT_TRUE(decodeSave(old.data(), old.size(), &game.state.world, back, message)) << message;
    expectSameGame(game, back);
    EXPECT_TRUE(encoded(recordOf(back)) == current);
}
