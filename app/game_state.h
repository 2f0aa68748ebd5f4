// app/game_state.h — the running program as three records by lifetime: the program (flags, settings,
// input, clock, files, window, textures), the match (the simulation, its commands, replay and network
// session) and the player's view (camera, view box, selection, orders, HUD, the world mesh and
// minimap). One `Game` lives in runProgram and is passed down; a test builds its own.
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
    int32_t leaveGame;       // -1 once the player chose "Main Menu": the frame loop ends, the main menu shows
};

// The program: made at start-up and kept until it ends, whatever matches are played meanwhile.
struct ProgramRecord {
    RunFlags run;
    Settings settings;
    InputState input;       // what the window's keys and pointer hold
    FrameClock clock;       // the millisecond counter read once a frame: game time and view time
    FramePacing pacing;     // the frame cap's deadlines and what the last frame drawn showed
    WorldMaking making;     // the helper that makes sim.world and sim.sightTree during the main menu
    UnitMeshes unitMeshes;  // the bodies the roster's units are drawn and picked with; owned
    VideoTextures textures; // valid only in the current GL context
    GameFiles files;        // the settings file, the saves folder and the save being written
    int32_t drawWarmUpDue;  // -1 from start-up until a menu has drawn the game's frame out of sight once
    int32_t windowedWidth;  // the window's size to return to from full screen; 0 while unknown
    int32_t windowedHeight;
    WindowLimits windowLimits; // what the display and the renderer hold, learnt by every video mode
};

// A match: the simulation and what feeds and records it. Made by "New", a load, a replay or a network
// lobby's start; "Main Menu" frees it (leaveMatch) and the next match makes it anew.
struct MatchRecord {
    Simulation sim;         // world, sight tree, units, ticks; owned: released by releaseGame
    std::vector<SimCommand> commands; // commands queued for their ticks, in the order given
    std::vector<uint64_t> tickHashes; // the state hash of the last keptTickHashes ticks, tick k at
                                      // (k - 1) % keptTickHashes: 8 KB however long the match
    ReplayRecording replay; // the match's replay so far, written when the match ends
    ReplayPlayback playback; // the replay chosen in "Load" and, once the set-up took it in, played back
    NetPlay netPlay;        // the network match's session; inactive alone
    Campaign campaign;      // the campaign read by its menu, and the mission being played
};

// The player's view of the match: what they look at, hold and command, never read by the simulation.
struct PlayerView {
    View view;              // camera, view box, hover, selection
    OrderState orders;      // the armed move, the last order's markers, the drag's press
    WorldMesh worldMesh;    // the view box's visible faces; owned: released by releaseGame
    Minimap minimap;        // the explored world's picture and relief, built by setUpGame; owned
    HudState hud;           // what the heads-up display keeps between events
    int32_t localSide;      // the side this player commands: playerSide alone, the seat's in a network match
};

// The running program: the three records by lifetime, reached as one (game.files, game.sim, game.view)
// so that a function takes the whole only where it needs more than one of them.
struct Game : ProgramRecord, MatchRecord, PlayerView {};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The program's state before start-up: no flag set, the start settings, nothing held, the start view,
// a zero clock, an empty roster, unit meshes, world mesh and minimap, no textures.
void initGame(Game& game);

// No match: an empty simulation and roster, no commands, hashes, replay, playback or network session.
// Frees nothing: for a record never filled or already freed.
void initMatch(MatchRecord& match);

// The start view and orders, an empty world mesh and minimap, no heads-up state, the player's side.
// Frees nothing, like initMatch.
void initPlayerView(PlayerView& view);

// The match's records as a new program has them: initMatch, initPlayerView and a zero clock.
void initMatchRecords(Game& game);

// Frees what the record owns (the roster, the unit meshes, the world mesh, the minimap, the world),
// first joining the world's helper if it still runs; the record is left as initGame leaves it, settings
// aside.
void releaseGame(Game& game);

// Rebuilds the world mesh of the view box with the settings' terrain and fog flags.
void rebuildViewMesh(Game& game);
