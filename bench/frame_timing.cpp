// bench/frame_timing.cpp — frames per second of the real frame at 800 x 600 (with both units selected)
// and the CPU time of our own per-frame work, in a real window (run under Xvfb with Mesa's llvmpipe):
//   xvfb-run -a -s '-screen 0 1024x768x24 -noreset' ./build/bench/frame_benchmarks
#include <SDL.h>
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/frame.h"
#include "app/game_sounds.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "app/video.h"
#include "app/view.h"
#include "app/window_guard.h"
#include "bench/bench_game.h"
#include "render/camera.h"
#include "render/projection.h"
#include "sim/grid.h"
#include "sim/order_targets.h"
#include "sim/path_finding.h"
#include "sim/simulation.h"
#include "sim/unit.h"
#include "world/world_draw.h"
#include "world/world_mesh.h"

Game& benchGame() {
    static Game game;
    return game;
}

// A whole frame as the loop draws it: the window's size checked, the renderer, the guarded swap, and
// waiting for the rasteriser to finish.
static void BM_DrawFrame(benchmark::State& state) {
    for (auto _ : state) {
        if (windowWithinGl(benchGame().windowLimits)) drawFrame(benchGame());
        swapWindowBuffers(benchGame().windowLimits);
        glFinish();
    }
    state.counters["frames/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// An empty frame: clear and the guarded swap only.
static void BM_DrawFrame_Baseline(benchmark::State& state) {
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        swapWindowBuffers(benchGame().windowLimits);
        glFinish();
    }
    state.counters["frames/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawFrame_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the window's guard costs an empty frame: the size asked of X twice, once before drawing and
// once at the swap (no server grab).
static void BM_GuardedSwap(benchmark::State& state) {
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (windowWithinGl(benchGame().windowLimits)) swapWindowBuffers(benchGame().windowLimits);
        glFinish();
    }
}
BENCHMARK(BM_GuardedSwap)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame swapped with no guard.
static void BM_GuardedSwap_Baseline(benchmark::State& state) {
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapBuffers();
        glFinish();
    }
}
BENCHMARK(BM_GuardedSwap_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// Our own work per frame while panning at full speed, 60 frames a second of game time: the water
// animation, the camera and view update, the world-mesh rebuild whenever one is due (every other
// frame at this speed, the worst case of the 30 ms throttle), and the ambience from what the view shows.
static void BM_FrameLogic(benchmark::State& state) {
    Game& game = benchGame();
    game.input.keyTable[SDLK_RIGHT] = -1;
    int rebuilds = 0;
    for (auto _ : state) {
        game.clock.frameDeltaMs = 16;
        game.clock.nowMs += 16;
        animateWater(game.worldMesh, game.clock.nowMs);
        updateCameraAndView(game);
        if (meshRebuildDue(game)) {
            rebuildViewMesh(game);
            game.run.lastMeshBuildMs = game.clock.nowMs;
            game.run.worldMeshDirty = 0;
            ++rebuilds;
        }
        updateAmbience(game);
        if (game.view.viewOrigin.x < 420) game.view.viewOrigin = Vector3(480, 11, 480); // stay in the explored region
    }
    game.input.keyTable[SDLK_RIGHT] = 0;
    state.counters["rebuilds/frame"] = (double)rebuilds / (double)state.iterations();
}
BENCHMARK(BM_FrameLogic)->Unit(benchmark::kMicrosecond);

// Touching the world mesh's output once per frame: a copy of its vertex and index bytes.
static void BM_FrameLogic_Baseline(benchmark::State& state) {
    const Mesh& mesh = benchGame().worldMesh.mesh;
    size_t vertexBytes = (size_t)(mesh.vertexHigh + 1) * sizeof(MeshVertex);
    size_t indexBytes = (size_t)(mesh.indexHigh + 1) * sizeof(uint32_t);
    std::vector<uint8_t> copy(vertexBytes + indexBytes);
    for (auto _ : state) {
        std::memcpy(copy.data(), mesh.vertices, vertexBytes);
        std::memcpy(copy.data() + vertexBytes, mesh.indices, indexBytes);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameLogic_Baseline)->Unit(benchmark::kMicrosecond);

// The water the start view shows, and its side of the window, as every frame asks for the ambience.
static void BM_LakeInView(benchmark::State& state) {
    const Game& game = benchGame();
    int32_t waterFaces = 0;
    for (int32_t i = 0; i < game.worldMesh.faceRecordCount; ++i)
        waterFaces += game.worldMesh.faceRecords[i].code == Water;
    for (auto _ : state) {
        LakeView lake = lakeInView(game.worldMesh, game.view.camera, 800, 600);
        benchmark::DoNotOptimize(lake);
    }
    state.counters["waterRecords"] = waterFaces;
}
BENCHMARK(BM_LakeInView)->Unit(benchmark::kMicrosecond);

// Reading every record's block code once: the scan no answer can skip.
static void BM_LakeInView_Baseline(benchmark::State& state) {
    const WorldMesh& mesh = benchGame().worldMesh;
    for (auto _ : state) {
        int32_t water = 0;
        for (int32_t i = 0; i < mesh.faceRecordCount; ++i) water += mesh.faceRecords[i].code == Water;
        benchmark::DoNotOptimize(water);
    }
}
BENCHMARK(BM_LakeInView_Baseline)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------------------------
// The fog pass
// ---------------------------------------------------------------------------------------------------

// The GL state of the frame's translucent pass over a depth buffer that holds the start view's scene:
// camera, lights, the terrain atlas bound, blending on and depth writes off. Each pass then adds its
// fog to the same picture, which costs the rasteriser the same every time.
static void enterTranslucentPass(const Game& game) {
    drawFrame(game);
    setPerspective(game.settings.screenWidth, game.settings.screenHeight, nearPlane, farPlane);
    applyCamera(game.view.camera);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_ALPHA_TEST);
    glBindTexture(GL_TEXTURE_2D, game.textures.terrainTexture);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4ub(255, 255, 255, 255);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
}

static void leaveTranslucentPass() {
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    disableMeshArrays();
}

// The fog as the frame draws it: the merged quads, flat-coloured and untextured.
static void BM_FogPass(benchmark::State& state) {
    const WorldMesh& worldMesh = benchGame().worldMesh;
    enterTranslucentPass(benchGame());
    for (auto _ : state) {
        drawFogQuads(worldMesh.fogQuads);
        glFinish();
    }
    leaveTranslucentPass();
    state.counters["triangles"] = (worldMesh.fogQuads.indexHigh + 1) / 3.0;
}
BENCHMARK(BM_FogPass)->Unit(benchmark::kMillisecond)->UseRealTime();

// The fog as it was drawn before the merge: every fog face of the world mesh, textured with its tile,
// from both sides and in front of the ground it lies on, as the quads are.
static void BM_FogPass_Baseline(benchmark::State& state) {
    const WorldMesh& worldMesh = benchGame().worldMesh;
    enterTranslucentPass(benchGame());
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(0.0f, -16.0f);
    const Mesh& mesh = worldMesh.mesh;
    const int32_t first = (mesh.indexHigh + 1) - 6 * worldMesh.fogFaceCount;
    for (auto _ : state) {
        if (enableMeshArrays(mesh) && worldMesh.fogFaceCount > 0)
            glDrawElements(GL_TRIANGLES, 6 * worldMesh.fogFaceCount, GL_UNSIGNED_INT, mesh.indices + first);
        glFinish();
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
    leaveTranslucentPass();
    state.counters["triangles"] = 2.0 * worldMesh.fogFaceCount;
}
BENCHMARK(BM_FogPass_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------------------------------------------
// Frames with an army walking
// ---------------------------------------------------------------------------------------------------

// Puts `count` units of the player's side on walkable cells two apart around the start region's middle,
// each with its vision, and gives each a patrol twelve columns east and back in the next tick; the
// roster's old units take their vision with them first. The clock's game time follows the match's.
static void placeArmy(Game& game, int32_t count) {
    Simulation& sim = game.sim;
    for (int32_t i = 1; i <= sim.roster.last; ++i)
        visionRemove(sim.world, sim.sightTree, sightRoot, unitEyeCell(sim.roster.slots[i]), unitSightRadius);
    resizeRoster(sim.roster, count);
    int32_t placed = 0;
    for (int z = 480; z < 560 && placed < count; z += 2)
        for (int x = 480; x < 560 && placed < count; x += 2) {
            const Cell top = columnTopCell(sim.world, x, z);
            if (!cellWalkable(sim.world, top.x, top.y, top.z)) continue;
            Unit& u = sim.roster.slots[++placed];
            u.position = u.previousPosition = top;
            u.boxSize = Cell(1, 2, 1);
            u.maxHealth = u.health = 100;
            visionAdd(sim.world, sim.sightTree, sightRoot, unitEyeCell(u), unitSightRadius);
        }
    sim.roster.last = placed;
    game.commands.clear();
    for (int32_t i = 1; i <= placed; ++i) {
        const Cell& p = sim.roster.slots[i].position;
        game.commands.push_back(
            {sim.tick + 1, playerSide, CommandKind::Patrol, {i}, columnTopCell(sim.world, p.x + 12, p.z)});
    }
    game.clock.nowMs = sim.timeMs;
    game.run.worldMeshDirty = -1;
}

// The median and the largest of `ms`, which it sorts.
static void reportFrameTimes(benchmark::State& state, std::vector<double>& ms, const char* name) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters[std::string(name) + " median ms"] = ms[ms.size() / 2];
    state.counters[std::string(name) + " max ms"] = ms.back();
}

// The frame loop's round with `range(0)` units patrolling at once on the start world, 60 frames a second
// of game time: the ticks due (their steps move the units' vision), the throttled rebuild of the view's
// mesh that a step asks for, the camera and the water, then the whole frame drawn and swapped. Steps of
// units ordered together fall into the same tick, so every 100 ms one frame carries them all: the
// counters give the median and the largest frame: whole, without the drawing ("logic"), and its ticks
// alone, over frames of a second and more of game time. The first two seconds of walking go before the measured frames.
static void BM_WalkingFrame(benchmark::State& state) {
    Game& game = benchGame();
    placeArmy(game, (int32_t)state.range(0));
    std::vector<double> ticksMs, logicMs, wholeMs;
    auto since = [](std::chrono::steady_clock::time_point t0, std::chrono::steady_clock::time_point t1) {
        return std::chrono::duration<double, std::milli>(t1 - t0).count();
    };
    auto frame = [&](bool measured) {
        const auto start = std::chrono::steady_clock::now();
        game.clock.frameDeltaMs = 16;
        game.clock.nowMs += 16;
        game.clock.viewMs += 16;
        animateWater(game.worldMesh, game.clock.nowMs);
        updateCameraAndView(game);
        const auto ticksStart = std::chrono::steady_clock::now();
        runDueTicks(game);
        const auto ticksEnd = std::chrono::steady_clock::now();
        if (meshRebuildDue(game)) {
            rebuildViewMesh(game);
            game.run.lastMeshBuildMs = game.clock.viewMs;
            game.run.worldMeshDirty = 0;
        }
        const auto logicEnd = std::chrono::steady_clock::now();
        if (windowWithinGl(game.windowLimits)) drawFrame(game);
        swapWindowBuffers(game.windowLimits);
        glFinish();
        const auto end = std::chrono::steady_clock::now();
        if (!measured) return;
        ticksMs.push_back(since(ticksStart, ticksEnd));
        logicMs.push_back(since(start, logicEnd));
        wholeMs.push_back(since(start, end));
    };
    for (int k = 0; k < 125; ++k) frame(false);
    int32_t walking = 0;
    for (auto _ : state) frame(true);
    for (int32_t i = 1; i <= game.sim.roster.last; ++i) walking += game.sim.roster.slots[i].pathLast > 0;
    reportFrameTimes(state, ticksMs, "ticks");
    reportFrameTimes(state, logicMs, "logic");
    reportFrameTimes(state, wholeMs, "frame");
    state.counters["walking"] = walking;
}
BENCHMARK(BM_WalkingFrame)->Arg(2)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (chdir(GAME_ART_DIR) != 0) return 1; // where Terrain.png and Face.png are
    Game& game = benchGame();
    initGame(game);
    startUp(game); // swap control stays 0: frames are not throttled
    setUpGame(game);
    // Both units selected, so the frame draws their boxes and the overlay's portraits, bars and buttons.
    for (int32_t i = 1; i <= game.sim.roster.last; ++i) setSelected(game.view.selection, i, -1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stopGameSound();
    SDL_Quit();
    releaseGame(game);
    return 0;
}
