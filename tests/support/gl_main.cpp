// tests/support/gl_main.cpp — starts SDL with a GL window before any GL test runs.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "tests/support/gl_fixture.h"

// Every GL test fails unless the window is a real X window: SDL falls back by itself to a windowless
// driver when no display opens (or runs one named in SDL_VIDEODRIVER), and a test would then pass on a
// context that shows nothing to anyone, or on none at all.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS(); // test discovery needs no window
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "gl_tests: SDL did not start (is DISPLAY set?): %s\n", SDL_GetError());
        return 1;
    }
    char driver[32] = "";
    if (!SDL_VideoDriverName(driver, sizeof driver) || std::strcmp(driver, "x11") != 0) {
        std::fprintf(stderr, "gl_tests: the video driver is \"%s\", not x11: these tests need an X display\n",
                     driver);
        SDL_Quit();
        return 1;
    }
    if (!openTestWindow(800, 600)) {
        std::fprintf(stderr, "gl_tests: no GL window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    // The game runs in its art's folder; so do the tests, or every new window would say its textures
    // are missing.
    if (chdir(artDirectory()) != 0) {
        std::fprintf(stderr, "gl_tests: cannot enter the art folder %s\n", artDirectory());
        SDL_Quit();
        return 1;
    }
    int result = RUN_ALL_TESTS();
    SDL_Quit();
    return result;
}
