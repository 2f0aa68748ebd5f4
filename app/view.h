// app/view.h — the view box that slides over the world, and what lies under the mouse.
#pragma once

#include <cstdint>

#include "geometry/vector3.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct ViewBox {
    Vector3 min;   // world cells, whole numbers, both corners inclusive
    Vector3 max;
};

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

extern ViewBox viewBox;        // the cells that are meshed and drawn
extern Vector3 viewOrigin;     // requested, fractional min corner; keys and drags move it
extern Vector3 hoveredCell;    // view-box cell of the block under the mouse; x = -1 for none
extern int32_t hoveredUnit;    // roster index of the unit under the mouse; -1 for none
extern Vector3 dragStart;      // view-box cell where the current drag began; x = -1 for no drag
extern int32_t panDragActive;  // -1 while the middle button is held
