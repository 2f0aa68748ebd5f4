// app/frame_pacing.cpp — the frame cap, the still view's frames, and the display's refresh rate.
#include "app/frame_pacing.h"

#include <SDL.h>
#include <cstring>

#include "app/game_state.h"
#include "world/world_draw.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the game's own names.
#include <SDL_syswm.h>
#include <X11/extensions/Xrandr.h>

// ---------------------------------------------------------------------------------------------------
// The cap
// ---------------------------------------------------------------------------------------------------

int32_t cappedFramesPerSecond(int32_t frameCap, int32_t displayHz) {
    if (frameCap < 0) return 0;
    if (frameCap > 0) return frameCap;
    return displayHz >= minRefreshHz && displayHz <= maxRefreshHz ? displayHz : fallbackRefreshHz;
}

static void startPacedRun(FramePacing& p, int32_t hz, uint32_t nowTicks) {
    p.pacedHz = hz;
    p.baseTicks = nowTicks;
    p.framesSinceBase = 0;
}

// Whole seconds are taken off the run as they pass, so the frame count never grows past hz and the
// product below stays small.
uint32_t paceWaitMs(FramePacing& p, int32_t hz, uint32_t nowTicks) {
    if (hz <= 0) {
        p.pacedHz = 0;
        return 0;
    }
    if (p.pacedHz != hz) {
        startPacedRun(p, hz, nowTicks);
        return 0;
    }
    const int32_t next = p.framesSinceBase + 1;
    const uint32_t due = p.baseTicks + (uint32_t)((int64_t)next * 1000 / hz);
    const int32_t early = (int32_t)(due - nowTicks); // negative when late
    const int32_t period = (1000 + hz - 1) / hz;
    if (early < -period || early > period) { // far behind, or the counter went back
        startPacedRun(p, hz, nowTicks);
        return 0;
    }
    p.framesSinceBase = next;
    if (next == hz) {
        p.baseTicks += 1000;
        p.framesSinceBase = 0;
    }
    return early > 0 ? (uint32_t)early : 0;
}

void paceFrame(Game& game) {
    const int32_t hz = cappedFramesPerSecond(game.settings.frameCap, game.pacing.displayHz);
    const uint32_t wait = paceWaitMs(game.pacing, hz, SDL_GetTicks());
    if (wait > 0) SDL_Delay(wait);
}

// ---------------------------------------------------------------------------------------------------
// The still view
// ---------------------------------------------------------------------------------------------------

static DrawnPicture pictureOf(const Game& game) {
    const Camera& c = game.view.camera;
    const ViewBox& box = game.view.viewBox;
    const Vector3& cell = game.view.hoveredCell;
    DrawnPicture p = {};
    const Vector3 parts[] = {c.eye, c.target, c.forward, c.right, c.up};
    for (int i = 0; i < 5; ++i)
        p.camera[3 * i] = parts[i].x, p.camera[3 * i + 1] = parts[i].y, p.camera[3 * i + 2] = parts[i].z;
    const float boxCorners[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
    std::memcpy(p.viewBox, boxCorners, sizeof boxCorners);
    p.hoveredCell[0] = cell.x, p.hoveredCell[1] = cell.y, p.hoveredCell[2] = cell.z;
    p.hoveredUnit = game.view.hoveredUnit;
    p.framesPerSecond = game.clock.framesPerSecond;
    p.waterStep = waterFaceCount(game.worldMesh) > 0 ? waterAnimationStep(game.clock.nowMs) : 0;
    return p;
}

static bool anyUnitWalking(const UnitRoster& roster) {
    for (int32_t i = 1; i <= roster.last; ++i)
        if (roster.slots[i].pathLast > 0) return true;
    return false;
}

// Compared byte for byte: a float that changed by the least amount is a changed picture, and the record
// has no padding (all 4-byte fields).
bool frameWanted(const Game& game) {
    if (game.pacing.drawDue || game.settings.frameCap < 0 ||
        (!game.clock.paused && anyUnitWalking(game.sim.roster))) // a paused walk stands still
        return true;
    const OrderState& orders = game.orders;
    if (!orders.markers.empty() && gameMsBetween(orders.markersSetMs, game.clock.nowMs) < orderMarkerMs)
        return true;
    const DrawnPicture now = pictureOf(game);
    return std::memcmp(&now, &game.pacing.drawn, sizeof now) != 0;
}

void noteFrameDrawn(Game& game) {
    game.pacing.drawn = pictureOf(game);
    game.pacing.drawDue = 0;
}

// ---------------------------------------------------------------------------------------------------
// The display's rate
// ---------------------------------------------------------------------------------------------------

// A mode's rate from its timings, rounded to whole Hz: 59.94 is 60. Interlaced modes draw half their
// lines per refresh, double-scanned ones every line twice.
static int32_t modeHz(const XRRModeInfo& mode) {
    double lines = mode.vTotal;
    if (mode.modeFlags & RR_Interlace) lines /= 2;
    if (mode.modeFlags & RR_DoubleScan) lines *= 2;
    if (mode.dotClock == 0 || mode.hTotal == 0 || lines <= 0) return 0;
    return (int32_t)(mode.dotClock / (mode.hTotal * lines) + 0.5);
}

// The rate of the CRTC that holds the point (x, y) of the root window, 0 for none.
static int32_t rateAtPoint(Display* display, Window root, int x, int y) {
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (!resources) return 0;
    int32_t hz = 0;
    for (int c = 0; c < resources->ncrtc && hz == 0; ++c) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[c]);
        if (!crtc) continue;
        const bool holds = crtc->mode != 0 && x >= crtc->x && y >= crtc->y &&
                           x < crtc->x + (int)crtc->width && y < crtc->y + (int)crtc->height;
        for (int m = 0; holds && m < resources->nmode; ++m)
            if (resources->modes[m].id == crtc->mode) hz = modeHz(resources->modes[m]);
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
    return hz;
}

int32_t displayRefreshHz() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return fallbackRefreshHz;
    Display* display = info.info.x11.display;
    const Window window = info.info.x11.wmwindow ? info.info.x11.wmwindow : info.info.x11.window;
    if (info.info.x11.lock_func) info.info.x11.lock_func();
    int32_t hz = 0, eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 3))) {
        XWindowAttributes attributes;
        Window child;
        int x = 0, y = 0;
        if (XGetWindowAttributes(display, window, &attributes) &&
            XTranslateCoordinates(display, window, attributes.root, attributes.width / 2,
                                  attributes.height / 2, &x, &y, &child))
            hz = rateAtPoint(display, attributes.root, x, y);
    }
    if (info.info.x11.unlock_func) info.info.x11.unlock_func();
    return hz >= minRefreshHz && hz <= maxRefreshHz ? hz : fallbackRefreshHz;
}
