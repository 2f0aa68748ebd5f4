// app/orders.h — the mouse buttons as the player's commands: selecting, moving, panning, the cursor layer.
//
// The handlers keep no state of their own: they act on the game's view (pointer and drag state), with
// hoveredCell and hoveredUnit, as the last frame left them, standing for the mouse position, and on its
// roster.
#pragma once

struct Game;

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// SDL 1.2 button numbers: 1 left, 2 middle, 3 right, 4 wheel up, 5 wheel down; others do nothing.
// Left: a click selects the hovered unit alone (with Ctrl: toggles it, keeping the rest) and starts a
// box drag at hoveredCell. Middle: starts a pan drag there. Right: every selected unit, in index order,
// is sent towards the cell on top of the hovered block; one with no route there keeps the orders it
// had. Wheel: during a drag
// the cursor layer (with Shift the drag's start layer too, kept inside the view box), else the view
// box, one layer per notch.
void onMouseButtonDown(Game& game, int button);

// Left: ends a box drag, selecting every unit inside the box, bounds included, in addition to what the
// press selected. Middle: ends the pan drag; a box drag it interrupted ends with it, selecting nothing.
void onMouseButtonUp(Game& game, int button);
