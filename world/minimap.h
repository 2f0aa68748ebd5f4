// world/minimap.h — the minimap: a picture of the known world's top blocks seen from above, and a coarse
// relief mesh of it at the world's true proportions, one model unit per 512 cells.
//
// Built whole at the start of a game (between the two exploration passes) and after a load; after that
// each column the units explore is drawn in as it is explored (minimapExploreAround), a column at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "render/camera.h"
#include "render/mesh.h"
#include "sim/grid.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct MinimapImage {
    std::vector<uint32_t> words; // blockColour words; pixel (px, pz) is word px + width * pz; spare words 0
    int32_t width;               // pixels along x, round(sizeX * scale); 0 until built
    int32_t height;              // pixels along z
    float scale;                 // pixels per column, as buildMinimap was given it; 0 until built
    int32_t changed;             // truth value: pixels changed since the texture was last made of them
};

// What the game shows of the explored start region: the picture (made into a texture by each new GL
// context) and the relief drawn over it. Owned by the game record, built once per game.
struct Minimap {
    MinimapImage image;
    Mesh lowDetailTerrain; // the relief, 2 x 2 units in x and z once built; owned
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

constexpr float minimapScale = 0.25f; // the game's picture: a pixel for every fourth column each way
constexpr int64_t maxMinimapPixels = (int64_t)1 << 24; // the largest picture buildMinimap makes

// An empty minimap: no picture (width and height 0), an empty relief.
void constructMinimap(Minimap& minimap);

// Frees the picture and the relief and leaves the minimap as constructMinimap does.
void freeMinimap(Minimap& minimap);

// Fills the image and the relief (a Minimap's image and lowDetailTerrain) from the world's
// knownGrid. Pixel (px, pz) is the colour of the top non-air block of column (px / scale + 1,
// pz / scale + 1), or of cell y = 0 when there is none; the relief samples every (8 / scale)th column,
// up to the border, with the normals worked out on heights four times the final ones so that its
// shading exaggerates the relief. A scale that is not a positive number, a picture of more than
// maxMinimapPixels, an absent known grid or memory that cannot be had leave both empty (width and
// height 0, no words, no vertices).
void buildMinimap(MinimapImage& image, Mesh& relief, const World& world, float scale);

// Redraws the pixel that samples known column (x, z), if the picture samples that column, with the
// column's surface: its highest known cell that is neither air, fog nor unseen. A column with no such
// cell but unseen ones stays unexplored (Border's black); one of air and fog alone shows cell y = 0.
// True (and `changed` set) when the pixel took a new colour. Columns outside the world do nothing.
bool minimapExploreColumn(MinimapImage& image, const World& world, int32_t x, int32_t z);

// minimapExploreColumn for every sampled column within `reach` columns of eye's along x and z: what a
// unit's sight may have changed when it stepped to eye. Reads only the sampled columns.
void minimapExploreAround(MinimapImage& image, const World& world, const Cell& eye, int32_t reach);

// Replaces the mesh by a flat grid of cellsX x cellsZ unit squares in y = 0: vertex (cellsX + 1) * j + i
// at (i, 0, j) with texture coordinates (i / cellsX, j / cellsZ), two triangles a square, both
// counter-clockwise seen from +y. Fewer than one square on either axis, more than 2^24 squares, or
// memory that cannot be had (or that `faults` plans to fail) leave the mesh empty.
void buildGridMesh(Mesh& mesh, int32_t cellsX, int32_t cellsZ, AllocationFaults* faults = nullptr);

// The minimap model's centre in front of the camera, in view-box coordinates: 10 ahead, 3 to the left
// and 3 down from the eye, so it floats in the lower left of the view.
Vector3 minimapCentre(const Camera& camera);

// The window corner the minimap floats in, as settings.ini numbers them.
enum MinimapCorner { minimapBottomRight, minimapBottomLeft, minimapTopRight, minimapTopLeft };

// Where the player put the minimap: its corner and the heads-up display's scale.
struct MinimapPlace {
    int32_t corner = minimapBottomLeft; // a MinimapCorner; any other value is the bottom left
    float scale = 1;                    // 1 to 2: the model shown that much larger, nearer the eye
};

// minimapCentre pulled towards the eye, along its own sight line, until the 2 x 2 square and its
// frame lie wholly inside a width x height window with a margin of a few pixels: the model then only
// shrinks on screen, its centre stays where minimapCentre shows it. A window of no size, or a camera
// that cannot show the square at all, gives minimapCentre. Another corner mirrors the offset from the
// sight line; a scale s brings the whole offset s times nearer the eye, so the model looks s times
// larger, and still never leaves the window. In a top corner it keeps below the heads-up text and the
// portraits, in the bottom right above the command card (their heights at the scale).
Vector3 minimapCentreIn(const Camera& camera, int32_t width, int32_t height, const MinimapPlace& place = {});

// The view marker's lower corner on the model centred at centre: the view box's origin at the model's
// scale of 1 / 512 a cell, world x and z 512 at the centre.
Vector3 viewMarkerCorner(const Vector3& centre, const Vector3& viewOrigin);

// A unit as the minimap shows it: a dot over its column.
struct MinimapDot {
    Vector3 cell;     // world cell
    int32_t selected; // truth value: drawn brighter
};

// The model's point over world cell `cell` on the model centred at centre, at the model's scale.
Vector3 minimapPointOf(const Vector3& centre, const Vector3& cell);

// Draws the textured square at minimapCentreIn for the window, a frame around it, the lit relief
// (lowDetailTerrain) over it, the units as 5 x 5 px dots (selected ones brighter) and the view marker,
// through the camera. The dots and the marker are drawn with the depth test off, so the
// relief never hides them: unexplored land stands at the full height of the world, above any layer the
// view box can show. Leaves texturing, lighting and the depth test off.
// At `place` (its corner and scale).
void drawMinimapModel(const Camera& camera, int32_t width, int32_t height, const Vector3& viewOrigin,
                      uint32_t minimapTexture, const Mesh& lowDetailTerrain,
                      const std::vector<MinimapDot>& dots, const MinimapPlace& place = {});
