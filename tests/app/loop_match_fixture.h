// tests/app/loop_match_fixture.h — the small test match set up in a game record for the real frame
// loop, and SDL key events to drive it.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "app/game_state.h"
#include "app/view.h"
#include "render/camera.h"
#include "tests/sim/match_fixture.h"
#include "units/unit_meshes.h"

// A key press or release as SDL delivers it.
inline SDL_Event keyEvent(Uint8 type, SDLKey symbol, int modifiers) {
    SDL_Event event = {};
    event.type = type;
    event.key.keysym.sym = symbol;
    event.key.keysym.mod = (SDLMod)modifiers;
    return event;
}

// The game's match made anew as the test match (tests/sim/match_fixture.h), seen from the start pose
// over the view box at (0, 11, 0) with its mesh built, and the clock started at `startTicks` of the
// test's own counter `ticks`.
inline void setUpLoopMatch(Game& game, uint32_t (*ticks)(), uint32_t& counter, uint32_t startTicks) {
    releaseGame(game);
    setUpUnitMeshes(game.unitMeshes, game.sim.roster); // empties the roster: the match comes after
    setUpTestMatch(game.sim);
    setCameraStartPose(game.view.camera);
    game.view.viewOrigin = Vector3(0, 11, 0);
    game.view.viewBox = viewBoxAt(game.view.viewOrigin);
    rebuildViewMesh(game);
    game.clock.tickSource = ticks;
    counter = startTicks;
    clockStart(game.clock);
}
