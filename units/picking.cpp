// units/picking.cpp — mouse rays against unit bodies and the world mesh's face records.
#include "units/picking.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>

#include "render/camera.h"
#include "sim/grid.h"
#include "sim/unit.h"
#include "units/unit_meshes.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

namespace {

// Where the mouse line crosses one axis-aligned plane. For a given ray this depends only on the plane,
// not on the face, so one crossing serves every face that lies in that plane.
struct PlaneCrossing {
    float floors[3]; // floor of each component of the crossing point; not finite when the point is not
    float distance;  // from the eye to the crossing point
    Vector3 point;
    bool crosses; // false when the ray runs parallel to the plane
};

// The cells of one layer that the mouse line can touch, a cell wider on every side than the line's
// crossings with the layer's bottom and top planes; unbounded where the line has no finite crossings.
struct LayerReach {
    float lowX, highX, lowZ, highZ;
};

struct GlTransform {
    GLdouble modelview[16];
    GLdouble projection[16];
    GLint viewport[4];
};

} // namespace

// Planes 0..planeTableSize - 1 of each axis are worked out once per pick: the view box spans at most
// 64 cells, so its faces lie in planes 0..64. Faces in other planes are worked out one by one, the same way.
constexpr int planeTableSize = 65;

static const Vector3 farOffset(100000, 100000, 100000);

// ---------------------------------------------------------------------------------------------------
// Window conversions
// ---------------------------------------------------------------------------------------------------

static GlTransform readGlTransform() {
    GlTransform t;
    glGetDoublev(GL_MODELVIEW_MATRIX, t.modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, t.projection);
    glGetIntegerv(GL_VIEWPORT, t.viewport);
    return t;
}

Vector3 unprojectMouse(float x, float y, float depth, int32_t windowHeight) {
    GlTransform t = readGlTransform();
    GLdouble px = 0, py = 0, pz = 0;
    gluUnProject(x, (double)windowHeight - y - 1, depth, t.modelview, t.projection, t.viewport, &px, &py,
                 &pz);
    return Vector3((float)px, (float)py, (float)pz);
}

void projectMeshVertices(const Mesh& mesh, std::vector<Vector3>& out, int32_t windowHeight) {
    GlTransform t = readGlTransform();
    out.assign((size_t)(mesh.vertexHigh + 1), Vector3());
    for (int32_t i = 0; i <= mesh.vertexHigh; ++i) {
        const Vector3& p = mesh.vertices[i].position;
        GLdouble wx = 0, wy = 0, wz = 0;
        gluProject(p.x, p.y, p.z, t.modelview, t.projection, t.viewport, &wx, &wy, &wz);
        out[i] = Vector3((float)wx, (float)(windowHeight - wy - 1), (float)wz);
    }
}

// ---------------------------------------------------------------------------------------------------
// Meshes and units
// ---------------------------------------------------------------------------------------------------

// The eye in the current model space: the inverse of a modelview made of a rotation and a translation.
static Vector3 modelviewEye() {
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    return Vector3((float)-(m[0] * m[12] + m[1] * m[13] + m[2] * m[14]),
                   (float)-(m[4] * m[12] + m[5] * m[13] + m[6] * m[14]),
                   (float)-(m[8] * m[12] + m[9] * m[13] + m[10] * m[14]));
}

TrianglePick pickMeshTriangle(const Mesh& mesh, const Vector3& mouse, int32_t windowHeight, PickScratch& scratch) {
    std::vector<Vector3>& projected = scratch.projected;
    Vector3 e = modelviewEye();
    projectMeshVertices(mesh, projected, windowHeight);
    Vector3 d = unprojectMouse(mouse.x, mouse.y, 0, windowHeight) - e;

    Vector3 best = farOffset;
    float bestLength = length(best);
    int32_t start = -1;
    for (int32_t i = 0; i + 2 <= mesh.indexHigh; i += 3) {
        const uint32_t* corner = mesh.indices + i;
        const Vector3 &p0 = projected[corner[0]], &p1 = projected[corner[1]], &p2 = projected[corner[2]];
        int s = orientSign(p0, p1, p2);
        // Either winding counts; a zero sign (the pointer on an edge, or no area) misses.
        if (s == 0 || orientSign(p0, p1, mouse) != s || orientSign(p1, p2, mouse) != s ||
            orientSign(p2, p0, mouse) != s)
            continue;
        const Vector3& v0 = mesh.vertices[corner[0]].position;
        Vector3 n = cross(mesh.vertices[corner[1]].position - v0, mesh.vertices[corner[2]].position - v0);
        // Both dots are floats, so t is the quotient of two floats rounded to float. A ray in the
        // triangle's plane gives an infinite or undefined t, whose length never compares less.
        float t = dot(v0 - e, n) / dot(d, n);
        Vector3 offset = d * t;
        float offsetLength = length(offset);
        if (offsetLength < bestLength) {
            best = offset;
            bestLength = offsetLength;
            start = i;
        }
    }
    return {e + best, start};
}

UnitPick pickUnit(const UnitRoster& roster, const UnitMeshes& unitMeshes, const Camera& camera,
                  const Vector3& viewMin, const Vector3& viewMax, const Vector3& mouse, int32_t windowHeight,
                  PickScratch& scratch) {
    UnitPick pick = {Vector3(0, 0, 0), -1};
    applyCamera(camera);
    for (int32_t i = 1; i <= roster.last; ++i) {
        const Unit& unit = roster.slots[i];
        if (!unitInView(unit, viewMin, viewMax)) continue;
        Vector3 rel = cellVector(unit.position) - viewMin;
        glPushMatrix();
        glTranslated(rel.x, rel.y, rel.z);
        TrianglePick hit = pickMeshTriangle(unitMeshes.meshes[unit.meshIndex], mouse, windowHeight, scratch);
        glPopMatrix();
        if (hit.triangleStart < 0) continue;
        Vector3 point = hit.point + rel;
        if (pick.unit == -1 || length(point - camera.eye) < length(pick.point - camera.eye))
            pick = {point, i};
    }
    return pick;
}

// ---------------------------------------------------------------------------------------------------
// Blocks
// ---------------------------------------------------------------------------------------------------

static float component(const Vector3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

// The crossing of the mouse line eye + d * t with the plane where the axis's coordinate is `plane`.
// t and every component of the point are rounded to float; the floors stay floats, so a ray that meets
// the plane at no finite point only ever gives comparisons that fail, never an integer conversion.
static PlaneCrossing crossPlane(int axis, int64_t plane, const Vector3& eye, const Vector3& d) {
    PlaneCrossing c = {};
    float along = component(d, axis);
    c.crosses = along != 0;
    if (!c.crosses) return c;
    float t = ((float)plane - component(eye, axis)) / along;
    c.point = d * t + eye;
    c.floors[0] = std::floor(c.point.x);
    c.floors[1] = std::floor(c.point.y);
    c.floors[2] = std::floor(c.point.z);
    c.distance = length(c.point - eye);
    return c;
}

// Within a layer the line runs straight from its bottom crossing to its top one, so every face it meets
// there lies between them. The extra cell on each side covers the rounding of the separate crossings.
static LayerReach layerReach(const PlaneCrossing& bottom, const PlaneCrossing& top) {
    const float inf = INFINITY;
    LayerReach all = {-inf, inf, -inf, inf};
    if (!bottom.crosses || !top.crosses) return all;
    const Vector3 &a = bottom.point, &b = top.point;
    if (!std::isfinite(a.x) || !std::isfinite(a.z) || !std::isfinite(b.x) || !std::isfinite(b.z)) return all;
    return {std::floor(std::fmin(a.x, b.x)) - 1, std::floor(std::fmax(a.x, b.x)) + 1,
            std::floor(std::fmin(a.z, b.z)) - 1, std::floor(std::fmax(a.z, b.z)) + 1};
}

BlockPick pickBlock(const WorldMesh& mesh, const Camera& camera, const Vector3& mouse, int32_t windowHeight) {
    const Vector3 eye = camera.eye;
    Vector3 d = unprojectMouse(mouse.x, mouse.y, 0, windowHeight) - eye;

    PlaneCrossing planes[3][planeTableSize];
    for (int axis = 0; axis < 3; ++axis)
        for (int64_t plane = 0; plane < planeTableSize; ++plane)
            planes[axis][plane] = crossPlane(axis, plane, eye, d);
    // Most records lie nowhere near the line: the layer's reach turns them away before any face test.
    LayerReach layers[planeTableSize - 1];
    for (int y = 0; y < planeTableSize - 1; ++y) layers[y] = layerReach(planes[1][y], planes[1][y + 1]);

    // The nearest explored face and the nearest unexplored one apart: unexplored space is drawn behind
    // everything explored, so it is picked only where no explored face lies on the line.
    Vector3 bestPoint[2] = {eye + farOffset, eye + farOffset};
    float bestDistance[2] = {length(bestPoint[0] - eye), length(bestPoint[1] - eye)};
    int32_t bestRecord[2] = {-1, -1};
    for (int32_t j = 0; j < mesh.faceRecordCount; ++j) {
        const FaceRecord& r = mesh.faceRecords[j];
        if (r.code == Fog) continue;
        const int u = r.code == Border;
        if (r.cellY >= 0 && r.cellY < planeTableSize - 1) {
            const LayerReach& reach = layers[r.cellY];
            float x = (float)r.cellX, z = (float)r.cellZ;
            if (x < reach.lowX || x > reach.highX || z < reach.lowZ || z > reach.highZ) continue;
        }
        const int32_t cell[3] = {r.cellX, r.cellY, r.cellZ};
        for (unsigned mask = r.faceMask & 63; mask != 0; mask &= mask - 1) {
            int k = __builtin_ctz(mask); // the faces in their order -x, +x, -y, +y, -z, +z
            int axis = k >> 1;
            int64_t plane = (int64_t)cell[axis] + (k & 1); // the -side face lies in the cell's own plane
            PlaneCrossing far;
            const PlaneCrossing* c = &far;
            if (plane >= 0 && plane < planeTableSize)
                c = &planes[axis][plane];
            else
                far = crossPlane(axis, plane, eye, d);
            int b = axis == 0 ? 1 : 0, e = axis == 2 ? 1 : 2;
            bool hit = c->crosses & (c->floors[b] == (float)cell[b]) & (c->floors[e] == (float)cell[e]);
            if (hit && c->distance < bestDistance[u]) {
                bestDistance[u] = c->distance;
                bestPoint[u] = c->point;
                bestRecord[u] = j;
            }
        }
    }
    const int u = bestRecord[0] < 0 ? 1 : 0;
    if (bestRecord[u] < 0) return {bestPoint[u], Vector3(-1, -1, -1)};
    const FaceRecord& r = mesh.faceRecords[bestRecord[u]];
    return {bestPoint[u], Vector3((float)r.cellX, (float)r.cellY, (float)r.cellZ)};
}
