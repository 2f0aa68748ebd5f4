// app/frame.h — one complete frame of the running game, drawn into the back buffer.
#pragma once

struct Game;
struct View;

// Draws the frame in its fixed order: clear, camera, lights, corner marker, the units, the world's opaque
// pass, the drag-selection preview, the cursor box, the hovered unit's box, the world's translucent pass,
// the minimap model, the heads-up text, the heads-up overlay, and the whole-frame colour inversion when it
// is set.
// Leaves the pixel projection loaded, depth test, lighting and texturing off and alpha test on.
void drawFrame(const Game& game);

// Multiplies the modelview by the cursor box's stretch: the unit cube at the floored hoveredCell becomes
// the box 0.05 larger on every side than the hovered cell, or, during a drag, than every cell between
// dragStart and the cursor.
void applyCursorBoxTransform(const View& view);
