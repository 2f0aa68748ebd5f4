// app/startup.h — the program's entry: start-up, the game set-up and the run to its exit status.
#pragma once

struct Game;
struct NetRequest;
struct Minimap;
struct VideoTextures;
struct World;

// Starts making the world and the sight tree on a helper thread, then SDL and the window; SDL failing to
// start, or finding no display, ends the program with status 1 and a line on stderr saying why. The first
// menu drawn after it draws the game's frame out of sight.
void startUp(Game& game);

#include <cstdint>

// The start world's terrain parameters, which a save names beside the world's checksum.
constexpr int32_t startTerrainLow = 14;
constexpr int32_t startWaterLevel = 17;
constexpr int32_t startTerrainHigh = 25;

// The start-up's world: 1024 x 1024 x 40 cells generated with low 14, water level 17 and high 25.
void generateStartWorld(World& world);

// The set-up's exploration: both flood passes from (512, 24, 512) with the squared radius 4096, and the
// minimap (picture and relief) and its texture between them.
void exploreStartRegion(World& world, Minimap& minimap, VideoTextures& textures);

// Sets a new game up: waits for the world if it is still being made, then camera pose, explored region,
// units, view box, first world mesh, clock.
void setUpGame(Game& game);

// Ends the match for the main menu: writes its replay, frees the match's records and the world, and
// starts making the start world again, so that "New" can follow.
void leaveMatch(Game& game);

// The whole program: start-up, main menu (or, for a network request, the lobby), game set-up, frame
// loop. Returns the exit status (0 on a normal quit; 1 when a network lobby asked for on the command
// line could not be opened or reached).
int runProgram(const NetRequest& request);
