// app/save_game.cpp — saving and loading the running game.
#include "app/save_game.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

#include "app/game_state.h"
#include "app/replay_recording.h"
#include "app/startup.h"
#include "saves/file_store.h"
#include "saves/save_checks.h"
#include "saves/save_slots.h"
#include "sim/simulation.h"
#include "world/minimap.h"
#include "saves/settings_file.h"

// ---------------------------------------------------------------------------------------------------
// Where and what
// ---------------------------------------------------------------------------------------------------

// The claim is on the game's data folder (the saves folder's parent), which no write locks: a write's
// lock on the saves folder itself must not wait for this game's own claim.
void findSavesFolder(Game& game) {
    GameFiles& files = game.files;
    std::string message;
    if (savesFolderFromEnvironment(files.savesFolder, message)) {
        const std::string dataFolder = files.savesFolder.substr(0, files.savesFolder.rfind('/'));
        if (!claimFolder(dataFolder, files.claimedFolder, message)) tellSaveTrouble(game, message);
        return;
    }
    files.savesFolder.clear();
    files.savesFolderMessage = message;
    tellSaveTrouble(game, message);
}

const WorldIdentity& worldIdentityOf(Game& game) {
    GameFiles& files = game.files;
    if (!files.worldKnown) {
        const World& w = game.sim.world;
        files.world = WorldIdentity{w.sizeX,
                                    w.sizeZ,
                                    w.height,
                                    startTerrainLow,
                                    startWaterLevel,
                                    startTerrainHigh,
                                    game.making.checksumTaken ? game.making.trueWorldChecksum
                                                              : worldChecksum(w.worldGrid)};
        files.worldKnown = -1;
    }
    return files.world;
}

// The view is clamped first, as the next frame would: a wheel notch and F5 in one frame's events leave
// the origin unclamped until then, and a save holds only views the game can show.
SavedState savedStateOf(Game& game, int64_t savedAtSeconds) {
    keepViewBoxInWorld(game);
    SavedState s;
    s.world = worldIdentityOf(game);
    s.savedAtSeconds = savedAtSeconds;
    s.gameTimeMs = game.clock.nowMs; // wrapped after 2^31 ms, as every game time is
    s.camera = game.view.camera;
    s.viewMin = game.view.viewBox.min;
    s.viewOrigin = game.view.viewOrigin;
    s.tick = game.sim.tick;
    s.tickTimeMs = game.sim.timeMs;
    for (int32_t i = 1; i <= game.sim.roster.last; i++) {
        s.units.push_back(game.sim.roster.slots[i]);
        s.selected.push_back(selectedFlag(game.view.selection, i));
    }
    s.commands = game.commands;
    s.changes = game.sim.worldChanges;
    s.work = game.sim.work;
    for (int32_t side = 0; side < sideCount; ++side) s.camps[side] = game.sim.camps[side];
    return s;
}

void giveNotice(Game& game, const char* notice) {
    game.files.notice = notice;
    game.files.noticeAtMs = game.clock.viewMs;
}

// The reason, after "cannot save <name>: ", is what is compared: a full disk refusing the autosave after
// the quick save is the same trouble, said once.
void tellSaveTrouble(Game& game, const std::string& message) {
    GameFiles& files = game.files;
    // Cuts at the first ": ", so "cannot save a: disk full" is compared as "disk full"; a message
    // without one is compared whole. The menu still gets the full text, even when stderr stays
    // silent.
    const size_t colon = message.find(": ");
    const std::string reason = colon == std::string::npos ? message : message.substr(colon + 2);
    if (reason != files.lastSaidMessage) std::fprintf(stderr, "namehere: %s\n", message.c_str());
    files.lastSaidMessage = reason;
    files.menuMessage = message;
}

// ---------------------------------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------------------------------

// The view box follows from the origin exactly as the frame's own clamp makes it; the mesh is rebuilt
// at once, so the first frame after the load shows the loaded view. The grids are swapped, not copied:
// the loaded ones were written only where the save holds something, and the old ones go with `saved`.
bool applySavedGame(Game& game, SavedGame& saved, std::string& message) {
    World& world = game.sim.world;
    const SavedState& s = saved.state;
    const BlockGrid &known = saved.known.grid, &visits = saved.visits.grid;
    if (!gridFitsWorld(world, world.knownGrid) || !world.visitGrid.cells || !gridFitsWorld(world, known) ||
        !gridFitsWorld(world, visits)) {
        message = "cannot load: the save's grids do not fit this world";
        return false;
    }
    if (!replaceWorldChanges(world, game.sim.worldChanges, s.changes)) {
        message = "cannot load: the save's changes do not fit this world";
        return false;
    }
    game.sim.worldChanges = s.changes;
    game.sim.work = s.work;
    for (int32_t side = 0; side < sideCount; ++side) game.sim.camps[side] = s.camps[side];
    std::swap(world.knownGrid, saved.known.grid);
    std::swap(world.visitGrid, saved.visits.grid);
    world.knownSum = saved.knownSum;
    world.viewerSum = saved.viewerSum;
    // All the save has explored, drawn anew; the next frame makes the texture of it (image.changed).
    buildMinimap(game.minimap.image, game.minimap.lowDetailTerrain, world, minimapScale);

    resizeRoster(game.sim.roster, (int32_t)s.units.size());
    for (size_t i = 0; i < s.units.size() && game.sim.roster.slots; i++)
        game.sim.roster.slots[i + 1] = s.units[i];
    clearSelection(game.view.selection);
    for (size_t i = 0; i < s.selected.size() && game.sim.roster.slots; i++)
        setSelected(game.view.selection, (int32_t)i + 1, s.selected[i]);

    View& view = game.view;
    view.camera = normalisedCamera(s.camera);
    view.viewOrigin = s.viewOrigin;
    view.viewBox = viewBoxAt(s.viewMin);
    view.hoveredCell = Vector3(-1, -1, -1);
    view.hoveredUnit = 0;
    view.dragStart = Vector3(-1, -1, -1);
    view.panDragActive = 0;
    keepViewBoxInWorld(game);
    initOrders(game.orders); // an armed order and the markers of orders given after the save go

    clockStartAt(game.clock, s.gameTimeMs);
    // The ticks go on from the saved one, and the commands queued for later ticks wait for them as they
    // did; the ticks the saved time had made due run in the next frame, as they would have.
    game.sim.tick = s.tick;
    game.sim.timeMs = s.tickTimeMs;
    game.commands = s.commands;
    game.tickHashes.clear();
    game.files.nextAutosaveMs = gameMsAfter(s.gameTimeMs, autosaveIntervalMs);
    rebuildViewMesh(game);
    game.run.lastMeshBuildMs = game.clock.viewMs;
    game.run.worldMeshDirty = 0;
    return true;
}

bool checkDecodedSave(Game& game, const SavedGame& saved, std::string& why) {
    // The check reads the loaded known world through the game's true world as the save's changes leave
    // it (made so for the check, then put back): a view of both that owns neither grid.
    World& world = game.sim.world;
    if (!replaceWorldChanges(world, game.sim.worldChanges, saved.state.changes)) {
        why = "the save's changes of the world do not fit this world";
        return false;
    }
    World loaded = world;
    loaded.knownGrid = saved.known.grid;
    const bool passed = gridFitsWorld(loaded, loaded.knownGrid) &&
                        checkSavedState(saved.state, loaded, nullptr, saved.visits.grid.cells, why);
    replaceWorldChanges(world, saved.state.changes, game.sim.worldChanges);
    if (passed) return true;
    if (why.empty()) why = "the save's grids do not fit this world";
    return false;
}

bool readCheckedSave(Game& game, const char* name, SavedGame& saved, std::string& message) {
    std::string why;
    if (!readSaveFile(game.files.savesFolder, name, &worldIdentityOf(game), saved, message)) return false;
    if (checkDecodedSave(game, saved, why)) return true;
    message = std::string("cannot load ") + name + ": " + why;
    saved = SavedGame{};
    return false;
}

bool loadGameNamed(Game& game, const char* name) {
    GameFiles& files = game.files;
    if (files.savesFolder.empty()) {
        tellSaveTrouble(game, files.savesFolderMessage); // the one trouble, said once
        return false;
    }
    collectSaveWrite(game, true); // a quick save still being written is the one to load
    SavedGame saved;
    std::string message;
    if (!readCheckedSave(game, name, saved, message) || !applySavedGame(game, saved, message)) {
        tellSaveTrouble(game, message);
        return false;
    }
    beginReplayFromLoad(game, std::move(saved.fileBytes)); // the match before ends with the load
    files.menuMessage.clear();
    giveNotice(game, "Game loaded");
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Saving
// ---------------------------------------------------------------------------------------------------

bool isGameSaveTrouble(const std::string& message) {
    return message.rfind("cannot save", 0) == 0 && message.rfind(settingsSaveTrouble, 0) != 0;
}

void collectSaveWrite(Game& game, bool wait) {
    std::future<std::string>& pending = game.files.pendingWrite;
    if (!pending.valid()) return;
    if (!wait && pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    const std::string message = pending.get();
    if (!message.empty()) {
        tellSaveTrouble(game, message);
        return;
    }
    giveNotice(game, "Game saved"); // said once the file is safely on the disk
    if (isGameSaveTrouble(game.files.menuMessage)) {
        game.files.menuMessage.clear(); // saving works again
        game.files.lastSaidMessage.clear();
    }
}

// The bytes move to the helper thread, which touches nothing else: the game plays on meanwhile.
bool saveGameAs(Game& game, const char* name) {
    GameFiles& files = game.files;
    if (files.savesFolder.empty()) {
        tellSaveTrouble(game, files.savesFolderMessage);
        return false;
    }
    collectSaveWrite(game, true);
    const SavedState state = savedStateOf(game, (int64_t)std::time(nullptr));
    std::vector<uint8_t> bytes;
    std::string message;
    // A state its own loader would refuse is never written: the file on disk stays the last good one.
    if (!checkSavedState(state, game.sim.world, nullptr, game.sim.world.visitGrid.cells, message) ||
        !encodeWorldSave(state, game.sim.world, bytes, message)) {
        tellSaveTrouble(game, std::string("cannot save ") + name + ": " + message);
        return false;
    }
    const std::string folder = files.savesFolder, slot = name;
    const auto data = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    try {
        files.pendingWrite = std::async(std::launch::async, [folder, slot, data]() {
            std::string m;
            return writeEncodedSave(folder, slot, *data, m) ? std::string() : m;
        });
    } catch (const std::exception&) { // no thread to be had: write it here
        std::promise<std::string> done;
        done.set_value(writeEncodedSave(folder, slot, *data, message) ? std::string() : message);
        files.pendingWrite = done.get_future();
    }
    return true;
}

void autosaveWhenDue(Game& game) {
    collectSaveWrite(game, false);
    // Due at 300000, a clock of 299999 gives -1 and returns; 300000 gives 0 and saves.
    if (gameMsBetween(game.files.nextAutosaveMs, game.clock.nowMs) < 0) return;
    // Moved on before saving, so a save that fails is tried again an interval later, not on every
    // frame.
    game.files.nextAutosaveMs = gameMsAfter(game.clock.nowMs, autosaveIntervalMs);
    saveGameAs(game, autosaveName);
}

void saveOnQuit(Game& game) {
    if (game.run.gameStarted && !game.playback.active) saveGameAs(game, autosaveName); // not a replay's
    writeMatchReplay(game); // beside the autosave's write on its helper
    collectSaveWrite(game, true);
}
