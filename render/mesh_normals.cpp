// render/mesh_normals.cpp — vertex normals from the triangles, four at a time where SSE2 is there.
//
// Every value is formed with the operations of cross() and length() (geometry/vector3.cpp): edge
// differences in float, products and sums in double, one rounding to float, then a float division.
// IEEE arithmetic rounds each of those the same in a vector lane as in a scalar register, so the
// vector and the scalar paths give the same bits; the mesh tests hold them to the scalar helpers.
#include "render/mesh.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// ---------------------------------------------------------------------------------------------------
// Scalar forms
// ---------------------------------------------------------------------------------------------------

// In a mesh whose index list is 0, 1, 2, 3, ... this is the vertex's own triangle. A tiny but non-zero
// triangle, usable in the sums, is not used here.
Vector3 fallbackNormal(const Mesh& mesh, int32_t vertex) {
    int32_t t = (vertex / 3) * 3;
    if (t + 2 > mesh.indexHigh) return Vector3();
    const uint32_t* corner = mesh.indices + t;
    const Vector3& a = mesh.vertices[corner[0]].position;
    Vector3 face = cross(mesh.vertices[corner[1]].position - a, mesh.vertices[corner[2]].position - a);
    float faceLen = length(face);
    return faceLen >= 0.00001f ? face / faceLen : Vector3();
}

// ---------------------------------------------------------------------------------------------------
// Batches
// ---------------------------------------------------------------------------------------------------

// Work goes in batches laid out as structures of arrays: a gather loop, an arithmetic loop whose
// iterations are independent (so that the processor overlaps their long square-root and division
// chains), and a scatter loop.
namespace {

const int batchSize = 64; // a multiple of 4

struct Batch {
    alignas(16) float x[batchSize], y[batchSize], z[batchSize];
    alignas(16) float len[batchSize];
};

} // namespace

#if defined(__SSE2__)

// (float)((double)a * b - (double)c * d) per lane: one component of cross().
static inline __m128 productDifference(__m128 a, __m128 b, __m128 c, __m128 d) {
    __m128d low = _mm_sub_pd(_mm_mul_pd(_mm_cvtps_pd(a), _mm_cvtps_pd(b)),
                             _mm_mul_pd(_mm_cvtps_pd(c), _mm_cvtps_pd(d)));
    a = _mm_movehl_ps(a, a), b = _mm_movehl_ps(b, b), c = _mm_movehl_ps(c, c), d = _mm_movehl_ps(d, d);
    __m128d high = _mm_sub_pd(_mm_mul_pd(_mm_cvtps_pd(a), _mm_cvtps_pd(b)),
                              _mm_mul_pd(_mm_cvtps_pd(c), _mm_cvtps_pd(d)));
    return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
}

// (double)x * x + (double)y * y + (double)z * z per lane, summed left to right: lanes 0, 1 in low and
// 2, 3 in high.
static inline void squareSums4(__m128 x, __m128 y, __m128 z, __m128d& low, __m128d& high) {
    auto half = [](__m128 x, __m128 y, __m128 z) {
        __m128d dx = _mm_cvtps_pd(x), dy = _mm_cvtps_pd(y), dz = _mm_cvtps_pd(z);
        return _mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)), _mm_mul_pd(dz, dz));
    };
    low = half(x, y, z);
    high = half(_mm_movehl_ps(x, x), _mm_movehl_ps(y, y), _mm_movehl_ps(z, z));
}

static inline __m128 sqrtToFloat(__m128d low, __m128d high) {
    return _mm_movelh_ps(_mm_cvtpd_ps(_mm_sqrt_pd(low)), _mm_cvtpd_ps(_mm_sqrt_pd(high)));
}

// (float)sqrt((double)x * x + (double)y * y + (double)z * z) per lane: length().
static inline __m128 length4(__m128 x, __m128 y, __m128 z) {
    __m128d low, high;
    squareSums4(x, y, z, low, high);
    return sqrtToFloat(low, high);
}

// The sums of squares whose length() is exactly 1.0f: an interval, because the square root and both
// roundings are monotonic, found by bisecting the bit patterns of positive doubles (ordered as their
// values) with the very operations of length(). A vector just normalised almost always lies in it, and
// its normalisation is then itself (x / 1.0f is x), with no square root or division.
struct UnitSums {
    double low, high; // both ends included
};

static UnitSums findUnitSums() {
    auto bits = [](double d) {
        uint64_t b;
        std::memcpy(&b, &d, sizeof b);
        return b;
    };
    auto value = [](uint64_t b) {
        double d;
        std::memcpy(&d, &b, sizeof d);
        return d;
    };
    auto root = [](double sum) { return (float)std::sqrt(sum); };
    // First sum whose length is at least 1, and first whose length is above 1, between 0.5 and 2.
    uint64_t from = bits(0.5), to = bits(2.0);
    while (from < to) {
        uint64_t mid = from + (to - from) / 2;
        if (root(value(mid)) >= 1.0f)
            to = mid;
        else
            from = mid + 1;
    }
    const uint64_t first = from;
    to = bits(2.0);
    while (from < to) {
        uint64_t mid = from + (to - from) / 2;
        if (root(value(mid)) > 1.0f)
            to = mid;
        else
            from = mid + 1;
    }
    return UnitSums{value(first), value(from - 1)};
}

#endif

// Replaces the edge pairs (e in x, y, z; f in fx, fy, fz) by cross(e, f) in x, y, z and its length in len.
static void crossBatch(Batch& b, const float* fx, const float* fy, const float* fz, int count) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4) {
        __m128 ex = _mm_load_ps(b.x + i), ey = _mm_load_ps(b.y + i), ez = _mm_load_ps(b.z + i);
        __m128 gx = _mm_load_ps(fx + i), gy = _mm_load_ps(fy + i), gz = _mm_load_ps(fz + i);
        __m128 x = productDifference(ey, gz, ez, gy);
        __m128 y = productDifference(ez, gx, ex, gz);
        __m128 z = productDifference(ex, gy, ey, gx);
        _mm_store_ps(b.x + i, x), _mm_store_ps(b.y + i, y), _mm_store_ps(b.z + i, z);
        _mm_store_ps(b.len + i, length4(x, y, z));
    }
#endif
    for (; i < count; ++i) {
        Vector3 c = cross(Vector3(b.x[i], b.y[i], b.z[i]), Vector3(fx[i], fy[i], fz[i]));
        b.x[i] = c.x, b.y[i] = c.y, b.z[i] = c.z;
        b.len[i] = length(c);
    }
}

static void lengthBatch(Batch& b, int count) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4)
        _mm_store_ps(b.len + i, length4(_mm_load_ps(b.x + i), _mm_load_ps(b.y + i), _mm_load_ps(b.z + i)));
#endif
    for (; i < count; ++i) b.len[i] = length(Vector3(b.x[i], b.y[i], b.z[i]));
}

static void divideBatch(Batch& b, int count) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4) {
        __m128 len = _mm_load_ps(b.len + i);
        _mm_store_ps(b.x + i, _mm_div_ps(_mm_load_ps(b.x + i), len));
        _mm_store_ps(b.y + i, _mm_div_ps(_mm_load_ps(b.y + i), len));
        _mm_store_ps(b.z + i, _mm_div_ps(_mm_load_ps(b.z + i), len));
    }
#endif
    for (; i < count; ++i) b.x[i] /= b.len[i], b.y[i] /= b.len[i], b.z[i] /= b.len[i];
}

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Unit normals of `count` consecutive triangles, the first at index position 3 * firstTriangle; NaN in
// every component of a triangle with no area (0 / 0), so that the vertices it touches fail the length
// test of finishNormals.
static void triangleNormals(const Mesh& mesh, int32_t firstTriangle, int32_t count, Vector3* normals) {
    Batch b;
    alignas(16) float fx[batchSize], fy[batchSize], fz[batchSize];
    for (int32_t done = 0; done < count; done += batchSize) {
        const int n = count - done < batchSize ? count - done : batchSize;
        const uint32_t* corner = mesh.indices + 3 * (firstTriangle + done);
        for (int i = 0; i < n; ++i, corner += 3) {
            const Vector3& a = mesh.vertices[corner[0]].position;
            Vector3 e = mesh.vertices[corner[1]].position - a, f = mesh.vertices[corner[2]].position - a;
            b.x[i] = e.x, b.y[i] = e.y, b.z[i] = e.z;
            fx[i] = f.x, fy[i] = f.y, fz[i] = f.z;
        }
        crossBatch(b, fx, fy, fz, n);
        divideBatch(b, n); // 0 / 0: NaN in every component of a faceless triangle
        for (int i = 0; i < n; ++i) normals[done + i] = Vector3(b.x[i], b.y[i], b.z[i]);
    }
}

// The last step of computeNormals for `count` vertices from firstVertex, whose summed normals are the
// float triples at sums + i * stride (possibly the vertices' own normals): each sum over its length, or
// the fallback normal when that length is below 0.00001 or NaN.
static void finishNormals(Mesh& mesh, int32_t firstVertex, int32_t count, const float* sums,
                          ptrdiff_t stride) {
    Batch b;
    for (int32_t done = 0; done < count; done += batchSize) {
        const int n = count - done < batchSize ? count - done : batchSize;
        const float* s = sums + done * stride;
        for (int i = 0; i < n; ++i, s += stride) b.x[i] = s[0], b.y[i] = s[1], b.z[i] = s[2];
        lengthBatch(b, n);
        alignas(16) float len[batchSize];
        for (int i = 0; i < n; ++i) len[i] = b.len[i];
        divideBatch(b, n);
        for (int i = 0; i < n; ++i) {
            const int32_t vertex = firstVertex + done + i;
            // The test is false for NaN as well.
            mesh.vertices[vertex].normal =
                len[i] >= 0.00001f ? Vector3(b.x[i], b.y[i], b.z[i]) : fallbackNormal(mesh, vertex);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Quads
// ---------------------------------------------------------------------------------------------------

// One quad, scalar: the sums its four vertices collect from its two triangles, in index-list order.
static void quadNormal(Mesh& mesh, int32_t quad, DeferredNormals* deferred) {
    const uint32_t* corner = mesh.indices + 6 * quad;
    Vector3 face[2];
    for (int k = 0; k < 2; ++k) {
        const Vector3& a = mesh.vertices[corner[3 * k]].position;
        Vector3 c = cross(mesh.vertices[corner[3 * k + 1]].position - a,
                          mesh.vertices[corner[3 * k + 2]].position - a);
        face[k] = c / length(c);
    }
    const Vector3 first = Vector3() + face[0], second = Vector3() + face[1], both = first + face[1];
    const Vector3 sums[4] = {both, first, both, second};
    for (int c = 0; c < 4; ++c) {
        const int32_t vertex = 4 * quad + c;
        const float len = length(sums[c]);
        if (len >= 0.00001f)
            mesh.vertices[vertex].normal = sums[c] / len;
        else if (deferred)
            deferred->vertices[deferred->count++] = vertex;
        else
            mesh.vertices[vertex].normal = fallbackNormal(mesh, vertex);
    }
}

#if defined(__SSE2__)

// Positions of one triangle corner (offset `corner` within each quad's index entries) of four quads.
static inline void loadCorner(const Mesh& mesh, const uint32_t* const entries[4], int corner, __m128& x,
                              __m128& y, __m128& z) {
    __m128 p[4];
    for (int lane = 0; lane < 4; ++lane)
        p[lane] = _mm_loadu_ps(&mesh.vertices[entries[lane][corner]].position.x);
    _MM_TRANSPOSE4_PS(p[0], p[1], p[2], p[3]);
    x = p[0], y = p[1], z = p[2];
}

// Unit normal of the triangle at index-list offset 3 * k of four quads.
static inline void triangleNormal4(const Mesh& mesh, const uint32_t* const entries[4], int k, __m128& x,
                                   __m128& y, __m128& z) {
    __m128 ax, ay, az, bx, by, bz, cx, cy, cz;
    loadCorner(mesh, entries, 3 * k, ax, ay, az);
    loadCorner(mesh, entries, 3 * k + 1, bx, by, bz);
    loadCorner(mesh, entries, 3 * k + 2, cx, cy, cz);
    __m128 ex = _mm_sub_ps(bx, ax), ey = _mm_sub_ps(by, ay), ez = _mm_sub_ps(bz, az);
    __m128 fx = _mm_sub_ps(cx, ax), fy = _mm_sub_ps(cy, ay), fz = _mm_sub_ps(cz, az);
    x = productDifference(ey, fz, ez, fy);
    y = productDifference(ez, fx, ex, fz);
    z = productDifference(ex, fy, ey, fx);
    __m128 len = length4(x, y, z);
    x = _mm_div_ps(x, len), y = _mm_div_ps(y, len), z = _mm_div_ps(z, len);
}

// Lanes 0..2 of n as a vertex normal.
static inline void storeNormal(MeshVertex& vertex, __m128 n) {
    _mm_storel_pi((__m64*)&vertex.normal.x, n);
    _mm_store_ss(&vertex.normal.z, _mm_movehl_ps(n, n));
}

static void quadNormals4(Mesh& mesh, const int32_t* quads, DeferredNormals* deferred) {
    const __m128 zero = _mm_setzero_ps();
    const uint32_t* const entries[4] = {mesh.indices + 6 * quads[0], mesh.indices + 6 * quads[1],
                                        mesh.indices + 6 * quads[2], mesh.indices + 6 * quads[3]};
    __m128 ax, ay, az, bx, by, bz;
    triangleNormal4(mesh, entries, 0, ax, ay, az);
    triangleNormal4(mesh, entries, 1, bx, by, bz);
    // The sums as the whole-mesh pass forms them, starting from +0: vertex 4k + 1 gets the first
    // triangle, 4k + 3 the second, 4k and 4k + 2 the first and then the second.
    __m128 nx[3] = {_mm_add_ps(zero, ax), _mm_add_ps(zero, bx), _mm_add_ps(_mm_add_ps(zero, ax), bx)};
    __m128 ny[3] = {_mm_add_ps(zero, ay), _mm_add_ps(zero, by), _mm_add_ps(_mm_add_ps(zero, ay), by)};
    __m128 nz[3] = {_mm_add_ps(zero, az), _mm_add_ps(zero, bz), _mm_add_ps(_mm_add_ps(zero, az), bz)};
    int usable[3];
    static const UnitSums unit = findUnitSums();
    const __m128d unitLow = _mm_set1_pd(unit.low), unitHigh = _mm_set1_pd(unit.high);
    for (int k = 0; k < 3; ++k) {
        __m128d low, high;
        squareSums4(nx[k], ny[k], nz[k], low, high);
        // The sums of one triangle are its unit normal, whose length is mostly exactly 1 (false for NaN):
        // then the sums are already the normals.
        const __m128d lowUnit = _mm_and_pd(_mm_cmpge_pd(low, unitLow), _mm_cmple_pd(low, unitHigh));
        const __m128d highUnit = _mm_and_pd(_mm_cmpge_pd(high, unitLow), _mm_cmple_pd(high, unitHigh));
        if (k < 2 && (_mm_movemask_pd(_mm_and_pd(lowUnit, highUnit))) == 3) {
            usable[k] = 15;
            continue;
        }
        __m128 len = sqrtToFloat(low, high);
        usable[k] = _mm_movemask_ps(_mm_cmpge_ps(len, _mm_set1_ps(0.00001f))); // false for NaN
        nx[k] = _mm_div_ps(nx[k], len), ny[k] = _mm_div_ps(ny[k], len), nz[k] = _mm_div_ps(nz[k], len);
    }
    const int sumOf[4] = {2, 0, 2, 1};
    if ((usable[0] & usable[1] & usable[2]) == 15) {
        // Every sum usable: the normals go out as whole vectors, a quad's lane at a time.
        __m128 t[3][4]; // by sum and lane: x, y, z, 0
        for (int k = 0; k < 3; ++k) {
            t[k][0] = nx[k], t[k][1] = ny[k], t[k][2] = nz[k], t[k][3] = zero;
            _MM_TRANSPOSE4_PS(t[k][0], t[k][1], t[k][2], t[k][3]);
        }
        for (int lane = 0; lane < 4; ++lane) {
            MeshVertex* vertex = mesh.vertices + 4 * quads[lane];
            storeNormal(vertex[0], t[2][lane]);
            storeNormal(vertex[1], t[0][lane]);
            storeNormal(vertex[2], t[2][lane]);
            storeNormal(vertex[3], t[1][lane]);
        }
        return;
    }
    alignas(16) float x[3][4], y[3][4], z[3][4];
    for (int k = 0; k < 3; ++k)
        _mm_store_ps(x[k], nx[k]), _mm_store_ps(y[k], ny[k]), _mm_store_ps(z[k], nz[k]);
    for (int lane = 0; lane < 4; ++lane)
        for (int c = 0; c < 4; ++c) {
            const int k = sumOf[c];
            const int32_t vertex = 4 * quads[lane] + c;
            if ((usable[k] >> lane) & 1)
                mesh.vertices[vertex].normal = Vector3(x[k][lane], y[k][lane], z[k][lane]);
            else if (deferred)
                deferred->vertices[deferred->count++] = vertex;
            else
                mesh.vertices[vertex].normal = fallbackNormal(mesh, vertex);
        }
}

#endif

void computeQuadNormals(Mesh& mesh, const int32_t* quads, int32_t count, DeferredNormals* deferred) {
    int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4) quadNormals4(mesh, quads + i, deferred);
#endif
    for (; i < count; ++i) quadNormal(mesh, quads[i], deferred);
}

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// A faceless triangle adds NaN, which no later sum undoes: its corners take the fallback whatever their
// other triangles added. Triangles go in batches so that the normals of a batch are formed side by side.
void computeNormals(Mesh& mesh) {
    if (!mesh.vertices) return;
    for (int32_t i = 0; i <= mesh.vertexHigh; ++i) mesh.vertices[i].normal = Vector3();
    const int32_t triangleCount = (mesh.indexHigh + 1) / 3;
    const int32_t batch = 256;
    Vector3 face[batch];
    for (int32_t first = 0; first < triangleCount; first += batch) {
        int32_t count = triangleCount - first < batch ? triangleCount - first : batch;
        triangleNormals(mesh, first, count, face);
        for (int32_t t = 0; t < count; ++t) {
            const uint32_t* corner = mesh.indices + 3 * (first + t);
            mesh.vertices[corner[0]].normal += face[t];
            mesh.vertices[corner[1]].normal += face[t];
            mesh.vertices[corner[2]].normal += face[t];
        }
    }
    finishNormals(mesh, 0, mesh.vertexHigh + 1, &mesh.vertices[0].normal.x,
                  sizeof(MeshVertex) / sizeof(float));
}
