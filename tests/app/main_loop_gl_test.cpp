// The running game's event dispatch, fed with real SDL events.
#include "app/main_loop.h"

#include <gtest/gtest.h>
#include <cmath>

#include "app/input.h"
#include "app/video.h"
#include "app/view.h"

namespace {

SDL_Event keyEvent(Uint8 type, SDLKey symbol, int modifiers) {
    SDL_Event event = {};
    event.type = type;
    event.key.keysym.sym = symbol;
    event.key.keysym.mod = (SDLMod)modifiers;
    return event;
}

} // namespace

TEST(GameEvents, KeysFillTheTableAndSnapTheViewOrigin) {
    viewOrigin = Vector3(480.7f, 11.2f, -3.5f);
    handleGameEvent(keyEvent(SDL_KEYDOWN, SDLK_a, KMOD_NUM));
    EXPECT_EQ(keyTable[SDLK_a], -1);
    EXPECT_EQ(keyModifiers, KMOD_NUM);
    EXPECT_EQ(viewOrigin == Vector3(480, 11, -4), -1);

    viewOrigin = Vector3(1.5f, 2.5f, 3.5f);
    hoveredCell = Vector3(1, 4.6f, 1);
    handleGameEvent(keyEvent(SDL_KEYUP, SDLK_a, 0));
    EXPECT_EQ(keyTable[SDLK_a], 0);
    EXPECT_EQ(viewOrigin == Vector3(1, 2, 3), -1);
    EXPECT_EQ(hoveredCell.y, 4);
    hoveredCell = Vector3(0, 0, 0);
}

TEST(GameEvents, ArrowsMoveTheCursorLayerOnlyDuringADrag) {
    hoveredCell = Vector3(2, 4.5f, 2);
    handleGameEvent(keyEvent(SDL_KEYDOWN, SDLK_UP, 0));
    EXPECT_EQ(hoveredCell.y, 4.5f);

    dragStart = Vector3(1, 1, 1);
    handleGameEvent(keyEvent(SDL_KEYDOWN, SDLK_UP, 0));
    EXPECT_EQ(hoveredCell.y, 5);
    handleGameEvent(keyEvent(SDL_KEYDOWN, SDLK_DOWN, 0));
    EXPECT_EQ(std::floor(hoveredCell.y), 4); // the layer below 5
    dragStart = Vector3(-1, -1, -1);
    hoveredCell = Vector3(0, 0, 0);
    keyTable[SDLK_UP] = keyTable[SDLK_DOWN] = 0;
}

TEST(GameEvents, MotionQuitAndResize) {
    SDL_Event motion = {};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 123;
    motion.motion.y = 45;
    handleGameEvent(motion);
    EXPECT_EQ(mouseX, 123u);
    EXPECT_EQ(mouseY, 45u);

    SDL_Event resize = {};
    resize.type = SDL_VIDEORESIZE;
    resize.resize.w = 640;
    resize.resize.h = 480;
    handleGameEvent(resize);
    EXPECT_EQ(screenWidth, 640);
    EXPECT_EQ(screenHeight, 480);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 480);
    resize.resize.w = 800;
    resize.resize.h = 600;
    handleGameEvent(resize);

    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    handleGameEvent(quit);
    EXPECT_NE(quitRequested, 0);
    quitRequested = 0;
}

TEST(GameEvents, KeySymbolsBeyondTheTableAreIgnored) {
    handleGameEvent(keyEvent(SDL_KEYDOWN, (SDLKey)400, 0)); // representable, but past the last symbol
    handleGameEvent(keyEvent(SDL_KEYUP, (SDLKey)511, 0));
    EXPECT_EQ(keyModifiers, 0);
}

TEST(GameEvents, DegenerateResizesAreSurvived) {
    struct Size {
        int w, h;
    } sizes[] = {{1, 1}, {0, 0}, {1, 700}, {800, 600}};
    for (Size size : sizes) {
        SDL_Event resize = {};
        resize.type = SDL_VIDEORESIZE;
        resize.resize.w = size.w;
        resize.resize.h = size.h;
        handleGameEvent(resize);
        EXPECT_GT(screenWidth, 0) << size.w << "x" << size.h; // what SDL granted, never zero
        EXPECT_GT(screenHeight, 0);
    }
    EXPECT_EQ(screenWidth, 800);
    EXPECT_EQ(screenHeight, 600);
}

TEST(GameEvents, MouseButtonsReachTheOrders) {
    SDL_Event button = {};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_WHEELUP;
    viewOrigin = Vector3(480, 11, 480);
    dragStart = Vector3(-1, -1, -1);
    handleGameEvent(button);
    EXPECT_EQ(viewOrigin.y, 12);

    hoveredCell = Vector3(3, 4, 5);
    button.button.button = SDL_BUTTON_MIDDLE;
    handleGameEvent(button);
    EXPECT_EQ(panDragActive, -1);
    EXPECT_EQ(dragStart == hoveredCell, -1);
    button.type = SDL_MOUSEBUTTONUP;
    handleGameEvent(button);
    EXPECT_EQ(panDragActive, 0);
    EXPECT_EQ(dragStart.x, -1);
    hoveredCell = Vector3(0, 0, 0);
}
