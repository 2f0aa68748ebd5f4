// The world mesh of the start view box: rebuild, normals and the water animation, each beside a
// baseline that does the memory work of its output and nothing else.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "sim/exploration.h"
#include "sim/grid.h"
#include "sim/terrain.h"
#include "sim/vision.h"
#include "world/world_draw.h"
#include "world/world_mesh.h"
#include "tests/support/pinned_threads.h"

namespace {

const Vector3 startBoxMin(480, 11, 480), startBoxMax(543, 31, 543);

// The known world of a new game: the explored start region and the sight of the two starting units.
// WORLD_MESH_THREADS=n cuts each rebuild into n parts (1: all on the benchmark's thread, as for
// counting instructions under callgrind); unset, the rebuild picks by the machine.
const World& useStartWorld() {
    static World world = {1024, 1024, 40, {}, {}, {}};
    static bool ready = false;
    if (ready) return world;
    static SightTree tree = {};
    generateTerrain(world, 14, 17, 25);
    buildSightTree(tree);
    const Cell exploreFrom(512, 24, 512);
    floodReveal(world, exploreFrom, 4096);
    floodToFog(world, exploreFrom, 4096);
    visionAdd(world, tree, sightRoot, Cell(504, 19, 520), 20);
    visionAdd(world, tree, sightRoot, Cell(520, 25, 504), 20);
    ready = true;
    return world;
}

int32_t partsFromEnvironment() {
    const char* parts = std::getenv("WORLD_MESH_THREADS");
    return parts ? std::atoi(parts) : 0;
}

// A world mesh of the start box with the benchmark's flags: argument 0 smoothing, argument 1 hidden fog.
struct StartMesh {
    WorldMesh mesh;
    const World& world;
    explicit StartMesh(const benchmark::State& state) : world(useStartWorld()) {
        constructWorldMesh(mesh);
        mesh.smoothTerrain = state.range(0) ? -1 : 0;
        mesh.hideFog = state.range(1) ? -1 : 0;
        mesh.build.parts = partsFromEnvironment();
        rebuildWorldMesh(mesh, world, startBoxMin, startBoxMax);
    }
    ~StartMesh() { destroyWorldMesh(mesh); }
};

void meshCounters(benchmark::State& state, const WorldMesh& mesh) {
    state.counters["vertices"] = mesh.mesh.vertexHigh + 1;
    state.counters["faces"] = (mesh.mesh.indexHigh + 1) / 6.0;
}

void flagArguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"smooth", "hideFog"})->Args({1, 0})->Args({1, 1})->Args({0, 0})->Args({0, 1});
    b->Unit(benchmark::kMicrosecond);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Rebuild
// ---------------------------------------------------------------------------------------------------

static void rebuildRepeatedly(benchmark::State& state, bool fogQuads) {
    StartMesh start(state);
    start.mesh.build.skipFogQuads = fogQuads ? 0 : -1;
    for (auto _ : state) {
        rebuildWorldMesh(start.mesh, start.world, startBoxMin, startBoxMax);
        benchmark::DoNotOptimize(start.mesh.mesh.vertices);
    }
    meshCounters(state, start.mesh);
    state.counters["fogQuads"] = (start.mesh.fogQuads.indexHigh + 1) / 6.0;
}

// The records, faces and vertices of the view box, as the build has always made them.
static void BM_RebuildWorldMesh(benchmark::State& state) { rebuildRepeatedly(state, false); }
BENCHMARK(BM_RebuildWorldMesh)->Apply(flagArguments);

// The whole build the game runs: the same, and the fog's faces merged into quads (with hideFog there is
// no fog, so the two match).
static void BM_RebuildWorldMeshAndFogQuads(benchmark::State& state) { rebuildRepeatedly(state, true); }
BENCHMARK(BM_RebuildWorldMeshAndFogQuads)->Apply(flagArguments);

// Allocates vertex and index arrays of the sizes the rebuild makes and writes every byte of them once:
// four vertices at their corners and six indices per face, no scan and no arithmetic beyond that.
static void BM_RebuildWorldMesh_Baseline(benchmark::State& state) {
    StartMesh start(state);
    const int32_t vertexCount = start.mesh.mesh.vertexHigh + 1, indexCount = start.mesh.mesh.indexHigh + 1;
    for (auto _ : state) {
        MeshVertex* vertices = (MeshVertex*)std::malloc((size_t)vertexCount * sizeof(MeshVertex));
        uint32_t* indices = (uint32_t*)std::malloc((size_t)indexCount * sizeof(uint32_t));
        for (int32_t t = 0; t < vertexCount; ++t)
            vertices[t] = MeshVertex{Vector3((float)(t & 63), (float)(t >> 12), (float)((t >> 6) & 63)),
                                     Vector3(), 0.25f, 0.5f};
        for (int32_t i = 0, r = 0; i + 5 < indexCount; i += 6, r += 4) {
            indices[i] = r, indices[i + 1] = r + 1, indices[i + 2] = r + 2;
            indices[i + 3] = r, indices[i + 4] = r + 2, indices[i + 5] = r + 3;
        }
        benchmark::DoNotOptimize(vertices);
        benchmark::DoNotOptimize(indices);
        benchmark::ClobberMemory();
        std::free(indices);
        std::free(vertices);
    }
    meshCounters(state, start.mesh);
}
BENCHMARK(BM_RebuildWorldMesh_Baseline)->Apply(flagArguments);

static void BM_RebuildWorldMeshAndFogQuads_Baseline(benchmark::State& state) {
    BM_RebuildWorldMesh_Baseline(state);
}
BENCHMARK(BM_RebuildWorldMeshAndFogQuads_Baseline)->Apply(flagArguments);

// ---------------------------------------------------------------------------------------------------
// Rebuild on a busy machine
// ---------------------------------------------------------------------------------------------------

namespace {

// Four cores of the process's own, each kept busy by a thread that spins at the benchmark's priority,
// and every thread of the process (the build's helpers among them, and those started later) on those
// four only while it lives: a machine loaded with other work, as a player's often is.
struct BusyCores {
    cpu_set_t before; // the process's cores
    cpu_set_t four;
    std::atomic<bool> stop{false};
    std::vector<std::thread> loops;
    bool ready = false; // false where the process has fewer than four cores

    BusyCores() {
        CPU_ZERO(&four);
        if (sched_getaffinity(0, sizeof before, &before) != 0) return;
        std::vector<int> picked;
        for (int c = 0; c < CPU_SETSIZE && picked.size() < 4; ++c)
            if (CPU_ISSET(c, &before)) picked.push_back(c), CPU_SET(c, &four);
        if (picked.size() < 4) return;
        pinEveryThread(four);
        for (int core : picked)
            loops.emplace_back([this, core] {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(core, &one);
                sched_setaffinity(0, sizeof one, &one);
                volatile uint64_t turns = 0;
                while (!stop.load(std::memory_order_relaxed)) turns = turns + 1;
            });
        ready = true;
    }
    ~BusyCores() {
        stop = true;
        for (std::thread& loop : loops) loop.join();
        if (ready) pinEveryThread(before);
    }
};

// The start box's rebuild in `parts` parts on the four busy cores, with the slowest rebuild as a counter:
// a helper that loses its core must not hold the build up for the scheduler's time slice.
void rebuildOnBusyCores(benchmark::State& state, int32_t parts) {
    BusyCores busy;
    if (!busy.ready) {
        state.SkipWithError("fewer than four cores");
        return;
    }
    StartMesh start(state);
    start.mesh.build.parts = parts;
    double worstMs = 0;
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        rebuildWorldMesh(start.mesh, start.world, startBoxMin, startBoxMax);
        benchmark::DoNotOptimize(start.mesh.mesh.vertices);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - began;
        worstMs = std::max(worstMs, took.count());
    }
    meshCounters(state, start.mesh);
    state.counters["worst ms"] = worstMs;
}

void busyArguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"smooth", "hideFog"})->Args({1, 0})->Unit(benchmark::kMicrosecond)->UseRealTime();
}

} // namespace

// Four parts, each core shared with a busy loop: never slower than the one part beside it.
static void BM_RebuildWorldMeshOnBusyCores(benchmark::State& state) { rebuildOnBusyCores(state, 4); }
BENCHMARK(BM_RebuildWorldMeshOnBusyCores)->Apply(busyArguments);

// The same build in one part on the calling thread, on the same busy cores.
static void BM_RebuildWorldMeshOnBusyCores_Baseline(benchmark::State& state) { rebuildOnBusyCores(state, 1); }
BENCHMARK(BM_RebuildWorldMeshOnBusyCores_Baseline)->Apply(busyArguments);

// ---------------------------------------------------------------------------------------------------
// Normals
// ---------------------------------------------------------------------------------------------------

static void BM_ComputeNormals(benchmark::State& state) {
    StartMesh start(state);
    for (auto _ : state) {
        computeNormals(start.mesh.mesh);
        benchmark::ClobberMemory();
    }
    meshCounters(state, start.mesh);
}
BENCHMARK(BM_ComputeNormals)->Apply(flagArguments);

// The two passes of the normal operation with their memory traffic but no geometry: every triangle
// adds a constant to its three vertices' normals, then every normal is scaled by a constant.
static void BM_ComputeNormals_Baseline(benchmark::State& state) {
    StartMesh start(state);
    Mesh& mesh = start.mesh.mesh;
    const Vector3 unit(0, 1, 0);
    for (auto _ : state) {
        for (int32_t i = 0; i <= mesh.vertexHigh; ++i) mesh.vertices[i].normal = Vector3();
        for (int32_t i = 0; i + 2 <= mesh.indexHigh; i += 3) {
            mesh.vertices[mesh.indices[i]].normal += unit;
            mesh.vertices[mesh.indices[i + 1]].normal += unit;
            mesh.vertices[mesh.indices[i + 2]].normal += unit;
        }
        for (int32_t i = 0; i <= mesh.vertexHigh; ++i) mesh.vertices[i].normal *= 0.5f;
        benchmark::ClobberMemory();
    }
    meshCounters(state, start.mesh);
}
BENCHMARK(BM_ComputeNormals_Baseline)->Apply(flagArguments);

// ---------------------------------------------------------------------------------------------------
// Water
// ---------------------------------------------------------------------------------------------------

static void BM_AnimateWater(benchmark::State& state) {
    StartMesh start(state);
    int32_t ms = 0;
    for (auto _ : state) {
        animateWater(start.mesh, ms += 16);
        benchmark::ClobberMemory();
    }
    meshCounters(state, start.mesh);
}
BENCHMARK(BM_AnimateWater)->Apply(flagArguments);

// The same walk over the records with a fixed pair of coordinates written to every water vertex: the
// animation without its two trigonometric calls and per-record arithmetic.
static void BM_AnimateWater_Baseline(benchmark::State& state) {
    StartMesh start(state);
    WorldMesh& mesh = start.mesh;
    float shift = 0;
    for (auto _ : state) {
        shift += 1.0f / 4096;
        int32_t r = 0;
        for (int32_t i = 0; i < mesh.faceRecordCount; ++i) {
            const FaceRecord& record = mesh.faceRecords[i];
            if (record.code == Water)
                for (int32_t k = 0; k < 4 * record.faceCount; ++k) {
                    mesh.mesh.vertices[r + k].u = shift;
                    mesh.mesh.vertices[r + k].v = shift;
                }
            r += 4 * record.faceCount;
        }
        benchmark::ClobberMemory();
    }
    meshCounters(state, start.mesh);
}
BENCHMARK(BM_AnimateWater_Baseline)->Apply(flagArguments);
