// app/main_loop.cpp — the frame loop and the inputs of a running game.
#include "app/main_loop.h"

#include <cmath>
#include <malloc.h>

#include "app/bound_keys.h"
#include "app/ending_guard.h"
#include "app/frame.h"
#include "app/game_sounds.h"
#include "app/game_state.h"
#include "app/hud_input.h"
#include "app/menus.h"
#include "app/orders.h"
#include "app/replay_playback.h"
#include "app/replay_recording.h"
#include "app/save_game.h"
#include "app/shell_input.h"
#include "app/test_probe.h"
#include "app/window_guard.h"
#include "audio/game_audio.h"
#include "saves/save_slots.h"
#include "sim/simulation.h"
#include "sim/state_hash.h"
#include "sim/unit.h"
#include "world/minimap.h"
#include "world/world_draw.h"
#include "world/world_mesh.h"

// ---------------------------------------------------------------------------------------------------
// Inputs
// ---------------------------------------------------------------------------------------------------

// Whether the key event is the lift's binding: its key with its modifiers, Shift allowed besides as
// the held lift allows it.
static bool isLiftKey(const KeyBindings& keys, KeyAction lift, const InputEvent& in) {
    const KeyBinding& b = keys.of[lift];
    const int32_t held = bindingModifiers(in.modifiers);
    return b.key > 0 && in.key == b.key && (held == b.modifiers || held == (b.modifiers | ShiftModifier));
}

// A press of Page Up or Page Down moves the view one whole layer at once; holding it goes on from
// there, and its release rounds back towards that first layer (applyGameInput), so a tap moves
// one layer either way and a hold of the same length as many layers up as down.
static void liftOnPress(Game& game, const InputEvent& in) {
    const KeyBindings& keys = game.settings.keys;
    if (isLiftKey(keys, RaiseView, in)) game.view.viewOrigin.y += 1;
    if (isLiftKey(keys, LowerView, in)) game.view.viewOrigin.y -= 1;
}

// A key press as the player's bindings read it: the options, a quick save or load, or during a drag the
// pan keys moving the cursor layer. Lock keys count for nothing in a binding.
static void applyGameKeyDown(Game& game, const InputEvent& in) {
    View& view = game.view;
    switch (actionOfPress(game.settings.keys, in.key, in.modifiers)) {
    case OpenOptions: // its exact modifiers only (none: not under Shift, Ctrl or Alt); lock keys do not count
        if (disarmMoveOrder(game)) break; // first it takes back an armed move
        // Alone, the time in the menu is no game time; a network match goes on meanwhile.
        if (!runGameMenu(game) && !game.netPlay.active) clockResume(game.clock);
        audioMenuClosed();
        break;
    case PauseGame: // orders given meanwhile wait in the queue for the first tick after it
        if (game.netPlay.active) // every seat holds still together; the frame loop follows the session
            sendPause(game.netPlay.session, !game.clock.paused);
        else
            clockSetPaused(game.clock, !game.clock.paused);
        break;
    case QuickSave:
        saveGameAs(game, quicksaveName);
        break;
    case QuickLoad:
        if (game.netPlay.active) { // every seat plays the same match: none may load another
            tellSaveTrouble(game, "No loading in a network match");
            break;
        }
        // Asked first; a load starts the clock at the saved time, and the time the question or a refused
        // load took is no game time.
        if (!confirmQuickLoad(game) || !loadGameNamed(game, quicksaveName)) clockResume(game.clock);
        break;
    case SelectAll:
        selectAllUnits(game);
        break;
    case CentreSelection:
        centreOnSelection(game);
        break;
    case NextIdleUnit:
        selectNextIdleUnit(game);
        break;
    case FollowUnit:
        toggleFollow(game);
        break;
    case keyActionCount: // the digits, unless the player bound one to an action
        applyControlGroupKey(game, in.key, in.modifiers);
        break;
    case PanUp: // during a drag: the cursor layer one up
        if (view.dragStart.x == -1) break;
        view.hoveredCell.y = std::floor(view.hoveredCell.y) + 1;
        view.dragLayerMoved = -1;
        break;
    case PanDown: // during a drag: a value whose floor is the layer below
        if (view.dragStart.x == -1) break;
        view.hoveredCell.y = std::floor(view.hoveredCell.y) - 0.001f;
        view.dragLayerMoved = -1;
        break;
    default:
        break;
    }
    view.viewOrigin = floorOf(view.viewOrigin);
    liftOnPress(game, in);
}

void applyGameInput(Game& game, const InputEvent& in) {
    View& view = game.view;
    if (applyPlaybackInput(game, in) || applyChatInput(game, in) || (!game.playback.active && applyHudInput(game, in)))
        return;
    switch (in.kind) {
    case InputKind::KeyDown:
        applyGameKeyDown(game, in);
        break;
    case InputKind::KeyUp: { // a lowering ends on the layer above where it reached, as a raising below
        const float y = view.viewOrigin.y;
        view.viewOrigin = floorOf(view.viewOrigin);
        if (in.key > 0 && in.key == game.settings.keys.of[LowerView].key) view.viewOrigin.y = std::ceil(y);
        view.hoveredCell.y = std::floor(view.hoveredCell.y);
        break;
    }
    case InputKind::ButtonDown:
        onMouseButtonDown(game, in.button);
        break;
    case InputKind::ButtonUp:
        onMouseButtonUp(game, in.button);
        break;
    default:
        break;
    }
}

void handleGameEvent(Game& game, const SDL_Event& event) {
    const InputEvent in = translateEvent(event);
    // Re-creating the window is no game time.
    if (applyShellInput(game, in) == WindowChange::FullScreenToggled) clockResume(game.clock);
    applyGameInput(game, in);
}

// ---------------------------------------------------------------------------------------------------
// Frame loop
// ---------------------------------------------------------------------------------------------------

// Unsigned: however long the world went without a rebuild, even past 2^31 ms, the next request is due,
// and the view's time never goes back, so no negative difference is to be honoured. View time, since a
// camera that moves during a pause needs its mesh too.
bool meshRebuildDue(const Game& game) {
    return game.run.worldMeshDirty && (uint32_t)gameMsBetween(game.run.lastMeshBuildMs, game.clock.viewMs) >=
                                          (uint32_t)meshRebuildIntervalMs;
}

// Every step of one of the player's units may have shown columns within its sight: they are drawn into
// the minimap's picture now, so that it holds all the player has explored, a tick at a time.
static void drawExploredIntoMinimap(Game& game, const std::vector<SimEvent>& events) {
    const UnitRoster& roster = game.sim.roster;
    for (const SimEvent& e : events)
        if (e.kind == SimEventKind::UnitStepped && e.unit >= 1 && e.unit <= roster.last &&
            roster.slots[e.unit].side == game.localSide)
            minimapExploreAround(game.minimap.image, game.sim.world, e.cell, (int32_t)unitSightRadius + 1);
}

// A changed cell of the true world: the view box's mesh is built again when the cell lies in the box or
// next to it (a neighbour's face may have been hidden by it), and its column's minimap pixel is redrawn
// from the known world, which took the change only if the player sees the cell.
static void showChangedCells(Game& game, const std::vector<SimEvent>& events) {
    const ViewBox& box = game.view.viewBox;
    for (const SimEvent& e : events) {
        if (e.kind != SimEventKind::CellChanged) continue;
        const Vector3 p = cellVector(e.cell);
        if (p.x >= box.min.x - 1 && p.y >= box.min.y - 1 && p.z >= box.min.z - 1 && p.x <= box.max.x + 1 &&
            p.y <= box.max.y + 1 && p.z <= box.max.z + 1)
            game.run.worldMeshDirty = game.pacing.drawDue = -1;
        minimapExploreColumn(game.minimap.image, game.sim.world, e.cell.x, e.cell.z);
    }
}

// Explored columns drawn into the picture since the last frame, or a load's new picture, reach the
// texture once per frame drawn, however many ticks drew into it.
static void refreshMinimapTexture(Game& game) {
    if (!game.minimap.image.changed) return;
    remakeMinimapTexture(game.textures, game.minimap.image);
    game.minimap.image.changed = 0;
}

// Commands stamped for a later tick wait for it; the rest go into this one, where a late one is refused.
void runNextTick(Game& game) {
    std::vector<SimCommand> now, later;
    for (SimCommand& c : game.commands) (c.tick > game.sim.tick + 1 ? later : now).push_back(std::move(c));
    game.commands.swap(later);
    const std::vector<SimEvent> events = simTick(game.sim, now);
    const uint64_t hash = stateHash(game.sim);
    if (game.tickHashes.size() < (size_t)keptTickHashes) game.tickHashes.resize((size_t)keptTickHashes);
    game.tickHashes[(size_t)(game.sim.tick - 1) % (size_t)keptTickHashes] = hash;
    recordReplayTick(game.replay, game.sim.tick, now, hash);
    showOrderEvents(game, events);
    takeMissionEvents(game, events);
    showWorkEvents(game, events);
    hearUnitSteps(game, events);
    hearWorkEvents(game, events);
    for (const SimEvent& e : events)
        if (e.kind == SimEventKind::UnitStepped)
            game.run.worldMeshDirty = game.pacing.drawDue = -1; // moved vision changes the known world
    drawExploredIntoMinimap(game, events);
    showChangedCells(game, events);
}

// One accumulator: the match's last tick time, which the ticks move on by tickMs each until the next
// would lie in the clock's future. A slow frame runs several ticks, a fast one often none.
void runDueTicks(Game& game) {
    while (simTickDue(game.sim, game.clock.nowMs)) runNextTick(game);
}

// Every pending event is handled before the camera update, so each frame sees all input since the last.
// A rebuild comes after the water animation, so the frame drawn right after one shows its water unshifted.
// A round draws only when its picture would differ from the last one drawn (frameWanted), and then
// sleeps until the frame cap's next deadline: right after the sleep come the inputs, so the frame that
// shows them is the next thing done.
void runFrame(Game& game) {
    if (frameWanted(game) && windowWithinGl(game.windowLimits)) { // X resizes at any time
        refreshMinimapTexture(game);
        drawFrame(game);
        swapWindowBuffers(game.windowLimits);
        reportGameFrame(game);
        noteFrameDrawn(game);
    }
    paceFrame(game);
    clockTick(game.clock, 0);
    if (game.playback.active) pacePlaybackClock(game.clock, game.playback);
    animateWater(game.worldMesh, game.clock.nowMs);

    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        handleGameEvent(game, event);
        game.pacing.drawDue = -1; // an input may change anything drawn, and an expose asks for a picture
    }

    updateCameraAndView(game);
    updateBuildGhost(game);
    if (game.playback.active)
        runPlaybackTicks(game);
    else if (game.netPlay.active)
        runNetTurns(game);
    else
        runDueTicks(game);
    showMissionResultWhenDone(game); // a won or lost mission's result screen, then its next match

    if (meshRebuildDue(game)) {
        rebuildViewMesh(game);
        game.run.lastMeshBuildMs = game.clock.viewMs;
        game.run.worldMeshDirty = 0;
        game.pacing.drawDue = -1;
    }
    if (!game.playback.active) autosaveWhenDue(game); // a replay's state is not the player's game
    updateAmbience(game);
}

// The set-up frees much of what it worked with (the flood's stack, a save read in "Load", the menu's
// and the world making's scratch), but the allocator keeps freed pages of its heap resident until told
// otherwise: handing them back takes about 2 MB off the game's footprint for the rest of the run. It
// takes some 2 ms, and the pages handed back may be asked for again: done after the first frame, which
// the player waits for.
static void returnFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void runFrameLoop(Game& game) {
    audioMenuClosed(); // the main menu's
    // The game's first picture is drawn whatever the last one drawn before a load showed.
    game.pacing.drawDue = -1;
    if (!game.run.quitRequested) runFrame(game);
    returnFreedMemory();
    while (!programEnding(game.run) && !game.run.leaveGame) runFrame(game);
}
