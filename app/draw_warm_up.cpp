// app/draw_warm_up.cpp — one out-of-sight game frame of a small world.
#include "app/draw_warm_up.h"

#include <GL/gl.h>
#include <memory>

#include "app/frame.h"
#include "app/game_state.h"
#include "render/camera.h"
#include "render/mesh.h"
#include "sim/exploration.h"
#include "sim/grid.h"
#include "sim/terrain.h"
#include "units/unit_meshes.h"
#include "world/minimap.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

namespace {

// A world with every kind of face the game draws: the default terrain near the origin has grass, earth,
// trees and a lake; the two floods reveal it all and turn its air to fog. Its minimap picture is 16 x 16,
// a power of two on both sides like the game's, since the driver compiles other programs for others.
void makeWarmUpWorld(World& world) {
    world.sizeX = 64;
    world.sizeZ = 64;
    world.height = 40;
    generateTerrainInSlabs(world, 14, 17, 25, 1);
    const Cell centre(16, 24, 16);
    floodReveal(world, centre, 4096);
    floodToFog(world, centre, 4096);
}

// Unit 1, selected, standing on the ground in the middle of the view: its body, its boxes, its
// portrait and its health bar are all drawn.
void placeWarmUpUnit(UnitRoster& roster) {
    resizeRoster(roster, 1);
    if (roster.last < 1) return;
    Unit& unit = roster.slots[1];
    unit.position = Cell(16, 20, 16);
    unit.previousPosition = unit.position;
    unit.boxSize = Cell(1, 2, 1);
    unit.maxHealth = 100;
    unit.health = 50;
}

// The switches a menu picture leaves as drawMenu documents them: depth test off, blending on, texturing
// off.
void leaveMenuState() {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}

} // namespace

void warmUpGameDrawing(const Game& game) {
    std::unique_ptr<Game> scratch(new Game); // a whole record on the heap: it is large
    Game& g = *scratch;
    initGame(g);
    g.settings = game.settings;
    g.textures = game.textures; // borrowed names, but for the minimap's, made and deleted here
    g.textures.minimapTexture = 0;

    makeWarmUpWorld(g.sim.world);
    buildMinimap(g.minimap.image, g.minimap.lowDetailTerrain, g.sim.world, 0.25f);
    remakeMinimapTexture(g.textures, g.minimap.image);
    setUpUnitMeshes(g.unitMeshes, g.sim.roster);
    placeWarmUpUnit(g.sim.roster);
    setSelected(g.view.selection, 1, -1);
    setCameraStartPose(g.view.camera);
    g.view.viewOrigin = Vector3(0, 11, 0);
    g.view.viewBox = viewBoxAt(g.view.viewOrigin);
    g.view.hoveredCell = Vector3(16, 19, 16); // the cursor box too
    g.view.hoveredUnit = 1;
    rebuildViewMesh(g);

    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    // The frame meets the state that the one before it left, which the driver's programs depend on: the
    // first game frame follows a menu picture, the others a frame. Both orders are drawn.
    drawFrame(g);
    drawFrame(g);
    leaveMenuState();
    drawFrame(g);
    glFinish(); // the compilations happen now, not in the next menu picture
    glDisable(GL_SCISSOR_TEST);

    if (g.textures.minimapTexture) glDeleteTextures(1, &g.textures.minimapTexture);
    g.textures = VideoTextures{}; // the rest are the game's
    releaseGame(g);
}
