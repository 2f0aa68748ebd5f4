// app/game_state.h — the running program as one record: the flags, the settings, the input, the view,
// the clock, the units, the world and its meshes, the minimap and the textures. One instance lives in
// runProgram and is passed down; a test builds its own.
//
// What a saved game holds is reachable from here: the units (roster), the camera and the view box
// (view), the game time (clock) and the settings; the known world and its visit counts are the world's.
#pragma once

#include <cstdint>
#include <vector>

#include "app/campaign.h"
#include "app/clock.h"
#include "app/frame_pacing.h"
#include "app/game_files.h"
#include "app/hud_input.h"
#include "app/input.h"
#include "app/net_play.h"
#include "app/orders.h"
#include "app/replay_playback.h"
#include "app/replay_recording.h"
#include "app/settings.h"
#include "app/video_textures.h"
#include "app/view.h"
#include "app/window_guard.h"
#include "app/world_making.h"
#include "sim/grid.h"
#include "sim/simulation.h"
#include "sim/unit.h"
#include "sim/vision.h"
#include "units/unit_meshes.h"
#include "world/minimap.h"
#include "world/world_mesh.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

constexpr int32_t keptTickHashes = 1024; // about 51 s of game time

struct RunFlags {
    int32_t quitRequested;   // -1 once the program is to end
    int32_t gameStarted;     // -1 once the game set-up is complete
    int32_t worldMeshDirty;  // non-zero while the view box's mesh must be rebuilt
    int32_t lastMeshBuildMs; // view time (clock.viewMs) of the frame loop's last rebuild
};

struct Game {
    RunFlags run;
    Settings settings;
    InputState input;
    View view;
    OrderState orders;      // the armed move, the last order's markers, the drag's press
    FrameClock clock;
    FramePacing pacing;     // the frame cap's deadlines and what the last frame drawn showed
    Simulation sim;         // the match: world, sight tree, units, ticks; owned: released by releaseGame
    std::vector<SimCommand> commands; // commands queued for their ticks, in the order given
    std::vector<uint64_t> tickHashes; // the state hash of the last keptTickHashes ticks, tick k at
                                      // (k - 1) % keptTickHashes: 8 KB however long the match
    ReplayRecording replay; // the match's replay so far, written when the match ends
    ReplayPlayback playback; // the replay chosen in "Load" and, once the set-up took it in, played back
    WorldMaking making;     // the helper that makes sim.world and sim.sightTree during the main menu
    UnitMeshes unitMeshes;  // the bodies the roster's units are drawn and picked with; owned
    WorldMesh worldMesh;    // the view box's visible faces; owned: released by releaseGame
    Minimap minimap;        // the explored start region's picture and relief, built by setUpGame; owned
    VideoTextures textures; // valid only in the current GL context
    GameFiles files;        // the settings file, the saves folder and the save being written
    int32_t drawWarmUpDue;  // -1 from start-up until a menu has drawn the game's frame out of sight once
    HudState hud;           // what the heads-up display keeps between events
    int32_t windowedWidth;  // the window's size to return to from full screen; 0 while unknown
    int32_t windowedHeight;
    WindowLimits windowLimits; // what the display and the renderer hold, learnt by every video mode
    int32_t localSide;      // the side this machine's player commands: playerSide alone, the seat's in a
                            // network match
    NetPlay netPlay;        // the network match's session; inactive alone
    Campaign campaign;      // the campaign read by its menu, and the mission being played
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The program's state before start-up: no flag set, the start settings, nothing held, the start view,
// a zero clock, an empty roster, unit meshes, world mesh and minimap, no textures.
void initGame(Game& game);

// Frees what the record owns (the roster, the unit meshes, the world mesh, the minimap, the world),
// first joining the world's helper if it still runs; the record is left as initGame leaves it, settings
// aside.
void releaseGame(Game& game);

// Rebuilds the world mesh of the view box with the settings' terrain and fog flags.
void rebuildViewMesh(Game& game);
