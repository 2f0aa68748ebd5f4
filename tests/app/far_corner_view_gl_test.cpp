// The view after a long walk: a unit that went from the start to the world's far corner, the trail it
// explored behind it under fog, and the view box at that corner, drawn by the frame renderer with the
// real atlas. Unexplored space must not hide the unit or the ground it sees, and the fog over the trail
// must be an even shade.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <vector>

#include "app/frame.h"
#include "app/game_state.h"
#include "app/startup.h"
#include "app/video.h"
#include "app/view.h"
#include "render/camera.h"
#include "render/window_point.h"
#include "sim/exploration.h"
#include "sim/grid.h"
#include "sim/unit.h"
#include "sim/vision.h"
#include "tests/app/game_fixture.h"
#include "tests/support/gl_fixture.h"
#include "world/world_draw.h"
#include "world/world_mesh.h"

namespace {

// The cell a unit stands in on column (x, z) of the true world: the one over its highest solid cell.
Cell standingCell(const World& world, int x, int z) {
    int y = world.height;
    while (y > 1 && !isSolid(blockAt(world.worldGrid, x, y, z))) --y;
    return Cell(x, y + 1, z);
}

// The cell over the top of column (x, z) of the true world, water counting as its top.
Cell surfaceCell(const World& world, int x, int z) {
    int y = world.height;
    while (y > 1 && blockAt(world.worldGrid, x, y, z) == Air) --y;
    return Cell(x, y + 1, z);
}

// Whether the top of column (x, z) is explored ground or water with fog over it.
bool fogOverGround(const World& world, int x, int z, int y) {
    const uint8_t top = knownAt(world, x, y - 1, z);
    return knownAt(world, x, y, z) == Fog && (top == Grass || top == Earth || top == Stone || top == Water);
}

// Whether the cells from `c` to the top of the world are all Air on its column, the columns around it
// and those up to `reach` cells towards the start camera (lower x and z): a unit there stands in the
// open, and nothing stands between it and the camera.
bool inTheOpen(const World& world, const Cell& c, int reach = 8) {
    for (int dx = -reach; dx <= 1; ++dx)
        for (int dz = -reach; dz <= 1; ++dz)
            for (int y = c.y; y <= world.height; ++y)
                if (blockAt(world.worldGrid, c.x + dx, y, c.z + dz) != Air) return false;
    return true;
}

// The standing cell of a column near (x, z), back along the diagonal through it and across it, where a
// unit stands in the open; (0, 0, 0) when none is within 64 cells.
Cell openStandingCell(const World& world, int x, int z) {
    for (int k = 0; k < 64; ++k)
        for (int j = -k; j <= k; ++j) {
            const Cell c = standingCell(world, x - k + j, z - k - j);
            if (inTheOpen(world, c)) return c;
        }
    return Cell(0, 0, 0);
}

// The start world explored as a new game explores it, then a walk from the centre east and then south
// to (1000, 1000) (or a column near it in the open): the unit's sight at every fourth cell, taken away
// again as it walks on, so the trail
// is left under fog; the unit stays at the end with its sight. The view box stands at the far corner.
class FarCornerView : public GameTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(initVideoFromArt(game));
        ASSERT_NE(textures.terrainTexture, 0u);

        World& world = game.sim.world;
        generateStartWorld(world);
        floodReveal(world, Cell(512, 24, 512), 4096);
        floodToFog(world, Cell(512, 24, 512), 4096);
        buildSightTree(game.sim.sightTree);
        const Cell end = openStandingCell(world, 1000, 1000);
        ASSERT_NE(end.x, 0) << "no open ground near the far corner";
        std::vector<Cell> trail; // east along z = 512, then south along the end's x
        for (int x = 512; x < end.x; x += 4) trail.push_back(Cell(x, 0, 512));
        for (int z = 512; z < end.z; z += 4) trail.push_back(Cell(end.x, 0, z));
        for (const Cell& c : trail) {
            const Cell eye = standingCell(world, c.x, c.z) + Cell(0, 1, 0);
            visionAdd(world, game.sim.sightTree, sightRoot, eye, unitSightRadius);
            visionRemove(world, game.sim.sightTree, sightRoot, eye, unitSightRadius);
        }
        setUpUnitMeshes(unitMeshes, unitRoster);
        resizeRoster(unitRoster, 1);
        Unit& unit = unitRoster.slots[1];
        unit.position = end;
        unit.previousPosition = unit.position;
        unit.boxSize = Cell(1, 2, 1);
        visionAdd(world, game.sim.sightTree, sightRoot, unitEyeCell(unit), unitSightRadius);

        viewOrigin = Vector3(1024 - 63, (float)unit.position.y - 10, 1024 - 63);
        viewBox = viewBoxAt(viewOrigin);
        initCamera(camera);
        setCameraStartPose(camera);
        hoveredCell = Vector3(-1, -1, -1);
        dragStart = Vector3(-1, -1, -1);
        hoveredUnit = -1;
    }

    // The frame drawn with the fog shown or hidden, read back, and saved under `name`.
    std::vector<uint8_t> frame(const char* name, bool hideFog) {
        settings.hideFog = hideFog ? -1 : 0;
        rebuildViewMesh(game);
        drawFrame(game);
        std::vector<uint8_t> pixels = readPixels(settings.screenWidth, settings.screenHeight);
        saveTestImage(name, pixels, settings.screenWidth, settings.screenHeight);
        return pixels;
    }

    // The RGBA of the window pixel (x, y from the top-left) in pixels read bottom row first.
    const uint8_t* at(const std::vector<uint8_t>& pixels, int x, int y) {
        return &pixels[4 * ((size_t)(settings.screenHeight - 1 - y) * settings.screenWidth + x)];
    }

    // The window pixel of a point of the world.
    WindowPoint onScreen(const Vector3& worldPoint) {
        return windowPointOf(camera, worldPoint - viewBox.min, settings.screenWidth, settings.screenHeight);
    }

    bool inWindow(const WindowPoint& p) {
        return p.inFront && p.x >= 0 && p.y >= 0 && p.x < settings.screenWidth && p.y < settings.screenHeight;
    }
};

// The unit's body is blue, (32, 64, 255) lit: blue far above green, unlike the sky (26, 77, 153) and
// the water.
bool unitBlue(const uint8_t* p) { return p[2] > 60 && p[2] > 3 * p[1] && p[2] > 3 * p[0]; }

int brightness(const uint8_t* p) { return p[0] + p[1] + p[2]; }

} // namespace

// Seen across the unexplored columns in front of the trail, as high as the box: around the unit its blue
// shows, and the ground it stands on and sees (the columns within a few cells
// whose top it has seen) is drawn, not covered: those pixels are not black.
TEST_F(FarCornerView, TheUnitAndTheGroundItSeesAreNotCoveredByUnexploredSpace) {
    const std::vector<uint8_t> pixels = frame("far-corner-view", false);
    const Unit& unit = unitRoster.slots[1];

    const WindowPoint body = onScreen(cellVector(unit.position) + Vector3(0.5f, 1.0f, 0.5f));
    ASSERT_TRUE(inWindow(body)) << "the unit is outside the window";
    int blue = 0;
    for (int dy = -8; dy <= 8; ++dy)
        for (int dx = -8; dx <= 8; ++dx) {
            const int x = (int)body.x + dx, y = (int)body.y + dy;
            if (x >= 0 && y >= 0 && x < settings.screenWidth && y < settings.screenHeight)
                blue += unitBlue(at(pixels, x, y));
        }
    EXPECT_GT(blue, 3) << "the unit's body is hidden";

    int seen = 0, dark = 0;
    for (int dz = -6; dz <= 6; dz += 2)
        for (int dx = -6; dx <= 6; dx += 2) {
            const Cell ground = standingCell(game.sim.world, unit.position.x + dx, unit.position.z + dz);
            if (knownAt(game.sim.world, ground.x, ground.y - 1, ground.z) == Border) continue; // not seen
            const WindowPoint p = onScreen(cellVector(ground) + Vector3(0.5f, 0.0f, 0.5f));
            if (!inWindow(p)) continue;
            ++seen;
            dark += brightness(at(pixels, (int)p.x, (int)p.y)) < 40;
        }
    ASSERT_GT(seen, 8) << "too little seen ground around the unit in the window";
    EXPECT_LE(dark, seen / 10) << "of " << seen << " samples of the ground in sight, " << dark
                               << " are black";
}

// On flat, fogged ground and water of the trail, the fog lies as one even layer: from each pixel's brightness
// with the fog shown and hidden, the fog's opacity over it works out as that of one layer of the fog's
// colour nearly everywhere, and never as the several layers or lit walls of a fog volume.
TEST_F(FarCornerView, TheFogOverTheTrailIsAnEvenShade) {
    const std::vector<uint8_t> fogged = frame("far-corner-fogged", false);
    const std::vector<uint8_t> clear = frame("far-corner-fog-hidden", true);
    const World& world = game.sim.world;
    const int fogBrightness = fogTileColour[0] + fogTileColour[1] + fogTileColour[2];

    std::vector<double> opacities;
    for (int x = (int)viewBox.min.x; x <= (int)viewBox.max.x; ++x)
        for (int z = (int)viewBox.min.z; z <= (int)viewBox.max.z; ++z) {
            const Cell stand = surfaceCell(world, x, z);
            if (!fogOverGround(world, x, z, stand.y)) continue;
            bool flat = true; // its four neighbours fogged ground or water as high
            for (const Cell& d : {Cell(1, 0, 0), Cell(-1, 0, 0), Cell(0, 0, 1), Cell(0, 0, -1)})
                flat = flat && surfaceCell(world, x + d.x, z + d.z).y == stand.y &&
                       fogOverGround(world, x + d.x, z + d.z, stand.y);
            if (!flat) continue;
            for (float u : {0.3f, 0.7f})
                for (float v : {0.3f, 0.7f}) {
                    const WindowPoint p = onScreen(cellVector(stand) + Vector3(u, 0.0f, v));
                    if (!inWindow(p)) continue;
                    const int ground = brightness(at(clear, (int)p.x, (int)p.y));
                    const int shaded = brightness(at(fogged, (int)p.x, (int)p.y));
                    if (ground > fogBrightness + 30)
                        opacities.push_back((double)(ground - shaded) / (ground - fogBrightness));
                }
        }
    ASSERT_GT(opacities.size(), 10u) << "too little flat fogged ground in the view";
    // A sample may fall on a nearer block's edge, as high as its cell, which hides it in both frames.
    const double layer = fogTileColour[3] / 255.0;
    size_t even = 0;
    for (double a : opacities) even += std::fabs(a - layer) < 0.06;
    EXPECT_GE(even, opacities.size() * 3 / 4)
        << "of " << opacities.size() << " samples, " << even << " show one layer of fog";
}
