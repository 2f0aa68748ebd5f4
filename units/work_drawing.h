// units/work_drawing.h — the work the player sees in the 3-D pass: the side's marks as translucent
// amber boxes and the ghost blocks of a place under the pointer.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/vector3.h"
#include "sim/cell.h"
#include "sim/work.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct GhostBlock {
    Cell cell;         // world cell a place would fill
    int32_t placeable; // truth value: no unit stands there, the stock holds a block for it, and some
                       // selected unit can reach a free cell next to it
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Whether world cell c lies inside the view box viewMin..viewMax (world cells, both included).
bool cellInView(const Cell& c, const Vector3& viewMin, const Vector3& viewMax);

// Every mark of `side` inside the view box: a translucent amber box a little larger than its cell (a
// place's box paler than a dig's), its edges seen through the terrain. Expects the camera loaded and
// lighting and texturing off; leaves blending off and depth writes on.
void drawWorkMarks(const WorkState& work, int32_t side, const Vector3& viewMin, const Vector3& viewMax);

// A ghost block per entry inside the view box, pale white where it can go and red where it cannot,
// with its edges. Same GL expectations as drawWorkMarks.
void drawGhostBlocks(const std::vector<GhostBlock>& ghost, const Vector3& viewMin, const Vector3& viewMax);
