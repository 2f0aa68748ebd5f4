// app/test_probe.cpp — the frame report for end-to-end tests, as a property of the game's X window.
#include "app/test_probe.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/game_state.h"
#include "app/world_making.h"

// Last: Xlib's macros (None, Bool) would clash with the game's own names.
#include <SDL_syswm.h>
#include <X11/Xatom.h>

namespace {

// ---------------------------------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------------------------------

int32_t probeState = 0;   // 0 not yet read from the environment, 1 on, -1 off
// Only commonFields advances this, and only while the probe is on, so a reader that sees the
// number jump by more than one has missed reports in between.
uint32_t framesShown = 0; // counts every reported frame, menus and game, across window re-creations

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------


void appendVector(std::string& out, const char* name, const Vector3& v) {
    char text[128];
    std::snprintf(text, sizeof text, " %s=%g,%g,%g", name, v.x, v.y, v.z);
    out += text;
}

// Integers and truth values come through here as doubles, and %g keeps six significant digits: 512
// prints as 512, but 1234567 prints as 1.23457e+06. A value that needs every digit has to be put
// in as text, as the frame number and the stock are.
void appendNumber(std::string& out, const char* name, double value) {
    char text[64];
    std::snprintf(text, sizeof text, " %s=%g", name, value);
    out += text;
}

// The fields every screen has.
std::string commonFields(const Game& game, const char* screen) {
    const Settings& s = game.settings;
    // Counting happens while the line is built, so this must run once per report; the first report
    // says frame=1.
    std::string out = "frame=" + std::to_string(++framesShown) + " screen=" + screen;
    appendNumber(out, "w", s.screenWidth);
    appendNumber(out, "h", s.screenHeight);
    // Truth values of the settings go out as stored: toggleFullScreen flips all the bits, so 0
    // becomes -1 and a test should look for non-zero rather than 1.
    appendNumber(out, "full", s.fullScreen);
    appendNumber(out, "swap", s.swapControl);
    appendNumber(out, "cap", cappedFramesPerSecond(s.frameCap, game.pacing.displayHz));
    appendNumber(out, "smooth", s.smoothTerrain);
    appendNumber(out, "fog", s.hideFog);
    appendNumber(out, "invert", s.invertColours);
    appendNumber(out, "edge", s.edgeScrollWindowed);
    out += " mouse=" + std::to_string(game.input.mouseX) + "," + std::to_string(game.input.mouseY);
    char driver[32] = "";
    out += std::string(" driver=") + (SDL_VideoDriverName(driver, sizeof driver) ? driver : "-");
    return out;
}

// XChangeProperty only queues a request and XFlush writes it out: the frame waits on no reply. The
// property follows the swap's own image on the same connection, so the X server has the frame in the
// window before a test can read its report.
void publish(const std::string& report) {
    SDL_SysWMinfo info;
    // SDL_GetWMInfo checks the version the caller filled in and fails without it.
    SDL_VERSION(&info.version);
    // The x11 part of the union means something only under the X11 subsystem. Under another driver
    // the report is dropped, though its frame has been counted.
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) return;
    Display* display = info.info.x11.display;
    const Window window = info.info.x11.wmwindow ? info.info.x11.wmwindow : info.info.x11.window;
    // SDL shares this display connection, so the Xlib calls up to the unlock stay inside its lock;
    // a return added between them would leave the display locked.
    if (info.info.x11.lock_func) info.info.x11.lock_func();
    static Atom property = None; // atoms belong to the server, so they outlive a new connection
    // Asking for the atom waits for the server's answer, so it is done once and kept; False has
    // the server create the name if it does not exist yet.
    if (property == None) property = XInternAtom(display, "_NAMEHERE_TEST_REPORT", False);
    // Format 8 makes the length a count of bytes, with no terminating zero sent. Replacing means a
    // reader finds only the newest report.
    XChangeProperty(display, window, property, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(report.data()), (int)report.size());
    XFlush(display);
    if (info.info.x11.unlock_func) info.info.x11.unlock_func();
}

} // namespace

bool probeOn() {
    if (probeState == 0) {
        const char* value = std::getenv("NAMEHERE_TEST_PROBE");
        // Unset, empty or any text but exactly 1 turns the probe off. The answer is kept, so
        // changing the environment later has no effect.
        probeState = value && std::strcmp(value, "1") == 0 ? 1 : -1;
    }
    return probeState == 1;
}

void reportGameFrame(const Game& game) {
    if (!probeOn()) return;
    const View& view = game.view;
    const UnitRoster& roster = game.sim.roster;
    std::string out = commonFields(game, "game");
    appendNumber(out, "time", game.clock.nowMs);
    appendNumber(out, "dt", game.clock.frameDeltaMs);
    appendNumber(out, "paused", game.clock.paused != 0);
    appendNumber(out, "tick", game.sim.tick);
    if (game.netPlay.active) { // the network match: the last turn run, its hash, the delay, a desync
        const NetPlay& net = game.netPlay;
        char hash[24];
        // The hash is written as text because a double cannot hold all 64 bits; 16 digits and the
        // terminator fit in 24.
        std::snprintf(hash, sizeof hash, "%016llx", (unsigned long long)net.lastHash);
        appendNumber(out, "turn", net.lastTurn);
        out += std::string(" turnhash=") + hash;
        appendNumber(out, "delay", net.session.lockstep.inputDelay);
        appendNumber(out, "desync", net.session.desyncTurn);
        // Each seat present is one set bit, so a mask of binary 1011 reports 3.
        appendNumber(out, "seats", __builtin_popcount(net.session.lockstep.present));
        std::string line = netPlayStatusText(game);
        // A space or = inside a value would break the line's name=value fields. The cast keeps
        // bytes from 128 up, as in UTF-8 text, from counting as negative and being replaced.
        for (char& c : line)
            if (c == ' ' || c == '=' || (unsigned char)c < 33) c = '_';
        out += " netline=" + (line.empty() ? std::string("-") : line);
    }
    appendVector(out, "view", view.viewBox.min);
    appendNumber(out, "distance", length(view.camera.eye - view.camera.target));
    appendVector(out, "forward", view.camera.forward);
    appendVector(out, "hovered", view.hoveredCell);
    appendNumber(out, "unit", view.hoveredUnit);
    appendNumber(out, "drag", view.dragStart.x != -1 || game.orders.screenDrag != 0);
    const OrderState& orders = game.orders;
    appendNumber(out, "armed", orders.moveArmed != 0 || orders.patrolArmed != 0 || orders.build.armed != 0);
    appendNumber(out, "tip", game.hud.hoveredSlot);
    appendNumber(out, "outside", game.input.pointerOutside != 0);
    appendNumber(out, "follow", view.followedUnit);
    appendNumber(out, "marker",
                 orders.markers.empty() ? -1 : gameMsBetween(orders.markersSetMs, game.clock.nowMs));
    const Stock& stock = game.sim.work.stock[game.localSide];
    out += " stock=" + std::to_string(stock.earth) + "," + std::to_string(stock.stone) + "," + std::to_string(stock.wood);
    int32_t marks = 0;
    for (const WorkMark& m : game.sim.work.marks) marks += m.side == game.localSide;
    appendNumber(out, "marks", marks);
    // The camp's card wins over the build card when both conditions hold.
    appendNumber(out, "card", campCardShown(game) ? 2 : game.orders.build.cardShown != 0);
    appendNumber(out, "tool", game.orders.build.armed);
    const Camp& camp = game.sim.camps[game.localSide];
    if (camp.present) {
        appendVector(out, "camp", cellVector(camp.corner));
        appendVector(out, "rally", cellVector(camp.rally));
        appendNumber(out, "queue", camp.queued);
    } else {
        // The three fields stay in the line without a camp, so a reader finds the same names
        // either way.
        out += " camp=- rally=- queue=0";
    }
    std::string selected, moving, units;
    // Roster indices start at 1, which leaves 0 free to mean no unit in the fields above.
    for (int32_t i = 1; i <= roster.last; ++i) {
        const Unit& unit = roster.slots[i];
        if (isSelected(game.view.selection, i)) selected += (selected.empty() ? "" : ",") + std::to_string(i);
        if (unit.pathLast > 0) moving += (moving.empty() ? "" : ",") + std::to_string(i);
        // No slot is skipped, so place n in the units list is unit n: in 3,4,5;6,7,8 the second
        // cell is unit 2's.
        char cell[96];
        std::snprintf(cell, sizeof cell, "%s%d,%d,%d", i > 1 ? ";" : "", unit.position.x, unit.position.y,
                      unit.position.z);
        units += cell;
    }
    out += " selected=" + (selected.empty() ? std::string("-") : selected);
    out += " moving=" + (moving.empty() ? std::string("-") : moving);
    out += " units=" + (units.empty() ? std::string("-") : units);
    publish(out);
}

void reportMenuFrame(const Game& game, const MenuList& list, int32_t current, int32_t hovered) {
    if (!probeOn()) return;
    std::string out = commonFields(game, "menu");
    std::string title = list.entries.empty() ? std::string("-") : list.entries[0];
    std::string note = list.note.empty() ? std::string("-") : list.note;
    // These are copies, so the menu's own title and note keep their spaces.
    for (std::string* text : {&title, &note})
        for (char& c : *text)
            if (c == ' ' || c == '=' || (unsigned char)c < 33) c = '_';
    out += " title=" + title;
    // The start world's helper has finished, and the game's frame has been drawn out of sight once.
    appendNumber(out, "made", worldMakingIdle(game.making) && !game.drawWarmUpDue);
    appendNumber(out, "current", current);
    appendNumber(out, "hovered", hovered);
    out += " note=" + note;
    std::string items; // the items' labels, | between them
    // Entry 0 is the title, so items start at 1: Main, New, Quit gives New|Quit. The separator is
    // not among the characters replaced below.
    for (size_t i = 1; i < list.entries.size(); ++i) items += (i > 1 ? "|" : "") + list.entries[i];
    for (char& c : items)
        if (c == ' ' || c == '=' || (unsigned char)c < 33) c = '_';
    out += " items=" + (items.empty() ? std::string("-") : items);
    publish(out);
}
