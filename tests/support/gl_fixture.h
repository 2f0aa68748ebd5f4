// tests/support/gl_fixture.h — a real SDL 1.2 window with an OpenGL context for tests that need GL state.
//
// gl_tests runs under an X server (Xvfb with Mesa's software renderer in CI). The window is opened once
// by the test main; tests may re-open it at another size with openTestWindow.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Opens (or re-opens) the test window at width x height; returns false when SDL gives no surface.
bool openTestWindow(int width, int height);

// A viewport over width x height and a projection of one unit per pixel with the origin at the
// bottom-left (depth -1..1), the modelview the identity and selected.
void loadPixelProjection(int width, int height);

// Reads the whole colour buffer back as RGBA rows, bottom row first (GL's order).
std::vector<uint8_t> readPixels(int width, int height);

// Writes RGBA pixels (bottom row first) as a PNG for a person to look at; returns the path written.
std::string saveTestImage(const std::string& name, const std::vector<uint8_t>& rgba, int width, int height);

// The folder that holds the generated Terrain.png and Face.png.
const char* artDirectory();

struct Game;

// initVideo for `game` from the art folder (where Terrain.png and Face.png are), the working directory
// given back after; false when the folder cannot be entered or left.
bool initVideoFromArt(Game& game);
