// bench/picking_bench.cpp — the per-frame picks on the start view, in a real window (they read GL's
// matrices): xvfb-run -a -s '-screen 0 1024x768x24 -noreset' ./build/bench/frame_benchmarks
// --benchmark_filter=Pick
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "app/video.h"
#include "app/view.h"
#include "bench/bench_game.h"
#include "render/camera.h"
#include "sim/unit.h"
#include "units/picking.h"
#include "units/unit_meshes.h"
#include "world/world_mesh.h"

// The mouse over the middle of the start view, where a block lies under it.
static const Vector3 benchMouse(400, 300, 0);

// Back to the start view box and camera, whatever the benchmarks before moved.
static Game& useStartView() {
    Game& game = benchGame();
    View& view = game.view;
    view.viewOrigin = Vector3(480, 11, 480);
    view.viewBox = viewBoxAt(view.viewOrigin);
    rebuildViewMesh(game);
    initCamera(view.camera);
    setCameraStartPose(view.camera);
    setPerspective(game.settings.screenWidth, game.settings.screenHeight, nearPlane, farPlane);
    applyCamera(view.camera);
    return game;
}

static void BM_PickBlock(benchmark::State& state) {
    const Game& game = useStartView();
    const int32_t height = game.settings.screenHeight;
    for (auto _ : state) benchmark::DoNotOptimize(pickBlock(game.worldMesh, game.view.camera, benchMouse, height));
    state.counters["records"] = game.worldMesh.faceRecordCount;
}
BENCHMARK(BM_PickBlock)->Unit(benchmark::kMicrosecond);

// Reading every face record once, the least a pick over all of them can cost.
static void BM_PickBlock_Baseline(benchmark::State& state) {
    const WorldMesh& mesh = useStartView().worldMesh;
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int32_t j = 0; j < mesh.faceRecordCount; ++j) {
            const FaceRecord& r = mesh.faceRecords[j];
            sum += (uint32_t)r.cellX ^ (uint32_t)r.cellY ^ (uint32_t)r.cellZ ^ r.code ^ r.faceMask;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PickBlock_Baseline)->Unit(benchmark::kMicrosecond);

static void BM_PickUnit(benchmark::State& state) {
    Game& game = useStartView();
    View& view = game.view;
    for (auto _ : state)
        benchmark::DoNotOptimize(pickUnit(game.sim.roster, game.unitMeshes, view.camera, view.viewBox.min,
                                          view.viewBox.max, benchMouse, game.settings.screenHeight,
                                          view.pickScratch));
}
BENCHMARK(BM_PickUnit)->Unit(benchmark::kMicrosecond);

// Projecting the body's vertices once for each of the two units, the part of the pick GLU does.
static void BM_PickUnit_Baseline(benchmark::State& state) {
    std::vector<Vector3> projected;
    const Game& game = useStartView();
    for (auto _ : state)
        for (int32_t i = 1; i <= game.sim.roster.last; ++i) {
            projectMeshVertices(game.unitMeshes.meshes[0], projected, game.settings.screenHeight);
            benchmark::DoNotOptimize(projected.data());
        }
}
BENCHMARK(BM_PickUnit_Baseline)->Unit(benchmark::kMicrosecond);
