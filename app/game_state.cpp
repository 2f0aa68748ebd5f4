// app/game_state.cpp — the game record's start values and the view-box rebuild.
#include "app/game_state.h"

#include "app/save_game.h"
#include "units/unit_meshes.h"

void initMatch(MatchRecord& match) {
    match.sim = Simulation{};
    match.sim.roster = UnitRoster{nullptr, -1};
    match.commands.clear();
    match.tickHashes.clear();
    match.replay = ReplayRecording{};
    match.playback = ReplayPlayback{};
    match.netPlay = NetPlay{};
}

void initPlayerView(PlayerView& view) {
    initView(view.view);
    initOrders(view.orders);
    constructWorldMesh(view.worldMesh);
    constructMinimap(view.minimap);
    view.hud = HudState{};
    view.localSide = playerSide;
}

void initMatchRecords(Game& game) {
    initMatch(game);
    initPlayerView(game);
    game.clock = FrameClock{};
}

void initGame(Game& game) {
    game.run = RunFlags{0, 0, 0, 0, 0};
    game.settings = startSettings();
    game.input = InputState{};
    game.pacing = FramePacing{};
    game.pacing.displayHz = fallbackRefreshHz;
    game.pacing.drawDue = -1;
    initMatchRecords(game);
    constructUnitMeshes(game.unitMeshes);
    game.textures = VideoTextures{};
    game.files = GameFiles{};
    game.files.written = defaultSettings();
    game.files.nextAutosaveMs = autosaveIntervalMs;
    game.files.claimedFolder = -1; // a claim is never released: its descriptor ends with the process
    game.drawWarmUpDue = 0;
    game.windowedWidth = game.windowedHeight = 0;
    game.windowLimits = WindowLimits{};
}

void releaseGame(Game& game) {
    abandonWorldMaking(game.making); // the helper may still be writing the world
    resizeRoster(game.sim.roster, -1);
    destroyUnitMeshes(game.unitMeshes);
    destroyWorldMesh(game.worldMesh);
    freeMinimap(game.minimap);
    releasePathTables(game.sim.pathSearch);
    freeWorld(game.sim.world);
    if (game.files.pendingWrite.valid()) game.files.pendingWrite.wait(); // a save is never cut off
    const Settings kept = game.settings;
    initGame(game);
    game.settings = kept;
}

// The settings are the flags' owner; the mesh keeps copies because its build reads them.
void rebuildViewMesh(Game& game) {
    WorldMesh& mesh = game.worldMesh;
    mesh.smoothTerrain = game.settings.smoothTerrain;
    mesh.hideFog = game.settings.hideFog;
    rebuildWorldMesh(mesh, game.sim.world, game.view.viewBox.min, game.view.viewBox.max);
}
