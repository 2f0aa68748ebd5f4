// The fast world-mesh build against a plain, step-by-step build of the same rules: records, vertices,
// indices and normals must agree to the bit on explored and random worlds, with every flag setting.
#include "world/world_mesh.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "sim/exploration.h"
#include "sim/grid.h"
#include "tests/world/known_world_fixture.h"

namespace {

// ----- The plain build: each step as a separate pass over plain arrays, scalar arithmetic only. -----

struct PlainMesh {
    std::vector<FaceRecord> records;
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    // Faces of the records ahead of the first Border, Water or Fog one, so it means something only
    // once the records are in drawing order.
    int opaqueFaceCount = 0;
};

// Entry b is the neighbour across the face that bit b of a face mask stands for: -x, +x, -y, +y,
// -z, +z. Corner table, scan and emission all rely on this order.
const int faceStep[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
// Corners of face b as offsets from the cell's low corner. Both faces of an axis go round the same
// way, so only the odd ones wind outwards as listed; the emission reverses the even ones.
const int faceCorner[6][4][3] = {
    {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},
    {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},
    {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
};

// Moves the records of code c behind the others in r[0..last] by swapping the leftmost c with the
// rightmost non-c at or before j. Everything in j+1..last must already belong behind. The rest
// does not keep its order: codes G W G W S with c = W become G S G W W. The comparison goes record
// by record, so this exact order matters.
void partition(std::vector<FaceRecord>& r, int last, int j, uint8_t c) {
    int i = 0;
    for (;;) {
        while (i <= last && r[i].code != c) ++i;
        while (j >= 0 && r[j].code == c) --j;
        if (i > j) return;
        std::swap(r[i], r[j]);
    }
}

// The vertex number itself is used as a place in the index list: vertex 7 takes the triangle at
// indices 6, 7 and 8. A triangle with next to no area gives the zero vector.
Vector3 plainFallback(const PlainMesh& m, int vertex) {
    int t = (vertex / 3) * 3;
    if (t + 2 >= (int)m.indices.size()) return Vector3();
    const Vector3& a = m.vertices[m.indices[t]].position;
    Vector3 face =
        cross(m.vertices[m.indices[t + 1]].position - a, m.vertices[m.indices[t + 2]].position - a);
    float len = length(face);
    return len >= 0.00001f ? face / len : Vector3();
}

// Sums the unit normals of the triangles at each vertex and scales the sum to length one. Faces
// share no vertices, so only the two triangles of one quad ever meet in a sum.
void plainNormals(PlainMesh& m) {
    std::vector<bool> faceless(m.vertices.size(), false);
    for (MeshVertex& v : m.vertices) v.normal = Vector3();
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vector3& a = m.vertices[m.indices[i]].position;
        Vector3 face =
            cross(m.vertices[m.indices[i + 1]].position - a, m.vertices[m.indices[i + 2]].position - a);
        float len = length(face);
        for (int c = 0; c < 3; ++c) {
            // A triangle without area has no direction, and dividing by its length would give NaN.
            // Its corners are marked instead and take the fallback, even where the quad's other
            // triangle has a good normal.
            if (len == 0)
                faceless[m.indices[i + c]] = true;
            else
                m.vertices[m.indices[i + c]].normal += face / len;
        }
    }
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        Vector3& n = m.vertices[i].normal;
        float len = length(n);
        n = !faceless[i] && len >= 0.00001f ? n / len : plainFallback(m, (int)i);
    }
}

// Both ends of the box are inclusive. The passes depend on each other: record order fixes vertex
// numbers, the lattice map needs unmoved whole-numbered positions, normals need the smoothed ones,
// and the shade is multiplied in last because normalising would undo it.
PlainMesh plainBuild(const World& world, int minX, int minY, int minZ, int maxX, int maxY, int maxZ,
                     bool smooth, bool hideFog) {
    auto known = [&world](int x, int y, int z) { return knownAt(world, x, y, z); };
    PlainMesh m;
    for (int x = minX; x <= maxX; ++x)
        for (int y = minY; y <= maxY; ++y)
            for (int z = minZ; z <= maxZ; ++z) {
                uint8_t code = known(x, y, z);
                if (code == 0) continue;
                // Cells at the box's sides and top get those faces whatever lies beyond; the
                // bottom (bit 4) is left to the neighbour test. A cell at minX and maxY starts
                // with 1 | 8 = 9.
                int mask = (x == minX ? 1 : 0) | (x == maxX ? 2 : 0) | (y == maxY ? 8 : 0) |
                           (z == minZ ? 16 : 0) | (z == maxZ ? 32 : 0);
                if (code == Fog) mask = 0; // fog lies as a skin on the ground and water it covers
                for (int b = 0; b < 6; ++b) {
                    uint8_t n = known(x + faceStep[b][0], y + faceStep[b][1], z + faceStep[b][2]);
                    // Fog has a face where it touches water or a solid block other than Border.
                    // Other codes have one towards a different, non-solid neighbour, so water has
                    // none against water. Neighbours outside the box are read too.
                    if (code == Fog ? (blockSolid[n] && n != Border) || n == Water
                                    : n != code && !blockSolid[n])
                        mask |= 1 << b;
                }
                if (mask == 0) continue;
                FaceRecord r = {};
                // Cells count from the box's low corner, so the mesh starts at 0 wherever the box
                // lies.
                r.cellX = x - minX, r.cellY = y - minY, r.cellZ = z - minZ;
                r.code = code, r.faceMask = (uint8_t)mask;
                for (int b = 0; b < 6; ++b) r.faceCount += (mask >> b) & 1;
                m.records.push_back(r);
            }
    int last = (int)m.records.size() - 1;
    // Three partitions give the order opaque, Border, Water, Fog. Each works on the part in front
    // of the group placed before it. With no records last is -1 and they return at once.
    partition(m.records, last, last, Fog);
    int f = -1;
    for (int i = 0; i <= last; ++i)
        if (m.records[i].code != Fog) f = i;
    // Fog is all behind f by now, so cutting the list there drops it and nothing else; last must
    // follow, as the later scans run up to it.
    if (hideFog) m.records.resize(f + 1), last = f;
    partition(m.records, last, f, Water);
    int w = -1;
    for (int i = 0; i <= last; ++i)
        if (m.records[i].code != Fog && m.records[i].code != Water) w = i;
    partition(m.records, w, w, Border);
    for (const FaceRecord& r : m.records) {
        if (r.code == Border || r.code == Water || r.code == Fog) break;
        m.opaqueFaceCount += r.faceCount;
    }

    for (const FaceRecord& r : m.records) {
        // The atlas has 16 by 16 tiles, with rows counted from the top while v grows upwards. Code
        // 18 is column 2, row 1: uBase 0.125, vBase 1 - 0.0625 - 0.0625 = 0.875. The corners stay
        // 1/4096 inside the tile's edges.
        float uBase = (float)(r.code % 16) / 16, vBase = 1.0f - (float)(r.code / 16) / 16 - 1.0f / 16;
        float us[4] = {uBase + 1.0f / 4096, uBase + 1.0f / 4096, uBase + 255.0f / 4096,
                       uBase + 255.0f / 4096};
        float vs[4] = {vBase + 1.0f / 4096, vBase + 255.0f / 4096, vBase + 255.0f / 4096,
                       vBase + 1.0f / 4096};
        for (int b = 0; b < 6; ++b) {
            if (!(r.faceMask & (1 << b))) continue;
            uint32_t k = (uint32_t)m.vertices.size();
            for (int c = 0; c < 4; ++c) {
                MeshVertex v = {};
                v.position =
                    Vector3((float)(r.cellX + faceCorner[b][c][0]), (float)(r.cellY + faceCorner[b][c][1]),
                            (float)(r.cellZ + faceCorner[b][c][2]));
                v.u = us[c], v.v = vs[c];
                m.vertices.push_back(v);
            }
            // The cross product of each triangle's edges has to point out of the cell. Face 1 (+x)
            // does so in listed order; face 0 has the same corner order and needs it turned round.
            bool forward = b % 2 == 1;
            std::vector<uint32_t> face = forward ? std::vector<uint32_t>{k, k + 1, k + 2, k, k + 2, k + 3}
                                                 : std::vector<uint32_t>{k, k + 2, k + 1, k, k + 3, k + 2};
            m.indices.insert(m.indices.end(), face.begin(), face.end());
        }
    }
    if (m.vertices.empty()) return m;

    // Corners run from 0 to the box's width, one more than its last cell, and smoothing looks one
    // step past either end. For x 1 to 16 that is -1 to 17, 19 entries, which is 16 - 1 + 4.
    const int sx = maxX - minX + 4, sy = maxY - minY + 4, sz = maxZ - minZ + 4;
    std::vector<int> map((size_t)sx * sy * sz, 0);
    // Holds the vertex number plus one, 0 for none. The position is cut to whole numbers, so look
    // a vertex up before smoothing moves it.
    auto at = [&](const Vector3& p, int dx = 0, int dy = 0, int dz = 0) -> int& {
        int x = (int)p.x + 1 + dx, y = (int)p.y + 1 + dy, z = (int)p.z + 1 + dz;
        return map[((size_t)x * sz + z) * sy + y];
    };
    std::vector<int> owner; // record of each vertex
    for (size_t i = 0; i < m.records.size(); ++i)
        for (int k = 0; k < 4 * m.records[i].faceCount; ++k) owner.push_back((int)i);
    // The first vertex at a lattice point stands for all there. Fog is left out, so a point that
    // only fog touches stays 0 and is not smoothed.
    for (size_t t = 0; t < m.vertices.size(); ++t)
        if (m.records[owner[t]].code != Fog && at(m.vertices[t].position) == 0)
            at(m.vertices[t].position) = (int)t + 1;

    // Counts the unbroken water straight above the cell, also past the top of the box: ground
    // under a pool 4 deep gets 4, the pool's top cell 0.
    for (FaceRecord& r : m.records) {
        int x = r.cellX + minX, z = r.cellZ + minZ;
        for (int y = r.cellY + minY + 1; y <= world.height + 1 && known(x, y, z) == Water; ++y)
            ++r.waterDepth;
    }
    std::vector<int> depth(m.vertices.size());
    for (size_t t = 0; t < depth.size(); ++t) depth[t] = m.records[owner[t]].waterDepth;
    // Gathers the greatest depth at each point in its first vertex. This must finish before the
    // next loop hands the depths back, or early vertices would miss deeper ones found later.
    for (size_t t = 0; t < depth.size(); ++t) {
        int q = at(m.vertices[t].position) - 1;
        if (q >= 0 && depth[t] > depth[q]) depth[q] = depth[t];
    }
    for (size_t t = 0; t < depth.size(); ++t) {
        int q = at(m.vertices[t].position) - 1;
        if (q >= 0) depth[t] = depth[q];
    }
    size_t t = 0;
    for (const FaceRecord& r : m.records)
        for (int b = 0; b < 6; ++b) {
            if (!(r.faceMask & (1 << b))) continue;
            uint8_t across = known(r.cellX + minX + faceStep[b][0], r.cellY + minY + faceStep[b][1],
                                   r.cellZ + minZ + faceStep[b][2]);
            // A face with water on neither side is lit in full, even if a corner touches a pool. t
            // steps through the vertices in emission order, so these loops must skip the same
            // faces as the emission did.
            if (r.code != Water && across != Water)
                for (int c = 0; c < 4; ++c) depth[t + c] = 0;
            t += 4;
        }

    if (smooth) {
        const int steps[6][3] = {{0, -1, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
        for (size_t v = 0; v < m.vertices.size(); ++v) {
            Vector3 p = m.vertices[v].position;
            int first = at(p);
            // The first vertex moves halfway to the mean of the neighbouring points in use. With
            // only (3,4,4) and (4,3,4) beside (4,4,4), the mean is (3.5,3.5,4) and the vertex goes
            // to (3.75,3.75,4). Neighbours come from the map, not from moved vertices, so the
            // order of moves has no effect.
            if (first == (int)v + 1) {
                Vector3 sum;
                int count = 0;
                for (auto& d : steps)
                    if (at(p, d[0], d[1], d[2]) > 0)
                        sum += p + Vector3((float)d[0], (float)d[1], (float)d[2]), ++count;
                Vector3 mean = count ? sum / (float)count : p;
                m.vertices[v].position = (p + mean) / 2.0f;
            } else if (first > 0) {
                // The first vertex has a lower number and has already moved; copying it keeps
                // faces joined, fog to terrain included.
                m.vertices[v].position = m.vertices[first - 1].position;
            }
        }
    }
    plainNormals(m);
    // The normal's length carries the shade: depth 1 leaves 0.75, depth 2 leaves 0.5, 4 or more
    // none. Without the test, depths over 4 would turn the normal round.
    for (size_t v = 0; v < m.vertices.size(); ++v)
        m.vertices[v].normal *= depth[v] > 4 ? 0.0f : (4 - depth[v]) / 4.0f;
    return m;
}

// ----- Comparison -----

void expectSameMesh(const World& world, const Vector3& lo, const Vector3& hi, int parts, bool smooth,
                    bool hideFog) {
    WorldMesh fast;
    constructWorldMesh(fast);
    fast.smoothTerrain = smooth ? -1 : 0;
    fast.hideFog = hideFog ? -1 : 0;
    fast.build.parts = parts;
    rebuildWorldMesh(fast, world, lo, hi);
    PlainMesh plain =
        plainBuild(world, (int)lo.x, (int)lo.y, (int)lo.z, (int)hi.x, (int)hi.y, (int)hi.z, smooth, hideFog);
    std::string where = toText(lo) + " " + toText(hi) + (smooth ? " smooth" : " blocky") +
                        (hideFog ? " no fog" : " fog") + " parts " + std::to_string(parts);

    // The sizes are asserted first because the loops below index the fast mesh by the plain one's
    // counts.
    ASSERT_EQ(fast.faceRecordCount, (int)plain.records.size()) << where;
    EXPECT_EQ(fast.opaqueFaceCount, plain.opaqueFaceCount) << where;
    ASSERT_EQ(fast.mesh.vertexHigh + 1, (int)plain.vertices.size()) << where;
    ASSERT_EQ(fast.mesh.indexHigh + 1, (int)plain.indices.size()) << where;
    for (size_t i = 0; i < plain.records.size(); ++i) {
        const FaceRecord &a = fast.faceRecords[i], &b = plain.records[i];
        ASSERT_TRUE(a.cellX == b.cellX && a.cellY == b.cellY && a.cellZ == b.cellZ && a.code == b.code &&
                    a.faceMask == b.faceMask && a.faceCount == b.faceCount && a.waterDepth == b.waterDepth)
            << where << " record " << i;
    }
    // Without vertices there are no arrays to compare, only the counts checked above.
    if (plain.vertices.empty()) return destroyWorldMesh(fast);
    for (size_t v = 0; v < plain.vertices.size(); ++v)
        ASSERT_EQ(std::memcmp(&fast.mesh.vertices[v], &plain.vertices[v], sizeof(MeshVertex)), 0)
            << where << " vertex " << v << " " << toText(fast.mesh.vertices[v].position) << " "
            << toText(fast.mesh.vertices[v].normal) << " vs " << toText(plain.vertices[v].position) << " "
            << toText(plain.vertices[v].normal);
    EXPECT_EQ(std::memcmp(fast.mesh.indices, plain.indices.data(), plain.indices.size() * 4), 0) << where;
    destroyWorldMesh(fast);
}

// With the build cut into parts by machine and box, run whole, and cut into 3 and 7 parts (more than
// some boxes have slabs or records): the parts join to the same bits.
void expectSameMeshAllFlags(const World& world, const Vector3& lo, const Vector3& hi) {
    for (int parts : {0, 1, 3, 7})
        for (bool smooth : {true, false})
            for (bool hideFog : {false, true}) expectSameMesh(world, lo, hi, parts, smooth, hideFog);
}

} // namespace

// The explored start of a game: the start box, boxes moved about it, a thin one and one at the
// world's corner.
TEST(WorldMeshReference, ExploredStartWorld) {
    World& world = useDefaultWorld();
    const Cell exploreFrom(512, 24, 512);
    floodReveal(world, exploreFrom, 4096);
    floodToFog(world, exploreFrom, 4096);
    SightTree& tree = ensureSightTree();
    visionAdd(world, tree, sightRoot, Cell(504, 19, 520), 20);
    visionAdd(world, tree, sightRoot, Cell(520, 25, 504), 20);
    struct Box {
        Vector3 lo, hi;
    } boxes[] = {
        {{480, 11, 480}, {543, 31, 543}},
        {{470, 15, 495}, {533, 35, 558}},
        {{500, 1, 500}, {520, 40, 503}},
        {{1, 1, 1}, {64, 21, 64}},
    };
    for (auto& box : boxes) expectSameMeshAllFlags(world, box.lo, box.hi);
}

// Random codes among all the meaningful ones: every pair of neighbours, lone cells, thin walls and
// lattice points where fog meets terrain.
void fillRandomKnown(uint32_t seed) {
    // Sixteen entries to match the % 16 below; repeats are weights, so Air comes up about 3 times
    // in 16. Code 200 lies in atlas row 12, column 8, which exercises the row part of the texture
    // coordinates.
    const uint8_t codes[] = {Air,    Air,    Air, Earth, Grass, Water, Water, Trunk,
                             Leaves, Border, Fog, Fog,   Stone, 4,     10,    200};
    World& world = knownTestWorld();
    for (int x = 0; x <= world.sizeX + 1; ++x) // in the grid's byte order
        for (int z = 0; z <= world.sizeZ + 1; ++z)
            for (int y = 0; y <= world.height + 1; ++y) {
                // Unsigned overflow wraps, so a seed gives the same world on each run. The code is
                // picked from the high bits, as the low bits of such a generator repeat after
                // short periods.
                seed = seed * 1664525u + 1013904223u;
                setKnown(world, x, y, z, codes[(seed >> 24) % 16]);
            }
}

// A low world, and one higher and deeper than 64 cells, whose rows the scan walks in pieces; boxes of
// 16 cells and more high take the masks 16 at a time, lower ones one by one.
TEST(WorldMeshReference, RandomWorlds) {
    struct Case {
        int sizeX, sizeZ, height;
        uint32_t seed;
        // Low and high corner of each box, both inclusive; {7, 7, 7} twice is a single cell, where
        // the sides of the box coincide.
        Vector3 boxes[3][2];
    } cases[] = {
        {24, 24, 14, 12345, {{{1, 1, 1}, {24, 14, 24}}, {{3, 2, 5}, {19, 12, 9}}, {{7, 7, 7}, {7, 7, 7}}}},
        {5, 70, 68, 777, {{{1, 1, 1}, {5, 68, 70}}, {{2, 3, 1}, {4, 66, 64}}, {{1, 40, 2}, {5, 60, 69}}}},
    };
    for (const Case& c : cases) {
        useKnownWorld(c.sizeX, c.sizeZ, c.height);
        fillRandomKnown(c.seed);
        for (const auto& box : c.boxes) expectSameMeshAllFlags(knownTestWorld(), box[0], box[1]);
        releaseKnownWorld();
    }
}
