// The running game's event dispatch, fed with real SDL events, and the order of a frame's steps.
#include "app/main_loop.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/clock.h"
#include "app/input.h"
#include "app/video.h"
#include "app/view.h"
#include "tests/app/game_fixture.h"
#include "tests/app/loop_match_fixture.h"
#include "tests/sim/match_fixture.h"
#include "tests/support/gl_fixture.h"
#include "tests/world/known_world_fixture.h"
#include "world/world_draw.h"
#include "world/world_mesh.h"

// Last: Xlib's macros (None, Bool, Status) would clash with names in the headers above.
#include <SDL_syswm.h>
#include <X11/Xutil.h>

class GameEvents : public GameTest {};

namespace {

SDL_Event resizeEvent(int width, int height) {
    SDL_Event event = {};
    event.type = SDL_VIDEORESIZE;
    event.resize.w = width;
    event.resize.h = height;
    return event;
}

uint32_t fakeTicks = 0;
uint32_t readFakeTicks() { return fakeTicks; }

} // namespace

TEST_F(GameEvents, KeysFillTheTableAndSnapTheViewOrigin) {
    viewOrigin = Vector3(480.7f, 11.2f, -3.5f);
    handleGameEvent(game, keyEvent(SDL_KEYDOWN, SDLK_a, KMOD_NUM));
    EXPECT_EQ(keyTable[SDLK_a], -1);
    EXPECT_EQ(input.keyModifiers, KMOD_NUM);
    EXPECT_EQ(viewOrigin == Vector3(480, 11, -4), -1);

    viewOrigin = Vector3(1.5f, 2.5f, 3.5f);
    hoveredCell = Vector3(1, 4.6f, 1);
    handleGameEvent(game, keyEvent(SDL_KEYUP, SDLK_a, 0));
    EXPECT_EQ(keyTable[SDLK_a], 0);
    EXPECT_EQ(viewOrigin == Vector3(1, 2, 3), -1);
    EXPECT_EQ(hoveredCell.y, 4);
}

TEST_F(GameEvents, ArrowsMoveTheCursorLayerOnlyDuringADrag) {
    hoveredCell = Vector3(2, 4.5f, 2);
    handleGameEvent(game, keyEvent(SDL_KEYDOWN, SDLK_UP, 0));
    EXPECT_EQ(hoveredCell.y, 4.5f);

    dragStart = Vector3(1, 1, 1);
    handleGameEvent(game, keyEvent(SDL_KEYDOWN, SDLK_UP, 0));
    EXPECT_EQ(hoveredCell.y, 5);
    handleGameEvent(game, keyEvent(SDL_KEYDOWN, SDLK_DOWN, 0));
    EXPECT_EQ(std::floor(hoveredCell.y), 4); // the layer below 5
}

// Page Up and Page Down mirror each other: a tap (press and release in one batch of events, or with a
// frame between) moves the view one layer, and a hold of the same frames as many layers up as down.
TEST_F(GameEvents, PageUpAndPageDownMoveAsManyLayersForTapsAndHolds) {
    struct Case {
        int frames, frameMs; // frames drawn while the key is down, and the game ms of each
        int layers;          // moved, up for Page Up and down for Page Down
    } cases[] = {{0, 0, 1}, {1, 16, 1}, {3, 16, 1}, {5, 40, 4}, {10, 55, 9}};
    makeKnownWorld(game.sim.world, 64, 64, 60); // room above and below the start layer
    frameClock.tickSource = readFakeTicks;
    for (const Case& c : cases) {
        for (int direction : {1, -1}) {
            const SDLKey key = direction > 0 ? SDLK_PAGEUP : SDLK_PAGEDOWN;
            viewOrigin = Vector3(20, 20, 20);
            viewBox = viewBoxAt(viewOrigin);
            fakeTicks = 1000;
            clockStart(frameClock);
            handleGameEvent(game, keyEvent(SDL_KEYDOWN, key, 0));
            for (int frame = 0; frame < c.frames; ++frame) {
                fakeTicks += (uint32_t)c.frameMs;
                clockTick(frameClock, 0);
                updateCameraAndView(game);
            }
            handleGameEvent(game, keyEvent(SDL_KEYUP, key, 0));
            EXPECT_EQ(viewOrigin.y, 20 + direction * c.layers)
                << (direction > 0 ? "Page Up" : "Page Down") << " over " << c.frames << " frames of "
                << c.frameMs << " ms";
        }
    }
}

TEST_F(GameEvents, MotionQuitAndResize) {
    SDL_Event motion = {};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 123;
    motion.motion.y = 45;
    handleGameEvent(game, motion);
    EXPECT_EQ(input.mouseX, 123u);
    EXPECT_EQ(input.mouseY, 45u);

    SDL_Event resize = {};
    resize.type = SDL_VIDEORESIZE;
    resize.resize.w = 640;
    resize.resize.h = 480;
    handleGameEvent(game, resize);
    EXPECT_EQ(settings.screenWidth, 640);
    EXPECT_EQ(settings.screenHeight, 480);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 480);
    resize.resize.w = 800;
    resize.resize.h = 600;
    handleGameEvent(game, resize);

    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    handleGameEvent(game, quit);
    EXPECT_NE(run.quitRequested, 0);
}

TEST_F(GameEvents, KeySymbolsBeyondTheTableAreIgnored) {
    handleGameEvent(game, keyEvent(SDL_KEYDOWN, (SDLKey)400, 0)); // representable, but past the last symbol
    handleGameEvent(game, keyEvent(SDL_KEYUP, (SDLKey)511, 0));
    EXPECT_EQ(input.keyModifiers, 0);
}

TEST_F(GameEvents, DegenerateResizesAreSurvived) {
    struct Size {
        int w, h;
    } sizes[] = {{1, 1}, {0, 0}, {1, 700}, {800, 600}};
    for (Size size : sizes) {
        SDL_Event resize = {};
        resize.type = SDL_VIDEORESIZE;
        resize.resize.w = size.w;
        resize.resize.h = size.h;
        handleGameEvent(game, resize);
        EXPECT_GT(settings.screenWidth, 0) << size.w << "x" << size.h; // what SDL granted, never zero
        EXPECT_GT(settings.screenHeight, 0);
    }
    EXPECT_EQ(settings.screenWidth, 800);
    EXPECT_EQ(settings.screenHeight, 600);
}

TEST_F(GameEvents, MouseButtonsReachTheOrders) {
    SDL_Event button = {};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_WHEELUP;
    viewOrigin = Vector3(480, 11, 480);
    dragStart = Vector3(-1, -1, -1);
    initCamera(camera);
    setCameraStartPose(camera);
    const float distance = length(camera.eye - camera.target);
    handleGameEvent(game, button);
    EXPECT_NEAR(length(camera.eye - camera.target), distance - 6, 0.01f); // the wheel zooms
    EXPECT_EQ(viewOrigin.y, 11);

    hoveredCell = Vector3(3, 4, 5);
    button.button.button = SDL_BUTTON_MIDDLE;
    handleGameEvent(game, button);
    EXPECT_EQ(panDragActive, -1);
    EXPECT_EQ(dragStart == hoveredCell, -1);
    button.type = SDL_MOUSEBUTTONUP;
    handleGameEvent(game, button);
    EXPECT_EQ(panDragActive, 0);
    EXPECT_EQ(dragStart.x, -1);
}

// The largest size X can name: the software renderer overflowed its buffers on it. The window is cut
// to what the display and GL hold, and it still draws.
TEST_F(GameEvents, AHugeResizeIsCutToWhatTheDisplayAndGlHold) {
    GLint viewportLimit[2], textureLimit;
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewportLimit);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureLimit);
    SDL_Rect** modes = SDL_ListModes(nullptr, SDL_FULLSCREEN | SDL_OPENGL);
    ASSERT_TRUE(modes && modes != (SDL_Rect**)-1);

    handleGameEvent(game, resizeEvent(32767, 32767));
    EXPECT_LE(settings.screenWidth, modes[0]->w);
    EXPECT_LE(settings.screenHeight, modes[0]->h);
    EXPECT_LE(settings.screenWidth, std::min(viewportLimit[0], textureLimit));
    EXPECT_LE(settings.screenHeight, std::min(viewportLimit[1], textureLimit));
    EXPECT_EQ(SDL_GetVideoSurface()->w, settings.screenWidth);
    // A window manager is told the same bound, so that it cuts other clients' requests down to it.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_EQ(SDL_GetWMInfo(&info), 1);
    XSizeHints hints;
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(info.info.x11.display, info.info.x11.window, &hints, &supplied));
    EXPECT_TRUE(hints.flags & PMaxSize);
    EXPECT_EQ(hints.max_width, std::min({(GLint)modes[0]->w, viewportLimit[0], textureLimit}));
    EXPECT_EQ(hints.max_height, std::min({(GLint)modes[0]->h, viewportLimit[1], textureLimit}));
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<uint8_t> pixels = readPixels(settings.screenWidth, settings.screenHeight);
    EXPECT_EQ(pixels[pixels.size() - 3], 255); // the top-right pixel is green
    handleGameEvent(game, resizeEvent(800, 600));
    EXPECT_EQ(settings.screenWidth, 800);
}

// Alt+Return with either Alt, lock bits or not, toggles full screen; other modifiers do not. Across
// each toggle a held key is let go (its key-up goes to a window that is gone) and the time the new
// window took is no game time.
TEST_F(GameEvents, AltReturnWithEitherAltTogglesAndReleasesHeldKeys) {
    struct Case {
        int modifiers;
        bool toggles;
    } cases[] = {{KMOD_LALT, true},  {KMOD_RALT, true},   {KMOD_RALT | KMOD_NUM, true},
                 {KMOD_NONE, false}, {KMOD_LCTRL, false}, {KMOD_RSHIFT | KMOD_CAPS, false}};
    frameClock.tickSource = readFakeTicks;
    fakeTicks = 1000;
    clockStart(frameClock);
    for (auto c : cases) {
        int32_t wasFullScreen = settings.fullScreen;
        fakeTicks += 16;
        clockTick(frameClock, 0);
        int32_t before = frameClock.nowMs;
        handleGameEvent(game, keyEvent(SDL_KEYDOWN, SDLK_LEFT, 0));
        fakeTicks += 5000; // the window takes its time
        handleGameEvent(game, keyEvent(SDL_KEYDOWN, SDLK_RETURN, c.modifiers));
        fakeTicks += 16;
        clockTick(frameClock, 0);
        EXPECT_EQ(settings.fullScreen != wasFullScreen, c.toggles) << c.modifiers;
        EXPECT_EQ(keyHeld(input, SDLK_LEFT), !c.toggles) << c.modifiers;
        EXPECT_EQ(input.keyModifiers, c.toggles ? 0 : c.modifiers) << c.modifiers;
        EXPECT_EQ(frameClock.nowMs - before, c.toggles ? 16 : 5016) << c.modifiers;
        handleGameEvent(game, keyEvent(SDL_KEYUP, SDLK_LEFT, 0));
        handleGameEvent(game, keyEvent(SDL_KEYUP, SDLK_RETURN, 0));
    }
    if (settings.fullScreen) toggleFullScreen(game);
    settings.screenWidth = 800;
    settings.screenHeight = 600;
    initVideo(game);
}

// Escape opens the options menu; there the swap entry re-creates the window, twice, and Back, Back
// return to the game. However long all that took, none of it is game time.
TEST_F(GameEvents, TheOptionsMenuAndTheWindowsItMakesAreNoGameTime) {
    frameClock.tickSource = readFakeTicks;
    fakeTicks = 1000;
    clockStart(frameClock);
    fakeTicks += 16;
    clockTick(frameClock, 0);
    const int32_t before = frameClock.nowMs;
    const SDLKey keys[] = {
        SDLK_RETURN, SDLK_RETURN, SDLK_RETURN, SDLK_DOWN, SDLK_DOWN,   SDLK_DOWN,
        SDLK_DOWN,   SDLK_DOWN,   SDLK_DOWN,   SDLK_DOWN, SDLK_RETURN, SDLK_DOWN,
        SDLK_DOWN,   SDLK_DOWN,   SDLK_DOWN,   SDLK_DOWN, SDLK_RETURN}; // Graphics, swap on, swap off, Back, Back
    for (SDLKey key : keys) {
        SDL_Event down = keyEvent(SDL_KEYDOWN, key, 0);
        SDL_PushEvent(&down);
    }
    fakeTicks += 5000; // the player takes their time in the menu
    handleGameEvent(game, keyEvent(SDL_KEYDOWN, SDLK_ESCAPE, 0));
    handleGameEvent(game, keyEvent(SDL_KEYUP, SDLK_ESCAPE, 0));
    EXPECT_EQ(run.quitRequested, 0);
    EXPECT_EQ(settings.swapControl, 0);
    fakeTicks += 16;
    clockTick(frameClock, 0);
    EXPECT_EQ(frameClock.nowMs - before, 16);
    SDL_Event leftOver;
    while (SDL_PollEvent(&leftOver)) {
    }
}

// One seeded command log of both sides, run without a window in one go and through the real frame
// loop (drawing, events, camera, ticks, rebuilds) with 16, 100 and 250 ms frames: the same state hash
// after every tick, however many ticks a frame runs.
TEST_F(GameEvents, TheFrameLoopGivesEveryTickTheHashOfTheMatchRunInOneGo) {
    constexpr int32_t ticks = 200; // 10 s of game time
    const std::vector<SimCommand> log = randomCommandLog(16, ticks, 4);
    Simulation alone = {};
    setUpTestMatch(alone);
    const std::vector<uint64_t> expected = runLogWithoutWindow(alone, log, ticks);
    releaseTestMatch(alone);
    for (int32_t frameMs : {16, 100, 250}) {
        setUpLoopMatch(game, readFakeTicks, fakeTicks, 5000);
        game.commands = log;
        for (int frame = 0; frame < 100000 && game.sim.tick < ticks; ++frame) {
            fakeTicks += (uint32_t)frameMs;
            runFrame(game);
        }
        ASSERT_GE((int32_t)game.tickHashes.size(), ticks) << frameMs << " ms frames";
        for (int32_t t = 1; t <= ticks; ++t)
            ASSERT_EQ(game.tickHashes[(size_t)t - 1], expected[(size_t)t - 1])
                << frameMs << " ms frames, tick " << t;
    }
}

// ---------------------------------------------------------------------------------------------------
// The frame loop's order
// ---------------------------------------------------------------------------------------------------

namespace {

// A pond in a known world exactly the view box's width, so that the box stays where it is, and a
// second mesh of the same box to tell what the game's mesh holds after a frame.
class FrameOrder : public GameTest {
  protected:
    WorldMesh reference;

    void SetUp() override {
        makeKnownWorld(game.sim.world, 64, 64, 21); // the game's own: releaseGame frees it
        fillKnown(game.sim.world, 1, 1, 1, 64, 1, 64, Earth);
        fillKnown(game.sim.world, 20, 2, 20, 30, 2, 30, Water);
        viewOrigin = Vector3(1, 1, 1);
        viewBox = viewBoxAt(viewOrigin);
        initCamera(camera);
        setCameraStartPose(camera);
        frameClock.tickSource = readFakeTicks;
        fakeTicks = 1000;
        clockStart(frameClock);
        rebuildViewMesh(game);
        constructWorldMesh(reference);
        reference.smoothTerrain = settings.smoothTerrain; // as rebuildViewMesh builds the game's
        reference.hideFog = settings.hideFog;
        rebuildWorldMesh(reference, game.sim.world, viewBox.min, viewBox.max);
        SDL_Event leftOver;
        while (SDL_PollEvent(&leftOver)) {
        }
    }
    void TearDown() override { destroyWorldMesh(reference); }

    // Whether the game's mesh holds the reference's vertices, byte for byte.
    bool meshIsTheReference() const {
        const Mesh &a = worldMesh.mesh, &b = reference.mesh;
        return a.vertexHigh == b.vertexHigh && a.vertexHigh >= 0 &&
               std::memcmp(a.vertices, b.vertices, sizeof(MeshVertex) * (size_t)(a.vertexHigh + 1)) == 0;
    }
};

} // namespace

// The water moves every frame, and a rebuild comes after it: the frame drawn right after a rebuild
// shows the build's own water, not water shifted to that frame's time; the other frames show the water
// of their time.
TEST_F(FrameOrder, TheWaterIsAnimatedBeforeARebuildThatIsDue) {
    for (int32_t frame = 0; frame < 4; ++frame) {
        const bool rebuildDue = frame % 2 == 1;
        const std::string what = "frame " + std::to_string(frame) + (rebuildDue ? ", a rebuild due" : "");
        run.worldMeshDirty = rebuildDue ? -1 : 0;
        fakeTicks += 40; // past the rebuild's 30 ms
        runFrame(game);
        EXPECT_EQ(run.worldMeshDirty, 0) << what;
        rebuildWorldMesh(reference, game.sim.world, viewBox.min, viewBox.max);
        EXPECT_EQ(meshIsTheReference(), rebuildDue) << what << ": the build's water";
        animateWater(reference, frameClock.nowMs);
        EXPECT_EQ(meshIsTheReference(), !rebuildDue) << what << ": the water at " << frameClock.nowMs << " ms";
    }
}
