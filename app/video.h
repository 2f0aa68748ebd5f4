// app/video.h — a new window with its GL context, fixed state, projection and textures, and the switch
// between full screen and windowed.
#pragma once

#include "app/gl_state.h"
#include "app/video_textures.h"
#include "app/window_mode.h"
#include "render/projection.h"

struct Game;

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// (Re)creates window, context, fixed GL state, projection and textures from the game's settings,
// deleting the four textures of the previous call first, and releases every held key and modifier. A
// video mode SDL cannot give ends the program with exit status 1 and a line on stderr saying so.
void initVideo(Game& game);

// Swaps full screen (at the display's own resolution) and windowed (at the window's size before full
// screen): SDL is shut down and started again, which costs a new GL context.
// SDL failing to start again ends the program with status 1 and a line on stderr saying why.
void toggleFullScreen(Game& game);
