// app/game_state.cpp — the game record's start values and the view-box rebuild.
#include "app/game_state.h"

void initGame(Game& game) {
    game.run = RunFlags{0, 0, 0, 0};
    game.settings = startSettings();
    game.input = InputState{};
    initView(game.view);
    initOrders(game.orders);
    game.clock = FrameClock{};
    game.world = World{};
    game.sightTree = SightTree{};
    game.pathSearch = PathSearch{};
    game.roster = UnitRoster{nullptr, -1};
    constructWorldMesh(game.worldMesh);
    game.textures = VideoTextures{};
}

void releaseGame(Game& game) {
    resizeRoster(game.roster, -1);
    destroyWorldMesh(game.worldMesh);
    releasePathTables(game.pathSearch);
    freeWorld(game.world);
    const Settings kept = game.settings;
    initGame(game);
    game.settings = kept;
}

// The settings are the flags' owner; the mesh keeps copies because its build reads them.
void rebuildViewMesh(Game& game) {
    WorldMesh& mesh = game.worldMesh;
    mesh.smoothTerrain = game.settings.smoothTerrain;
    mesh.hideFog = game.settings.hideFog;
    rebuildWorldMesh(mesh, game.view.viewBox.min, game.view.viewBox.max);
}
