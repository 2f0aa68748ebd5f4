// world/fog_quads.cpp — greedy merging of the flat fog faces of a world mesh into larger quads.
#include "world/fog_quads.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sim/grid.h"
#include "world/part_runner.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

namespace {

// One fog face: its cell in the box, its direction (faceMask bit number) and, when it can merge, its
// place in the direction's cell grid.
struct FogFace {
    int32_t cell[3];
    int32_t bit;   // 0..5: -x, +x, -y, +y, -z, +z
    int32_t shade; // 1 + depth level when mergeable, 0 when copied as it is
};

// A merged rectangle: the face it starts at (whose corners and normals it takes) and its size along
// the two in-plane axes of its direction.
struct FogRect {
    int32_t startFace;
    int32_t width, height; // cells along the direction's u and v axes
};

// The axes of a direction: `normal` across the face, `v` and `u` in its plane, u the fastest of a
// direction's cell grid, laid out as ((normal * n[v]) + v) * n[u] + u.
struct PlaneAxes {
    int normal, v, u;
};

const PlaneAxes planeAxes[3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}}; // by normal axis x, y, z

} // namespace

// ---------------------------------------------------------------------------------------------------
// Faces
// ---------------------------------------------------------------------------------------------------

// A run of whole fog records and the fog faces they hold (counted from the first fog face), listed and
// put out by one part.
struct FogSpan {
    int32_t firstRecord, endRecord;
    int32_t firstFace, endFace;
    int32_t mergeable[6]; // faces of each direction that can merge
    int32_t firstQuad;    // the first quad the span's faces put out
};

// Spans of about equal face counts over the trailing Fog records; 0 when those records do not hold
// exactly `fogFaces` faces.
static int planSpans(const WorldMesh& mesh, int32_t fogFaces, int parts, FogSpan* spans) {
    int32_t first = mesh.faceRecordCount, held = 0;
    while (first > 0 && mesh.faceRecords[first - 1].code == Fog) held += mesh.faceRecords[--first].faceCount;
    if (held != fogFaces) return 0;
    for (int32_t i = first, p = 0, face = 0; p < parts; ++p) {
        FogSpan& span = spans[p];
        span = FogSpan{i, i, face, face, {0, 0, 0, 0, 0, 0}, 0};
        const int64_t endFace = (int64_t)fogFaces * (p + 1) / parts;
        while (i < mesh.faceRecordCount && face < endFace) face += mesh.faceRecords[i++].faceCount;
        span.endRecord = i;
        span.endFace = face;
    }
    return parts;
}

// The span's fog faces in order, each marked in quadAt as copied (-2) or to be covered (-1).
static void listFogFaces(const WorldMesh& mesh, const uint8_t* firstShade, FogSpan& span, FogFace* faces,
                         int32_t* quadAt) {
    for (int32_t i = span.firstRecord, f = span.firstFace; i < span.endRecord; ++i) {
        const FaceRecord& record = mesh.faceRecords[i];
        for (unsigned m = record.faceMask; m; m &= m - 1, ++f) {
            const int bit = __builtin_ctz(m);
            faces[f] = FogFace{{record.cellX, record.cellY, record.cellZ}, bit, firstShade[f]};
            span.mergeable[bit] += faces[f].shade != 0;
            quadAt[f] = faces[f].shade ? -1 : -2;
        }
    }
}

// The next set entry of `grid` from `at` on, or `end`: 16 entries at a time where SSE2 is there, since
// most of a direction's grid is empty.
static int32_t nextSet(const uint8_t* grid, int32_t at, int32_t end) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; at + 16 <= end; at += 16) {
        const unsigned empty =
            (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128((const __m128i*)(grid + at)), zero));
        if (empty != 0xFFFF) return at + __builtin_ctz(~empty & 0xFFFF);
    }
#endif
    while (at < end && grid[at] == 0) ++at;
    return at;
}

// The `count` faces of `listed`, all of direction `bit`, into `ordered` plane by plane across the
// direction (counting sort, so list order within a plane); planeEnds[k] is where plane k's faces end.
static void orderByPlane(const FogFace* faces, const int32_t* listed, int32_t count, int bit, const int n[3],
                         int32_t* ordered, int32_t* planeEnds) {
    const int across = planeAxes[bit / 2].normal, planes = n[across];
    std::fill(planeEnds, planeEnds + planes, 0);
    for (int32_t k = 0; k < count; ++k) ++planeEnds[faces[listed[k]].cell[across]];
    for (int32_t plane = 0, begin = 0; plane < planes; ++plane) {
        const int32_t faceCount = planeEnds[plane];
        planeEnds[plane] = begin; // where the next face of the plane goes, until the placement below
        begin += faceCount;
    }
    for (int32_t k = 0; k < count; ++k) {
        const int32_t f = listed[k];
        ordered[planeEnds[faces[f].cell[across]]++] = f;
    }
}

// Greedy rectangles over the faces ordered[begin .. end - 1], all of direction `bit` and in one plane
// across it, on that plane's grid (u fastest) in grid order: from each face not yet covered, as far
// along u as the same shade goes, then as many rows along v as hold that whole run. The rectangles go
// to rects[begin ..] (a plane makes at most as many as it has faces), each filed in `quadAt` at the face
// it starts from (the first of its faces in grid order); `shade`, one plane's grid, is left all 0
// again. One plane at a time keeps the grids small enough to stay in the core's caches, and lets the
// planes of all directions merge side by side.
static void mergePlane(const FogFace* faces, const int32_t* ordered, int32_t begin, int32_t end, int bit,
                       const int n[3], uint8_t* shade, int32_t* faceAt, FogRect* rects, int32_t* quadAt) {
    const PlaneAxes& axes = planeAxes[bit / 2];
    const int nu = n[axes.u], nv = n[axes.v];
    const int32_t cells = nu * nv;
    for (int32_t k = begin; k < end; ++k) {
        const int32_t f = ordered[k], key = faces[f].cell[axes.v] * nu + faces[f].cell[axes.u];
        shade[key] = (uint8_t)faces[f].shade;
        faceAt[key] = f;
    }
    int32_t made = begin;
    for (int32_t key = nextSet(shade, 0, cells); key < cells; key = nextSet(shade, key + 1, cells)) {
        const uint8_t s = shade[key];
        const int u = key % nu, v = key / nu;
        int width = 1, height = 1;
        while (u + width < nu && shade[key + width] == s) ++width;
        for (bool whole = true; whole && v + height < nv; height += whole) {
            const uint8_t* row = shade + key + (int64_t)height * nu;
            for (int i = 0; i < width && whole; ++i) whole = row[i] == s;
        }
        for (int h = 0; h < height; ++h) std::memset(shade + key + h * nu, 0, (size_t)width);
        rects[made] = FogRect{faceAt[key], width, height};
        quadAt[faceAt[key]] = made++;
    }
}

// ---------------------------------------------------------------------------------------------------
// Quads
// ---------------------------------------------------------------------------------------------------

// Face `sourceFace`'s four vertices and six indices, stretched to `width` x `height` cells along its
// plane, as quad q of `out`; texture coordinates 0.
static void putQuad(const Mesh& source, int32_t sourceFace, const FogFace& face, int width, int height,
                    Mesh& out, int32_t q) {
    const PlaneAxes& axes = planeAxes[face.bit / 2];
    int extent[3] = {1, 1, 1};
    extent[axes.u] = width;
    extent[axes.v] = height;
    const MeshVertex* from = source.vertices + 4 * sourceFace;
    MeshVertex* to = out.vertices + 4 * q;
    for (int c = 0; c < 4; ++c) {
        if (width == 1 && height == 1) { // a face copied as it is, its corners smoothed or not
            to[c] = MeshVertex{from[c].position, from[c].normal, 0.0f, 0.0f};
            continue;
        }
        float p[3] = {from[c].position.x, from[c].position.y, from[c].position.z};
        for (int a = 0; a < 3; ++a)
            p[a] = (float)face.cell[a] + (p[a] - (float)face.cell[a]) * (float)extent[a];
        to[c] = MeshVertex{Vector3(p[0], p[1], p[2]), from[c].normal, 0.0f, 0.0f};
    }
    const uint32_t* index = source.indices + 6 * sourceFace;
    for (int k = 0; k < 6; ++k)
        out.indices[6 * q + k] = index[k] - 4 * (uint32_t)sourceFace + 4 * (uint32_t)q;
}

bool buildFogQuads(const WorldMesh& mesh, int32_t fogFaces, const uint8_t* faceShades, FogScratch& scratch,
                   int nx, int ny, int nz, int parts, Mesh& fogQuads, AllocationFaults* faults) {
    destroyMesh(fogQuads);
    const int32_t totalFaces = (mesh.mesh.indexHigh + 1) / 6;
    if (fogFaces <= 0 || fogFaces > totalFaces || !mesh.mesh.vertices || nx <= 0 || ny <= 0 || nz <= 0)
        return true;
    const int n[3] = {nx, ny, nz};
    const int64_t cells = (int64_t)nx * ny * nz;
    if (cells > INT32_MAX / 6) return false;
    // The largest plane across a direction and the most planes; one plane grid of each array per part,
    // so that the parts merge planes side by side.
    const int jobs = std::max(1, std::min(parts, maxParts));
    const int64_t plane = std::max({(int64_t)ny * nz, (int64_t)nx * nz, (int64_t)nx * ny});
    const int planes = std::max({nx, ny, nz});
    uint8_t* shade = (uint8_t*)keptRoom(scratch.shade, (size_t)(jobs * plane), faults, true);
    int32_t* faceAt = (int32_t*)keptRoom(scratch.faceAt, (size_t)(jobs * plane) * sizeof(int32_t), faults);
    int32_t* planeEnds =
        (int32_t*)keptRoom(scratch.planeEnds, (size_t)(6 * planes) * sizeof(int32_t), faults);
    char* perFace =
        (char*)keptRoom(scratch.faces, (size_t)fogFaces * (sizeof(FogFace) + 3 * sizeof(int32_t)), faults);
    FogRect* rects = (FogRect*)keptRoom(scratch.quads, (size_t)fogFaces * sizeof(FogRect), faults);
    if (!shade || !faceAt || !planeEnds || !perFace || !rects) return false;
    FogFace* faces = (FogFace*)perFace;
    int32_t* quadAt = (int32_t*)(faces + fogFaces);
    int32_t* byDirection = quadAt + fogFaces; // the mergeable faces, direction by direction
    int32_t* byPlane = byDirection + fogFaces; // the same, each direction's ordered by plane

    const int32_t firstFace = totalFaces - fogFaces;
    FogSpan spans[maxParts];
    const int spanCount = planSpans(mesh, fogFaces, jobs, spans);
    if (spanCount == 0) return false;
    runParts(spanCount, [&](int p) { listFogFaces(mesh, faceShades + firstFace, spans[p], faces, quadAt); });

    // Each direction's faces in face order, each span filling its own stretch of them.
    int32_t mergeable[6], rectBase[6];
    for (int bit = 0, base = 0; bit < 6; base += mergeable[bit++]) {
        rectBase[bit] = base;
        mergeable[bit] = 0;
        for (int p = 0; p < spanCount; ++p) mergeable[bit] += spans[p].mergeable[bit];
    }
    runParts(spanCount, [&](int p) {
        int32_t listed[6];
        for (int bit = 0; bit < 6; ++bit) {
            listed[bit] = rectBase[bit];
            for (int q = 0; q < p; ++q) listed[bit] += spans[q].mergeable[bit];
        }
        for (int32_t f = spans[p].firstFace; f < spans[p].endFace; ++f)
            if (faces[f].shade) byDirection[listed[faces[f].bit]++] = f;
    });
    const int groups = std::min(spanCount, 6);
    runParts(groups, [&](int group) {
        for (int bit = group; bit < 6; bit += groups)
            orderByPlane(faces, byDirection + rectBase[bit], mergeable[bit], bit, n, byPlane + rectBase[bit],
                         planeEnds + bit * planes);
    });
    // Every plane of every direction goes to the part whose share of all mergeable faces holds its first.
    const int32_t allMergeable = rectBase[5] + mergeable[5];
    runParts(spanCount, [&](int p) {
        const int64_t from = (int64_t)allMergeable * p / spanCount,
                      to = (int64_t)allMergeable * (p + 1) / spanCount;
        for (int bit = 0; bit < 6; ++bit) {
            const int32_t* ends = planeEnds + bit * planes;
            for (int k = 0, begin = rectBase[bit]; k < n[planeAxes[bit / 2].normal];
                 begin = rectBase[bit] + ends[k++]) {
                const int32_t end = rectBase[bit] + ends[k];
                if (begin < from || begin >= to || begin == end) continue;
                mergePlane(faces, byPlane, begin, end, bit, n, shade + p * plane, faceAt + p * plane, rects,
                           quadAt);
            }
        }
    });

    runParts(spanCount, [&](int p) {
        int32_t made = 0; // the span's quads, until their first one is known below
        for (int32_t f = spans[p].firstFace; f < spans[p].endFace; ++f) made += quadAt[f] != -1;
        spans[p].firstQuad = made;
    });
    int32_t quads = 0;
    for (int p = 0; p < spanCount; ++p) {
        const int32_t made = spans[p].firstQuad;
        spans[p].firstQuad = quads;
        quads += made;
    }
    if (!allocateMeshUnfilled(fogQuads, 4 * quads, 6 * quads, faults)) return false;
    runParts(spanCount, [&](int p) {
        for (int32_t f = spans[p].firstFace, q = spans[p].firstQuad; f < spans[p].endFace; ++f) {
            if (quadAt[f] == -2) {
                putQuad(mesh.mesh, firstFace + f, faces[f], 1, 1, fogQuads, q++);
            } else if (quadAt[f] >= 0) {
                const FogRect& rect = rects[quadAt[f]];
                putQuad(mesh.mesh, firstFace + rect.startFace, faces[rect.startFace], rect.width, rect.height,
                        fogQuads, q++);
            }
        }
    });
    return true;
}
