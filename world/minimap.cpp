// world/minimap.cpp — the minimap picture, its relief mesh, and the model drawn in front of the camera.
#include "world/minimap.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <new>

#include "sim/grid.h"

// ---------------------------------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------------------------------

namespace {

int roundToInt(double v) { return (int)std::lround(v); }

// The highest y from the top down to 1 whose known cell is not Air, or 0, in the known world's column
// (x, z); `code` receives that cell's code. A column is contiguous in y, and its cells 1..height share
// one unseen code (see knownAt), cell 0 is ring.
int topOfColumn(const World& world, int x, int z, uint8_t& code) {
    const uint8_t* column = world.knownGrid.cells + cellOffset(world.knownGrid, x, 0, z);
    const uint8_t unseen = unseenCode(world, x, 1, z);
    int y = world.height;
    while (y >= 1 && (column[y] ^ unseen) == Air) --y;
    code = y >= 1 ? column[y] ^ unseen : column[0]; // cell 0 is ring, whose unseen code is Air (0)
    return y;
}

void clearMinimap(MinimapImage& image, Mesh& relief) {
    image.words.clear();
    image.words.shrink_to_fit();
    image.width = image.height = 0;
    destroyMesh(relief);
}

} // namespace

void constructMinimap(Minimap& minimap) {
    minimap.image = MinimapImage{{}, 0, 0};
    constructMesh(minimap.lowDetailTerrain);
}

void freeMinimap(Minimap& minimap) { clearMinimap(minimap.image, minimap.lowDetailTerrain); }

void buildGridMesh(Mesh& mesh, int32_t cellsX, int32_t cellsZ, AllocationFaults* faults) {
    if (cellsX < 1 || cellsZ < 1 || (int64_t)cellsX * cellsZ > ((int64_t)1 << 24)) {
        destroyMesh(mesh);
        return;
    }
    const int32_t g = cellsX + 1;
    if (!allocateMesh(mesh, g * (cellsZ + 1), 6 * cellsX * cellsZ, faults)) return; // left empty
    for (int32_t j = 0; j <= cellsZ; ++j)
        for (int32_t i = 0; i <= cellsX; ++i) {
            MeshVertex& v = mesh.vertices[g * j + i];
            v.position = Vector3((float)i, 0, (float)j);
            v.u = (float)i / cellsX;
            v.v = (float)j / cellsZ;
        }
    int32_t at = 0;
    for (int32_t i = 0; i < cellsX; ++i)
        for (int32_t j = 0; j < cellsZ; ++j) {
            const uint32_t corner = g * j + i, below = g * (j + 1) + i;
            const uint32_t triangles[6] = {corner, below, corner + 1, below, below + 1, corner + 1};
            for (uint32_t index : triangles) mesh.indices[at++] = index;
        }
}

// Sampled columns are clamped to the border ring, so a world whose size is not a multiple of the
// sampling steps still reads only its own grid.
void buildMinimap(MinimapImage& image, Mesh& relief, const World& world, float scale) {
    const int W = world.sizeX, D = world.sizeZ;
    const BlockGrid& known = world.knownGrid;
    const double wide = (double)W * scale, deep = (double)D * scale;
    if (!(scale > 0) || !gridFitsWorld(world, known) || !(wide * deep <= (double)maxMinimapPixels) ||
        !(wide <= maxMinimapPixels) || !(deep <= maxMinimapPixels))
        return clearMinimap(image, relief);
    image.width = roundToInt(wide);
    image.height = roundToInt(deep);
    const size_t words = std::max((size_t)roundToInt(wide * deep) + 1, (size_t)image.width * image.height);
    try {
        image.words.assign(words, 0);
    } catch (const std::bad_alloc&) {
        return clearMinimap(image, relief);
    }

    const int cellsX = image.width / 8, cellsZ = image.height / 8;
    buildGridMesh(relief, cellsX, cellsZ);

    auto column = [&](double v, int size) { return std::min(roundToInt(v), size + 1); };
    std::vector<int> sampledZ; // the same for every px: rounded once
    try {
        sampledZ.resize((size_t)image.height);
    } catch (const std::bad_alloc&) {
        return clearMinimap(image, relief);
    }
    for (int pz = 0; pz < image.height; ++pz) sampledZ[pz] = column(pz / scale + 1.0, D);
    for (int px = 0; px < image.width; ++px) {
        const int x = column(px / scale + 1.0, W);
        for (int pz = 0; pz < image.height; ++pz) {
            uint8_t code;
            topOfColumn(world, x, sampledZ[pz], code);
            image.words[(size_t)px + (size_t)image.width * pz] = blockColour[code];
        }
    }
    if (relief.vertexHigh < 0) return;

    for (int gx = 0; gx <= cellsX; ++gx)
        for (int gz = 0; gz <= cellsZ; ++gz) {
            uint8_t code;
            const int top =
                topOfColumn(world, column(8.0 * gx / scale + 1, W), column(8.0 * gz / scale + 1, D), code);
            relief.vertices[(cellsX + 1) * gz + gx].position.y = top * scale / 2;
        }
    computeNormals(relief);
    for (int32_t i = 0; i <= relief.vertexHigh; ++i) relief.vertices[i].position.y /= 4;
    scaleMesh(relief, 0.0625f);
}

// ---------------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------------

Vector3 minimapCentre(const Camera& camera) {
    return camera.eye + camera.forward * 10 - camera.right * 3 - camera.up * 3;
}

Vector3 viewMarkerCorner(const Vector3& centre, const Vector3& viewOrigin) {
    return minimapPointOf(centre, viewOrigin);
}

Vector3 minimapPointOf(const Vector3& centre, const Vector3& cell) {
    return Vector3(centre.x + (cell.x - 512) / 512, centre.y + cell.y / 512, centre.z + (cell.z - 512) / 512);
}

namespace {

// The alpha of the marker's sides; its edges are full white.
constexpr uint8_t markerSideAlpha = 96;

// The four sides of a box 0.125 wide and 0.04296875 high (the view box's 64 x 22 cells at the model's
// scale) from corner v, and the eight edges of its bottom and top: no top or bottom face.
void drawViewMarker(const Vector3& v) {
    const float w = 0.125f, h = 0.04296875f;
    const float sides[16][3] = {{v.x, v.y, v.z},
                                {v.x, v.y, v.z + w},
                                {v.x, v.y + h, v.z + w},
                                {v.x, v.y + h, v.z},
                                {v.x, v.y, v.z + w},
                                {v.x + w, v.y, v.z + w},
                                {v.x + w, v.y + h, v.z + w},
                                {v.x, v.y + h, v.z + w},
                                {v.x + w, v.y, v.z + w},
                                {v.x + w, v.y, v.z},
                                {v.x + w, v.y + h, v.z},
                                {v.x + w, v.y + h, v.z + w},
                                {v.x + w, v.y, v.z},
                                {v.x, v.y, v.z},
                                {v.x, v.y + h, v.z},
                                {v.x + w, v.y + h, v.z}};
    glEnable(GL_BLEND);
    glColor4ub(255, 255, 255, markerSideAlpha);
    glBegin(GL_QUADS);
    for (const auto& p : sides) glVertex3f(p[0], p[1], p[2]);
    glEnd();
    glDisable(GL_BLEND);
    glColor4ub(255, 255, 255, 255);
    const float t = v.y + h;
    const float edges[16][3] = {
        {v.x, v.y, v.z},         {v.x, v.y, v.z + w},   {v.x, v.y, v.z + w},   {v.x + w, v.y, v.z + w},
        {v.x + w, v.y, v.z + w}, {v.x + w, v.y, v.z},   {v.x + w, v.y, v.z},   {v.x, v.y, v.z},
        {v.x, t, v.z + w},       {v.x, t, v.z},         {v.x + w, t, v.z + w}, {v.x, t, v.z + w},
        {v.x + w, t, v.z},       {v.x + w, t, v.z + w}, {v.x, t, v.z},         {v.x + w, t, v.z}};
    glBegin(GL_LINES);
    for (const auto& p : edges) glVertex3f(p[0], p[1], p[2]);
    glEnd();
}

// Unselected units in the body's blue, selected ones in a light cyan that stands out on any terrain.
void drawDots(const Vector3& centre, const std::vector<MinimapDot>& dots) {
    glPointSize(5);
    glBegin(GL_POINTS);
    for (const MinimapDot& dot : dots) {
        if (dot.selected)
            glColor4ub(170, 255, 255, 255);
        else
            glColor4ub(40, 90, 255, 255);
        const Vector3 p = minimapPointOf(centre, dot.cell + Vector3(0.5f, 0, 0.5f));
        glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
    glPointSize(1);
    glColor4ub(255, 255, 255, 255);
}

} // namespace

void drawMinimapModel(const Camera& camera, const Vector3& viewOrigin, uint32_t minimapTexture,
                      const Mesh& lowDetailTerrain, const std::vector<MinimapDot>& dots) {
    glEnable(GL_TEXTURE_2D);
    glColor4ub(255, 255, 255, 255);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, minimapTexture);
    applyCamera(camera);
    const Vector3 m = minimapCentre(camera);
    glBegin(GL_QUADS); // s runs with world x, t with world z
    glTexCoord2f(0, 0);
    glVertex3f(m.x - 1, m.y, m.z - 1);
    glTexCoord2f(0, 1);
    glVertex3f(m.x - 1, m.y, m.z + 1);
    glTexCoord2f(1, 1);
    glVertex3f(m.x + 1, m.y, m.z + 1);
    glTexCoord2f(1, 0);
    glVertex3f(m.x + 1, m.y, m.z - 1);
    glEnd();

    glEnable(GL_LIGHTING);
    glPushMatrix();
    glTranslatef(m.x - 1, m.y, m.z - 1);
    drawMesh(lowDetailTerrain);
    glPopMatrix();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);

    glDisable(GL_DEPTH_TEST);
    drawViewMarker(viewMarkerCorner(m, viewOrigin));
    drawDots(m, dots);
}
