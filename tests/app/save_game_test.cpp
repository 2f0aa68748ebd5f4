// The running game to a save and back: a small world played a little, saved, changed, and loaded again
// must equal what was saved to the byte; a refused file changes nothing; saving when it cannot be done,
// and the autosave's moment.
#include "app/save_game.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/settings_store.h"
#include "saves/save_slots.h"
#include "saves/settings_file.h"
#include "sim/exploration.h"
#include "sim/order_targets.h"
#include "sim/path_finding.h"
#include "sim/simulation.h"
#include "sim/state_hash.h"
#include "sim/terrain.h"
#include "tests/app/game_fixture.h"
#include "tests/support/private_folders.h"
#include "tests/support/resident_pages.h"
#include "world/minimap.h"

namespace {

uint32_t fakeTicks = 5000; // the clock's counter in these tests, ms
uint32_t readFakeTicks() { return fakeTicks; }

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The version-1 save kept as test data (see tests/saves/save_fixture.h).
std::vector<uint8_t> versionOneFile() {
    return fileBytes(std::string(SOURCE_DIR) + "/tests/saves/version1_small.save");
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

// Three walkable cells in a row along +x from the first column at or after (x, z) whose tops allow it,
// each a step of at most one level from the one before.
bool walkableRow(const World& w, int x, int z, Cell* row) {
    for (int tries = 0; tries < 40; tries++, x++) {
        bool ok = true;
        for (int i = 0; i < 3 && ok; i++) {
            row[i] = columnTopCell(w, x + i, z);
            ok = cellWalkable(w, row[i].x, row[i].y, row[i].z) &&
                 (i == 0 || std::abs(row[i].y - row[i - 1].y) <= 1);
        }
        if (ok) return true;
    }
    return false;
}

// An 80 x 72 x 30 world explored from its middle, two units (one halfway through a walk), a turned
// camera, a fractional view origin and a running clock, with saves going to a private folder.
class SavedGameTest : public GameTest {
  protected:
    std::string folder;

    void SetUp() override {
        folder = freshTemporaryFolder("save_game_test");
        ASSERT_FALSE(folder.empty());
        game.files.savesFolder = folder;
        World& w = game.sim.world;
        w.sizeX = 80;
        w.sizeZ = 72;
        w.height = 30;
        generateTerrain(w, 14, 17, 25);
        ASSERT_NE(w.knownGrid.cells, nullptr);
        floodReveal(w, Cell(40, 24, 36), 900);
        floodToFog(w, Cell(40, 24, 36), 900);
        for (size_t i = 0; i < w.visitGrid.byteCount; i += 37) w.visitGrid.cells[i] = (uint8_t)(i % 5);
        recountWorldSums(w); // the counts were written by hand, past the sums the state hash reads
        // Unit 1 on the last of three cells in a row it has walked, unit 2 idle elsewhere, both on the
        // true ground and seeing from there, as the game keeps them.
        Cell walk[3], elsewhere[3];
        ASSERT_TRUE(walkableRow(w, 28, 31, walk));
        ASSERT_TRUE(walkableRow(w, 45, 40, elsewhere));
        const Cell rest = elsewhere[0];
        resizeRoster(unitRoster, 2);
        Unit& a = unitRoster.slots[1];
        a.position = walk[2];
        a.previousPosition = walk[1];
        a.boxSize = Cell(1, 2, 1);
        a.waypoints[0] = walk[0];
        a.waypoints[1] = walk[1];
        a.waypoints[2] = walk[2];
        a.waypointIndex = 2;
        a.pathLast = 2;
        a.stepStartMs = 1900;
        a.stepEndMs = 2150;
        selectedOf(1) = -1;
        a.health = 90;
        a.maxHealth = 100;
        Unit& b = unitRoster.slots[2];
        b.position = rest;
        b.boxSize = Cell(1, 2, 1);
        b.health = 80;
        b.maxHealth = 100;
        buildSightTree(game.sim.sightTree);
        for (int i = 1; i <= 2; i++)
            visionAdd(w, game.sim.sightTree, sightRoot, unitEyeCell(unitRoster.slots[i]), unitSightRadius);
        initCamera(camera);
        setCameraStartPose(camera);
        cameraTurn(camera, Vector3(0, 1, 0), 0.7f);
        viewOrigin = Vector3(7.25f, 3.5f, 5.75f);
        keepViewBoxInWorld(game);
        frameClock.tickSource = readFakeTicks;
        fakeTicks = 5000;
        clockStartAt(frameClock, 2000);
        startSimulationAt(game.sim, 2100); // 42 ticks would have run by then; these start counting there
        fakeTicks += 123;
        clockTick(frameClock, 0);
    }
    void TearDown() override {
        collectSaveWrite(game, true);
        std::system(("rm -rf " + folder).c_str());
    }

    // The bytes a save of the game as it stands would hold, dated alike.
    std::vector<uint8_t> snapshot() {
        std::vector<uint8_t> bytes, known(game.sim.world.knownGrid.byteCount);
        std::string message;
        readKnownColumns(game.sim.world, 0, game.sim.world.sizeX + 1, 0, game.sim.world.sizeZ + 1,
                         known.data());
        EXPECT_TRUE(encodeSave(savedStateOf(game, 1766590000), known.data(), game.sim.world.visitGrid.cells,
                               bytes, message))
            << message;
        return bytes;
    }

    // Lets `ticks` ticks of game time pass, frame by frame, each frame's due ticks run by the loop's own
    // accumulator.
    void playTicks(int ticks) {
        for (int t = 0; t < ticks; t++) {
            fakeTicks += tickMs;
            clockTick(frameClock, 0);
            runDueTicks(game);
        }
    }

    // Moves on as play would: the unit walks on, a cell comes into sight, the view turns and slides,
    // time passes.
    void playOn() {
        unitRoster.slots[1].position = Cell(31, 18, 31);
        unitRoster.slots[1].waypointIndex = 2;
        selectedOf(1) = 0;
        resizeRoster(unitRoster, 3);
        setKnown(game.sim.world, 40, 20, 36, Stone);
        game.sim.world.visitGrid.cells[100] += 3;
        cameraPitch(camera, 0.2f);
        viewOrigin = Vector3(12, 6, 9);
        keepViewBoxInWorld(game);
        fakeTicks += 40000;
        clockTick(frameClock, 0);
    }
};

} // namespace

TEST_F(SavedGameTest, QuickLoadGivesBackTheQuickSaveByteForByteAndTheClockGoesOnFromIt) {
    const std::vector<uint8_t> saved = snapshot();
    const std::vector<uint8_t> known(game.sim.world.knownGrid.cells,
                                     game.sim.world.knownGrid.cells + game.sim.world.knownGrid.byteCount);
    const int32_t savedTime = frameClock.nowMs;
    const ViewBox savedBox = viewBox;
    startSimulationAt(game.sim, savedTime - savedTime % tickMs); // where the load puts the ticks
    recountWorldSums(game.sim.world); // the set-up wrote viewer counts straight into the grid
    const uint64_t savedHash = stateHash(game.sim);
    ASSERT_TRUE(saveGameAs(game, quicksaveName));
    collectSaveWrite(game, true);
    EXPECT_EQ(game.files.menuMessage, "");

    playOn();
    ASSERT_NE(snapshot(), saved);
    ASSERT_TRUE(loadGameNamed(game, quicksaveName)) << game.files.menuMessage;
    EXPECT_EQ(snapshot(), saved);
    EXPECT_EQ(std::memcmp(game.sim.world.knownGrid.cells, known.data(), known.size()), 0);
    EXPECT_EQ(stateHash(game.sim), savedHash) << "the loaded grids' sums are the saved ones";
    EXPECT_EQ(unitRoster.last, 2);
    EXPECT_EQ(viewBox.min == savedBox.min, -1);
    EXPECT_EQ(viewBox.max == savedBox.max, -1);
    EXPECT_EQ(frameClock.nowMs, savedTime);
    fakeTicks += 16;
    clockTick(frameClock, 0);
    EXPECT_EQ(frameClock.nowMs, savedTime + 16);
    EXPECT_EQ(game.files.nextAutosaveMs, savedTime + autosaveIntervalMs);
    EXPECT_EQ(run.worldMeshDirty, 0); // the mesh of the loaded view box is built already
}

// A load hands the game the save's own grids, written only where the save holds something: pages the
// game had backed before are not kept, and none is backed for what the save holds as zero.
TEST_F(SavedGameTest, ALoadedGameBacksOnlyThePagesItsSaveHolds) {
    World& w = game.sim.world;
    createGrid(w.visitGrid, w, GridPages::Small); // the viewer counts of the two units alone
    for (int i = 1; i <= 2; i++)
        visionAdd(w, game.sim.sightTree, sightRoot, unitEyeCell(unitRoster.slots[i]), unitSightRadius);
    recountWorldSums(w);
    ASSERT_TRUE(saveGameAs(game, quicksaveName));
    collectSaveWrite(game, true);
    const size_t pages = w.visitGrid.mappedBytes / 4096;
    for (size_t i = 0; i < w.visitGrid.byteCount; i += 4096) w.visitGrid.cells[i] |= 1; // a long game's
    ASSERT_EQ(residentPages(w.visitGrid), pages);
    ASSERT_TRUE(loadGameNamed(game, quicksaveName)) << game.files.menuMessage;
    const size_t resident = residentPages(w.visitGrid), written = nonZeroPages(w.visitGrid);
    EXPECT_LE(written + 8, pages) << "the fixture must leave some pages of counts zero";
    EXPECT_LE(resident, written + 2) << "of " << pages << " pages";
}

// Each refusal leaves the game as it was and the file as it lies, and says why in one line.
TEST_F(SavedGameTest, ARefusedSaveChangesNeitherTheGameNorTheFile) {
    ASSERT_TRUE(saveGameAs(game, quicksaveName));
    collectSaveWrite(game, true);
    const std::string path = savePath(folder, quicksaveName);
    const std::vector<uint8_t> good = fileBytes(path);
    ASSERT_GT(good.size(), 200u);
    playOn();
    const std::vector<uint8_t> before = snapshot();

    struct Case {
        const char* what;
        std::vector<uint8_t> file; // empty: no file at all
        bool otherWorld;
    } cases[] = {
        {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2), false},
        {"a flipped byte", good, false},
        {"no file", {}, false},
        {"of another world", good, true},
    };
    cases[1].file[good.size() - 7] ^= 0x20;
    for (const Case& c : cases) {
        if (c.file.empty())
            std::remove(path.c_str());
        else
            writeBytes(path, c.file);
        game.files.worldKnown = 0;
        uint8_t& cell = blockAt(game.sim.world.worldGrid, 40, 2, 36);
        const uint8_t trueCell = cell;
        if (c.otherWorld) cell = cell == Stone ? Earth : Stone;
        game.files.menuMessage.clear();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(loadGameNamed(game, quicksaveName)) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "namehere: " + game.files.menuMessage + "\n")
            << c.what;
        cell = trueCell;
        game.files.worldKnown = 0;
        EXPECT_EQ(game.files.menuMessage.rfind("cannot load quicksave", 0), 0u)
            << c.what << ": " << game.files.menuMessage;
        EXPECT_EQ(game.files.menuMessage.find('\n'), std::string::npos) << c.what;
        EXPECT_EQ(snapshot(), before) << c.what;
        if (!c.file.empty()) {
            EXPECT_EQ(fileBytes(path), c.file) << c.what;
        }
    }
}

// Without a saves folder, or with one that cannot be written, the game says so once and plays on.
TEST_F(SavedGameTest, ASaveThatCannotBeWrittenIsSaidOnceAndTheGameGoesOn) {
    game.files.savesFolder.clear();
    game.files.savesFolderMessage = "cannot save: neither XDG_DATA_HOME nor HOME is set";
    const std::vector<uint8_t> before = snapshot();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(saveGameAs(game, quicksaveName));
    EXPECT_FALSE(saveGameAs(game, autosaveName));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(game.files.menuMessage.rfind("cannot save", 0), 0u);
    EXPECT_EQ(snapshot(), before);

    // A folder in the way of the saves folder: a plain file of that name.
    const std::string blocked = folder + "/blocked";
    writeBytes(blocked, {1, 2, 3});
    game.files.savesFolder = blocked + "/saves";
    game.files.menuMessage.clear();
    game.files.lastSaidMessage.clear();
    testing::internal::CaptureStderr();
    saveGameAs(game, quicksaveName);
    collectSaveWrite(game, true);
    saveGameAs(game, quicksaveName);
    collectSaveWrite(game, true);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << written;
    EXPECT_EQ(game.files.menuMessage.rfind("cannot save quicksave", 0), 0u) << game.files.menuMessage;

    // Saving works again: the trouble is no longer shown.
    game.files.savesFolder = folder;
    ASSERT_TRUE(saveGameAs(game, quicksaveName));
    collectSaveWrite(game, true);
    EXPECT_EQ(game.files.menuMessage, "");

    // A settings write's trouble is the settings' own: only a settings write that works clears it.
    game.files.menuMessage = std::string(settingsSaveTrouble) + ": No space left on device";
    ASSERT_TRUE(saveGameAs(game, quicksaveName));
    collectSaveWrite(game, true);
    EXPECT_EQ(game.files.menuMessage.rfind(settingsSaveTrouble, 0), 0u) << game.files.menuMessage;
}

TEST_F(SavedGameTest, TheAutosaveComesEveryFiveMinutesOfGameTime) {
    const std::string path = savePath(folder, autosaveName);
    game.files.nextAutosaveMs = frameClock.nowMs + 1000;
    fakeTicks += 999;
    clockTick(frameClock, 0);
    autosaveWhenDue(game);
    collectSaveWrite(game, true);
    EXPECT_NE(access(path.c_str(), F_OK), 0) << "a millisecond early";
    fakeTicks += 1;
    clockTick(frameClock, 0);
    autosaveWhenDue(game);
    collectSaveWrite(game, true);
    EXPECT_EQ(access(path.c_str(), F_OK), 0);
    EXPECT_EQ(game.files.nextAutosaveMs, frameClock.nowMs + autosaveIntervalMs);
    SavedGame loaded;
    std::string message;
    ASSERT_TRUE(readSaveFile(folder, autosaveName, &worldIdentityOf(game), loaded, message)) << message;
    EXPECT_EQ(loaded.state.gameTimeMs, frameClock.nowMs);
}

// The view box lowered as far as it goes (fifteen Page Down, or the wheel) and raised to the top, each
// saved and loaded back: every view the game allows is a save it can load.
TEST_F(SavedGameTest, EveryViewTheGameAllowsSavesAndLoadsBack) {
    for (const Vector3& origin : {Vector3(7.25f, -40, 5.75f), Vector3(7.25f, -19, 5.75f), Vector3(1, -0.5f, 1),
                                  Vector3(1000, 1000, 1000)}) {
        viewOrigin = origin;
        keepViewBoxInWorld(game);
        const Vector3 clamped = viewOrigin;
        const ViewBox box = viewBox;
        ASSERT_TRUE(saveGameAs(game, quicksaveName)) << game.files.menuMessage;
        collectSaveWrite(game, true);
        ASSERT_EQ(game.files.menuMessage, "") << toText(origin);
        viewOrigin = Vector3(12, 6, 9);
        keepViewBoxInWorld(game);
        ASSERT_TRUE(loadGameNamed(game, quicksaveName)) << toText(origin) << ": " << game.files.menuMessage;
        EXPECT_EQ(viewOrigin == clamped, -1) << toText(origin);
        EXPECT_EQ(viewBox.min == box.min, -1) << toText(origin);
        EXPECT_EQ(viewBox.max == box.max, -1) << toText(origin);
    }
}

// A wheel notch and F5 in the same frame: the origin is not clamped yet when the save is taken, and
// the save holds the view the next frame shows.
TEST_F(SavedGameTest, AViewMovedInTheSameFrameAsTheSaveIsSavedAsTheFrameShowsIt) {
    viewOrigin.y = -30; // a notch past the lowest view, before the frame's clamp
    ASSERT_TRUE(saveGameAs(game, quicksaveName));
    collectSaveWrite(game, true);
    ASSERT_TRUE(loadGameNamed(game, quicksaveName)) << game.files.menuMessage;
    EXPECT_EQ(viewOrigin.y, -19);
}

// A state the loader would refuse is never written: the good file stays, and the reason is told.
TEST_F(SavedGameTest, ABrokenStateIsNotWrittenOverAGoodSave) {
    ASSERT_TRUE(saveGameAs(game, quicksaveName));
    collectSaveWrite(game, true);
    const std::string path = savePath(folder, quicksaveName);
    const std::vector<uint8_t> good = fileBytes(path);
    const Camera kept = camera;
    const Cell stands = unitRoster.slots[2].position;
    struct Case {
        const char* what;
        void (*spoil)(Game&);
        const char* reason;
    } cases[] = {
        {"a camera of zero vectors", [](Game& g) { g.view.camera.forward = g.view.camera.up = Vector3(); },
         "cannot save quicksave: the save's camera is damaged"},
        {"a camera that turned into NaN", [](Game& g) { g.view.camera.right.y = std::nanf(""); },
         "camera is damaged"},
        {"a unit inside the ground", [](Game& g) { g.sim.roster.slots[2].position.y -= 2; },
         "unit 2 in the save stands inside solid ground"},
    };
    for (const Case& c : cases) {
        c.spoil(game);
        game.files.menuMessage.clear();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(saveGameAs(game, quicksaveName)) << c.what;
        collectSaveWrite(game, true);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(game.files.menuMessage.find(c.reason), std::string::npos) << c.what << ": " << game.files.menuMessage;
        EXPECT_NE(said.find(c.reason), std::string::npos) << c.what << ": " << said;
        EXPECT_TRUE(fileBytes(path) == good) << c.what << ": the good save must stay";
        camera = kept;
        unitRoster.slots[2].position = stands;
        game.files.lastSaidMessage.clear();
    }
}

// Files a damaged disk or an editor could make, each with its one-line reason; the game stays as it was.
TEST_F(SavedGameTest, AnImpossibleSaveIsRefusedWithItsReason) {
    std::vector<uint8_t> known(game.sim.world.knownGrid.byteCount);
    readKnownColumns(game.sim.world, 0, game.sim.world.sizeX + 1, 0, game.sim.world.sizeZ + 1, known.data());
    const std::vector<uint8_t> before = snapshot();
    struct Case {
        const char* what;
        void (*spoil)(SavedState&);
        const char* reason;
    } cases[] = {
        {"a unit in rock", [](SavedState& s) { s.units[1].position.y -= 3; },
         "cannot load quicksave: unit 2 in the save stands inside solid ground"},
        {"a camera of zero vectors", [](SavedState& s) { s.camera.forward = s.camera.right = Vector3(); },
         "cannot load quicksave: the save's camera is damaged"},
        {"an eye at 3e38", [](SavedState& s) { s.camera.eye.x = 3e38f; }, "camera lies far outside"},
        {"two units in one cell", [](SavedState& s) { s.units.push_back(s.units[1]); },
         "unit 3 in the save stands in the cell of unit 2"},
        {"a path across the world", [](SavedState& s) { s.units[0].waypoints[0] = s.units[1].position; },
         "path jumps"},
    };
    for (const Case& c : cases) {
        SavedState state = savedStateOf(game, 1766590000);
        c.spoil(state);
        std::vector<uint8_t> bytes;
        std::string message;
        ASSERT_TRUE(encodeSave(state, known.data(), game.sim.world.visitGrid.cells, bytes, message)) << message;
        writeBytes(savePath(folder, quicksaveName), bytes);
        game.files.menuMessage.clear();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(loadGameNamed(game, quicksaveName)) << c.what;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(game.files.menuMessage.find(c.reason), std::string::npos) << c.what << ": " << game.files.menuMessage;
        EXPECT_NE(said.find(c.reason), std::string::npos) << c.what << ": " << said;
        EXPECT_EQ(snapshot(), before) << c.what;
        game.files.lastSaidMessage.clear();
    }
}

// A load goes back to the save's moment: an order given after it, armed or with its markers up, is
// gone, and no marker comes back once the clock reaches its time again.
TEST_F(SavedGameTest, ALoadTakesBackTheOrdersGivenAfterTheSave) {
    ASSERT_TRUE(saveGameAs(game, quicksaveName));
    collectSaveWrite(game, true);
    fakeTicks += 3000;
    clockTick(frameClock, 0);
    game.orders.markers = {{Cell(31, 18, 31), 0}};
    game.orders.markersSetMs = frameClock.nowMs;
    game.orders.moveArmed = -1;
    ASSERT_TRUE(loadGameNamed(game, quicksaveName)) << game.files.menuMessage;
    EXPECT_TRUE(game.orders.markers.empty());
    EXPECT_EQ(game.orders.moveArmed, 0);
    EXPECT_EQ(game.orders.patrolArmed, 0);
}

// The clock wraps after 2^31 ms of play; a save made after that keeps the time the clock has, and the
// autosave after it comes five minutes later, across the wrap.
TEST_F(SavedGameTest, AGameTimePastTheWrapIsSavedAsTheClockHasIt) {
    clockStartAt(frameClock, INT32_MAX - 100);
    startSimulationAt(game.sim, INT32_MAX - 120); // the ticks keep up with the clock, across the wrap too
    fakeTicks += 300;
    clockTick(frameClock, 0);
    ASSERT_LT(frameClock.nowMs, 0) << "the clock wrapped";
    game.files.nextAutosaveMs = frameClock.nowMs;
    autosaveWhenDue(game);
    collectSaveWrite(game, true);
    SavedGame loaded;
    std::string message;
    ASSERT_TRUE(readSaveFile(folder, autosaveName, &worldIdentityOf(game), loaded, message)) << message;
    EXPECT_EQ(loaded.state.gameTimeMs, frameClock.nowMs);
    const int32_t savedAt = frameClock.nowMs;
    ASSERT_TRUE(loadGameNamed(game, autosaveName)) << game.files.menuMessage;
    EXPECT_EQ(frameClock.nowMs, savedAt);
    EXPECT_EQ(game.files.nextAutosaveMs, gameMsAfter(savedAt, autosaveIntervalMs));
}

// Two games with one data folder: the second says once, on stderr and in its next menu, that another
// game shares its files, and both go on saving.
TEST(SharedFiles, TheSecondGameWithTheSameFilesSaysSo) {
    char name[] = "/tmp/shared_files_test_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string root = name;
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string kept = old ? old : "";
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    Game first, second;
    initGame(first);
    initGame(second);
    testing::internal::CaptureStderr();
    findSavesFolder(first);
    const std::string firstSaid = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    findSavesFolder(second);
    const std::string secondSaid = testing::internal::GetCapturedStderr();
    EXPECT_EQ(firstSaid, "");
    EXPECT_EQ(first.files.menuMessage, "");
    EXPECT_EQ(std::count(secondSaid.begin(), secondSaid.end(), '\n'), 1) << secondSaid;
    EXPECT_NE(secondSaid.find("another game is running with the same files"), std::string::npos) << secondSaid;
    EXPECT_EQ(second.files.menuMessage.rfind("another game is running with the same files", 0), 0u);
    EXPECT_EQ(second.files.savesFolder, root + "/namehere/saves") << "the second game saves all the same";
    if (old)
        setenv("XDG_DATA_HOME", kept.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    close(first.files.claimedFolder); // a game's claim ends with its process; here with the test
    releaseGame(first);
    releaseGame(second);
    std::system(("rm -rf " + root).c_str());
}

namespace {

// A cell to send a unit to, a few columns along +x from where it stands: the top of that column.
Cell fewColumnsOn(const World& w, const Cell& from, int columns) {
    return columnTopCell(w, from.x + columns, from.z);
}

} // namespace

// F5 in the middle of a patrol with another order queued for a later tick, then F9: the state hash is
// the saved one, and tick after tick the game goes on as it would have without the load, the patrol
// turning at its ends and the queued order carried out at its tick.
TEST_F(SavedGameTest, APatrolSavedMidWayGoesOnAfterTheLoadTickForTick) {
    World& w = game.sim.world;
    const Cell home = unitRoster.slots[2].position;
    game.commands.push_back(
        {game.sim.tick + 1, playerSide, CommandKind::Patrol, {2}, fewColumnsOn(w, home, 4)});
    playTicks(12);
    ASSERT_EQ(unitRoster.slots[2].patrolling, -1);
    ASSERT_GT(unitRoster.slots[2].pathLast, 0) << "the patrol is on its way";
    game.commands.push_back({game.sim.tick + 3,
                             playerSide,
                             CommandKind::Move,
                             {1},
                             fewColumnsOn(w, unitRoster.slots[1].position, -2)});
    const uint64_t savedHash = stateHash(game.sim);
    ASSERT_TRUE(saveGameAs(game, quicksaveName));
    collectSaveWrite(game, true);

    std::vector<uint64_t> expected;
    bool cameHome = false;
    for (int t = 0; t < 300; t++) {
        playTicks(1);
        expected.push_back(stateHash(game.sim));
        cameHome = cameHome || unitRoster.slots[2].position == home;
    }
    ASSERT_TRUE(cameHome) << "the patrol turned at its far end and came back";
    ASSERT_EQ(unitRoster.slots[2].patrolling, -1);

    ASSERT_TRUE(loadGameNamed(game, quicksaveName)) << game.files.menuMessage;
    EXPECT_EQ(stateHash(game.sim), savedHash);
    EXPECT_EQ(unitRoster.slots[2].patrolling, -1);
    EXPECT_EQ(game.commands.size(), 1u) << "the queued order waits for its tick";
    for (size_t t = 0; t < expected.size(); t++) {
        playTicks(1);
        ASSERT_EQ(stateHash(game.sim), expected[t]) << "tick " << t + 1 << " after the load";
    }
    EXPECT_EQ(unitRoster.slots[2].patrolling, -1);
}

// The version-1 save kept as test data, of this fixture's world, loads into the game as that game had
// it: the same units where they stood, unit 1 selected, all of them the player's and none patrolling,
// the clock at the saved time and the ticks from the last whole one before it; saved again it is a
// version-2 file that loads to the same state hash.
TEST_F(SavedGameTest, AVersionOneSaveOfThePreviousGameLoads) {
    const std::vector<uint8_t> old = versionOneFile();
    ASSERT_FALSE(old.empty());
    writeBytes(folder + "/quicksave.save", old);
    const Unit walker = unitRoster.slots[1], idle = unitRoster.slots[2];
    playOn();
    game.commands.push_back({game.sim.tick + 1, playerSide, CommandKind::Stop, {1}, Cell{}});
    ASSERT_TRUE(loadGameNamed(game, quicksaveName)) << game.files.menuMessage;
    ASSERT_EQ(unitRoster.last, 2);
    EXPECT_EQ(unitRoster.slots[1].position, walker.position);
    EXPECT_EQ(unitRoster.slots[1].pathLast, walker.pathLast);
    EXPECT_EQ(unitRoster.slots[2].position, idle.position);
    for (int32_t i = 1; i <= 2; i++) {
        EXPECT_EQ(unitRoster.slots[i].side, playerSide);
        EXPECT_EQ(unitRoster.slots[i].patrolling, 0);
    }
    EXPECT_EQ(selectedOf(1), -1);
    EXPECT_EQ(selectedOf(2), 0);
    EXPECT_EQ(frameClock.nowMs, 2123);
    EXPECT_EQ(game.sim.tick, 0);
    EXPECT_EQ(game.sim.timeMs, 2100);
    EXPECT_TRUE(game.commands.empty()) << "a version-1 save had none queued";

    const uint64_t loadedHash = stateHash(game.sim);
    ASSERT_TRUE(saveGameAs(game, quicksaveName));
    collectSaveWrite(game, true);
    EXPECT_EQ(fileBytes(folder + "/quicksave.save")[8], saveFormatVersion);
    playOn();
    ASSERT_TRUE(loadGameNamed(game, quicksaveName)) << game.files.menuMessage;
    EXPECT_EQ(stateHash(game.sim), loadedHash);
}

// A load draws the minimap anew of all the save has explored: the flood's region around (40, 36) shows
// its ground, the far corner stays black, and the texture is due to be made of it.
TEST_F(SavedGameTest, ALoadedGameShowsAllItsSaveExploredOnTheMinimap) {
    ASSERT_TRUE(saveGameAs(game, quicksaveName));
    collectSaveWrite(game, true);
    ASSERT_EQ(game.minimap.image.width, 0) << "the fixture builds no minimap";
    ASSERT_TRUE(loadGameNamed(game, quicksaveName)) << game.files.menuMessage;
    const MinimapImage& image = game.minimap.image;
    ASSERT_EQ(image.width, 20);
    ASSERT_EQ(image.height, 18);
    EXPECT_TRUE(image.changed);
    const World& w = game.sim.world;
    int explored = 0;
    for (int pz = 0; pz < image.height; ++pz)
        for (int px = 0; px < image.width; ++px) {
            const int x = 4 * px + 1, z = 4 * pz + 1;
            const uint32_t pixel = image.words[(size_t)px + 20 * (size_t)pz];
            if (pixel == blockColour[Border]) continue;
            ++explored;
            const Cell above = columnTopCell(w, x, z); // over the true ground, which the flood revealed
            EXPECT_EQ(pixel, blockColour[blockAt(w.worldGrid, above.x, above.y - 1, above.z)])
                << "column " << x << ", " << z;
        }
    EXPECT_GT(explored, 40) << "the flood's region of radius 30 holds some 50 sampled columns";
    EXPECT_EQ(image.words[0], blockColour[Border]) << "the far corner is unexplored";
}

// A block dug and one being placed, a mark still waiting and the stock: a save made mid-work loads
// back to the same hash with the true world as it was saved (the changes made after the save undone),
// and the work goes on tick for tick as it did after the save.
TEST_F(SavedGameTest, AGameOfDigsAndPlacesLoadsBackWithItsWorldAndWork) {
    World& w = game.sim.world;
    const Cell home = unitRoster.slots[2].position;
    Cell blocks[2];
    int found = 0;
    for (int dx = 2; dx <= 8 && found < 2; ++dx) {
        const Cell top = columnTopCell(w, home.x + dx, home.z);
        const uint8_t code = blockAt(w.worldGrid, top - Cell(0, 1, 0));
        if (code == Earth || code == Grass || code == Stone) blocks[found++] = top - Cell(0, 1, 0);
    }
    ASSERT_EQ(found, 2);
    game.commands.push_back({game.sim.tick + 1, playerSide, CommandKind::Dig, {2}, blocks[0]});
    playTicks(200);
    ASSERT_EQ(blockAt(w.worldGrid, blocks[0]), Air);
    ASSERT_EQ(game.sim.worldChanges.size(), 1u);
    game.sim.work.stock[playerSide].earth += 1; // enough for the place whatever the block gave
    game.commands.push_back({game.sim.tick + 1, playerSide, CommandKind::PlaceEarth, {2}, blocks[0]});
    game.commands.push_back({game.sim.tick + 1, playerSide, CommandKind::Dig, {2}, blocks[1]});
    playTicks(3);
    ASSERT_EQ(game.sim.work.marks.size(), 2u);
    const uint64_t savedHash = stateHash(game.sim), savedWorld = worldChecksum(w.worldGrid);
    ASSERT_TRUE(saveGameAs(game, quicksaveName));
    collectSaveWrite(game, true);

    std::vector<uint64_t> expected;
    for (int t = 0; t < 300; t++) {
        playTicks(1);
        expected.push_back(stateHash(game.sim));
    }
    ASSERT_TRUE(game.sim.work.marks.empty()) << "both marks were worked";
    ASSERT_EQ(game.sim.worldChanges.size(), 3u);

    ASSERT_TRUE(loadGameNamed(game, quicksaveName)) << game.files.menuMessage;
    EXPECT_EQ(stateHash(game.sim), savedHash);
    EXPECT_EQ(worldChecksum(w.worldGrid), savedWorld);
    EXPECT_EQ(game.sim.worldChanges.size(), 1u);
    EXPECT_EQ(game.sim.work.marks.size(), 2u);
    for (size_t t = 0; t < expected.size(); t++) {
        playTicks(1);
        ASSERT_EQ(stateHash(game.sim), expected[t]) << "tick " << t + 1 << " after the load";
    }
}

// A save cannot hold a mission's rules yet: inside a mission saving is refused with its reason and
// writes nothing, the autosave stays silent, and a load leaves the mission for the saved free game.
TEST_F(SavedGameTest, AMissionIsNotSavedAndALoadLeavesIt) {
    ASSERT_TRUE(saveGameAs(game, quicksaveName));
    collectSaveWrite(game, true);
    const std::vector<uint8_t> freeGame = snapshot();
    MissionRules rules;
    rules.rules.push_back(MissionRule{});
    startMissionPlay(game.sim.mission, rules);
    game.campaign.playing = 0;
    auto filesIn = [](const std::string& f) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(f))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = filesIn(folder);
    EXPECT_FALSE(saveGameAs(game, quicksaveName));
    EXPECT_EQ(game.files.menuMessage, "cannot save quicksave: a mission is not saved yet");
    game.files.nextAutosaveMs = frameClock.nowMs;
    autosaveWhenDue(game);
    collectSaveWrite(game, true);
    EXPECT_EQ(filesIn(folder), before) << "a file was written inside a mission";
    ASSERT_TRUE(loadGameNamed(game, quicksaveName)) << game.files.menuMessage;
    EXPECT_EQ(game.campaign.playing, -1);
    EXPECT_EQ(game.sim.mission.progress.active, 0);
    EXPECT_EQ(snapshot(), freeGame);
}
