// tests/support/gl_main.cpp — starts SDL with a GL window before any GL test runs.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/gl_fixture.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS(); // test discovery needs no window
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0 || !openTestWindow(800, 600)) {
        std::fprintf(stderr, "gl_tests: no GL window (is DISPLAY set?): %s\n", SDL_GetError());
        return 1;
    }
    int result = RUN_ALL_TESTS();
    SDL_Quit();
    return result;
}
