// app/draw_warm_up.h — the game's frame drawn once, out of sight, while the main menu waits.
//
// A software GL driver compiles a program for every new combination of drawing states the first time it
// meets it; the game's first frame meets them all at once and stalls. Drawing a frame of a small private
// world once, limited to one pixel of the back buffer that the next menu picture covers, lets those
// compilations happen while the player is still reading the menu.
#pragma once

struct Game;

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Draws the whole game frame (opaque world, units, boxes, water and fog, minimap, heads-up text,
// overlay) of a 64 x 64 x 40 world made here, scissored to the window's bottom-left pixel, after a menu
// picture and after a frame, and waits for GL to finish. Reads only game's settings and textures; touches
// neither its world nor its roster, so it may run while the start world is still being made on its helper.
// What it changes of the shared drawing records (the mesh build's view of the world, the minimap image and
// relief, the unit body) it gives back as it found it, or, for the unit body, as the game set-up makes it
// anew in any case.
void warmUpGameDrawing(const Game& game);
