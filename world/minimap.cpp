// world/minimap.cpp — the minimap picture, its relief mesh, and the model drawn in front of the camera.
#include "world/minimap.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <new>

#include "render/window_point.h"
#include "sim/grid.h"

// ---------------------------------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------------------------------

namespace {

int roundToInt(double v) { return (int)std::lround(v); }

// The surface of the known world's column (x, z): the highest y from the top down to 1 whose known cell
// is neither Air, Fog nor unseen, with `code` that cell's code. A column without one is either still
// unexplored, if any of its cells is unseen (then the top, y = height, and Border's code), or open to
// the bottom (0 and cell 0's code, which is ring, whose unseen code is Air). A column is contiguous in
// y, and its cells 1..height share one unseen code (see knownAt), whose stored form is 0.
int topOfColumn(const World& world, int x, int z, uint8_t& code) {
    const uint8_t* column = world.knownGrid.cells + cellOffset(world.knownGrid, x, 0, z);
    const uint8_t unseen = unseenCode(world, x, 1, z);
    bool anyUnseen = false;
    for (int y = world.height; y >= 1; --y) {
        const uint8_t known = column[y] ^ unseen;
        anyUnseen |= column[y] == 0 && unseen != Air;
        if (known == Air || known == Fog || (column[y] == 0 && unseen != Air)) continue;
        code = known;
        return y;
    }
    code = anyUnseen ? unseen : column[0];
    return anyUnseen ? world.height : 0;
}

// Column `p / scale + 1` rounded, the column that pixel p samples, held within the border ring.
int sampledColumn(int p, float scale, int size) { return std::min(roundToInt(p / scale + 1.0), size + 1); }

void clearMinimap(MinimapImage& image, Mesh& relief) {
    image.words.clear();
    image.words.shrink_to_fit();
    image.width = image.height = 0;
    image.scale = 0;
    image.changed = -1;
    destroyMesh(relief);
}

} // namespace

void constructMinimap(Minimap& minimap) {
    minimap.image = MinimapImage{{}, 0, 0, 0, 0};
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
    image.scale = scale;
    image.changed = -1;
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
    for (int pz = 0; pz < image.height; ++pz) sampledZ[pz] = sampledColumn(pz, scale, D);
    for (int px = 0; px < image.width; ++px) {
        const int x = sampledColumn(px, scale, W);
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

namespace {

// The pixel along one axis that samples column c of a world `size` columns wide, or -1 for none.
int pixelOfColumn(int c, float scale, int size, int pixels) {
    const int p = roundToInt((c - 1.0) * scale);
    return p >= 0 && p < pixels && sampledColumn(p, scale, size) == c ? p : -1;
}

void paintPixel(MinimapImage& image, const World& world, int px, int pz, bool& painted) {
    uint8_t code;
    topOfColumn(world, sampledColumn(px, image.scale, world.sizeX), sampledColumn(pz, image.scale, world.sizeZ),
                code);
    uint32_t& word = image.words[(size_t)px + (size_t)image.width * pz];
    if (word == blockColour[code]) return;
    word = blockColour[code];
    painted = true;
    image.changed = -1;
}

bool pictureFitsWorld(const MinimapImage& image, const World& world) {
    return image.width > 0 && image.scale > 0 && gridFitsWorld(world, world.knownGrid) &&
           image.words.size() >= (size_t)image.width * image.height;
}

} // namespace

bool minimapExploreColumn(MinimapImage& image, const World& world, int32_t x, int32_t z) {
    if (!pictureFitsWorld(image, world)) return false;
    const int px = pixelOfColumn(x, image.scale, world.sizeX, image.width);
    const int pz = pixelOfColumn(z, image.scale, world.sizeZ, image.height);
    bool painted = false;
    if (px >= 0 && pz >= 0) paintPixel(image, world, px, pz, painted);
    return painted;
}

// The pixels whose sampled columns can lie in the range are those around the range's ends scaled;
// each is checked against the range itself, so rounding neither skips nor adds a column.
void minimapExploreAround(MinimapImage& image, const World& world, const Cell& eye, int32_t reach) {
    if (!pictureFitsWorld(image, world) || reach < 0) return;
    const int x0 = eye.x - reach, x1 = eye.x + reach, z0 = eye.z - reach, z1 = eye.z + reach;
    const float s = image.scale;
    const int px0 = std::max(0, (int)std::floor((x0 - 1.0) * s) - 1);
    const int px1 = std::min(image.width - 1, (int)std::ceil((x1 - 1.0) * s) + 1);
    const int pz0 = std::max(0, (int)std::floor((z0 - 1.0) * s) - 1);
    const int pz1 = std::min(image.height - 1, (int)std::ceil((z1 - 1.0) * s) + 1);
    bool painted = false;
    for (int pz = pz0; pz <= pz1; ++pz) {
        const int z = sampledColumn(pz, s, world.sizeZ);
        if (z < z0 || z > z1) continue;
        for (int px = px0; px <= px1; ++px) {
            const int x = sampledColumn(px, s, world.sizeX);
            if (x >= x0 && x <= x1) paintPixel(image, world, px, pz, painted);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------------

Vector3 minimapCentre(const Camera& camera) {
    return camera.eye + camera.forward * 10 - camera.right * 3 - camera.up * 3;
}

// The frame's half side: a little outside the square, so its lines never cover the picture's edge.
constexpr float frameHalfSide = 1.04f;

// Whether the frame around a model centred at m lies inside the window, `margin` pixels off its sides,
// `top` pixels off its top edge and `bottom` off its bottom edge.
static bool frameInWindow(const WindowProjection& projection, const Vector3& m, float margin, float top,
                          float bottom) {
    const float h = frameHalfSide;
    const Vector3 corners[4] = {Vector3(m.x - h, m.y, m.z - h), Vector3(m.x - h, m.y, m.z + h),
                                Vector3(m.x + h, m.y, m.z + h), Vector3(m.x + h, m.y, m.z - h)};
    for (const Vector3& c : corners) {
        const WindowPoint p = projectToWindow(projection, c);
        if (!p.inFront || p.x < margin || p.y < top || p.x > projection.width - 1 - margin ||
            p.y > projection.height - 1 - bottom)
            return false;
    }
    return true;
}

// Pixels at 1x the heads-up parts take from the window's edges: the text's lines (eight at most, with
// the Paused, playback and notice lines) on the top left and the portraits with their bars on the top
// right, the command card on the bottom right.
constexpr float topPartsHeight = 84, cardHeight = 36;

// First the model slides towards the middle of the view (its offsets to the left and down shrink by
// a twentieth a step, to a third), which keeps its size; a window still too small for it then sees it
// moved further along its line from the eye, a tenth a step, which keeps its place and shrinks it. 40
// such steps shrink it to 2 %, past which no window shows a minimap and the unmoved one is as good.
Vector3 minimapCentreIn(const Camera& camera, int32_t width, int32_t height, const MinimapPlace& place) {
    const Vector3 start = minimapCentre(camera);
    const WindowProjection projection = windowProjection(camera, width, height);
    if (!projection.valid) return start;
    const bool right = place.corner == minimapBottomRight || place.corner == minimapTopRight;
    const bool top = place.corner == minimapTopRight || place.corner == minimapTopLeft;
    const float near = 1 / (place.scale >= 1 && place.scale <= 2 ? place.scale : 1);
    const Vector3 side = camera.right * (right ? 1.0f : -1.0f) + camera.up * (top ? 1.0f : -1.0f);
    const float topMargin = top ? topPartsHeight / near : 4,
                bottomMargin = right && !top ? cardHeight / near : 4;
    float aside = 1;
    for (int step = 0; step < 22; ++step, aside *= 0.95f) {
        // Summed in the order of the one bottom-left corner it had, so that place's pictures stay the same.
        const Vector3 m = camera.eye + camera.forward * (10 * near) + side * (3 * aside * near);
        if (frameInWindow(projection, m, 4, topMargin, bottomMargin)) return m;
    }
    const Vector3 line = camera.forward * (10 * near) + side * (3 * aside * near);
    float along = 1;
    for (int step = 0; step < 40; ++step, along *= 1.1f) {
        const Vector3 m = camera.eye + line * along;
        if (frameInWindow(projection, m, 4, topMargin, bottomMargin)) return m;
    }
    return start;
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

// A light grey frame two pixels wide around the square, so that the picture's black unexplored land
// stands apart from a dark view behind it.
void drawFrame(const Vector3& m) {
    const float h = frameHalfSide;
    glLineWidth(2);
    glColor4ub(200, 200, 190, 255);
    glBegin(GL_LINE_LOOP);
    glVertex3f(m.x - h, m.y, m.z - h);
    glVertex3f(m.x - h, m.y, m.z + h);
    glVertex3f(m.x + h, m.y, m.z + h);
    glVertex3f(m.x + h, m.y, m.z - h);
    glEnd();
    glLineWidth(1);
    glColor4ub(255, 255, 255, 255);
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

// The relief is drawn unlit: the picture's own colours are what the player reads (under the scene's
// lights explored ground showed nearly black, the trail a unit explored could not be seen).
void drawMinimapModel(const Camera& camera, int32_t width, int32_t height, const Vector3& viewOrigin,
                      uint32_t minimapTexture, const Mesh& lowDetailTerrain,
                      const std::vector<MinimapDot>& dots, const MinimapPlace& place) {
    glEnable(GL_TEXTURE_2D);
    glColor4ub(255, 255, 255, 255);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, minimapTexture);
    applyCamera(camera);
    const Vector3 m = minimapCentreIn(camera, width, height, place);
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

    glPushMatrix();
    glTranslatef(m.x - 1, m.y, m.z - 1);
    drawMesh(lowDetailTerrain);
    glPopMatrix();
    glDisable(GL_TEXTURE_2D);

    glDisable(GL_DEPTH_TEST);
    drawFrame(m);
    drawViewMarker(viewMarkerCorner(m, viewOrigin));
    drawDots(m, dots);
}
