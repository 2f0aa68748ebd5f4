// app/window_icon.h — the picture the window manager shows for the game's window.
#pragma once

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Gives SDL the icon for the windows it makes from now on (call before SDL_SetVideoMode). A missing or
// bad file leaves the window manager's own icon, silently: the game needs no icon to be played. The
// image is read once and kept for every later window.
void setWindowIcon(const char* fileName);
