// app/view.cpp — the view box, the pointer state and the per-frame camera and view update.
#include "app/view.h"

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

ViewBox viewBox = {};
Vector3 viewOrigin(0, 0, 0);
Vector3 hoveredCell(0, 0, 0);
int32_t hoveredUnit = 0;   // names the never-used slot 0 until the first picking
Vector3 dragStart(-1, -1, -1);
int32_t panDragActive = 0;
