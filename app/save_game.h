// app/save_game.h — the running game to and from a saved game: the records a save holds, when the game
// saves (F5, every five minutes of game time, on quitting) and loads (F9, the Load menu).
//
// A save is encoded on the main thread (some 6 ms on the start world, the grids read in place) and
// written, with its flush to the disk, on a helper thread, so it costs the frame no more than that. A
// load changes nothing until the whole file has been read and checked.
#pragma once

#include <cstdint>
#include <string>

#include "saves/save_file.h"

struct Game;
struct World;

// ---------------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------------

constexpr int32_t autosaveIntervalMs = 5 * 60 * 1000; // game time between two autosaves

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Finds the saves folder from the environment; without one, says so once on stderr and keeps the reason
// for the menus. The game plays on either way.
void findSavesFolder(Game& game);

// Computes the true world's identity (its sizes, the start terrain's parameters and its checksum, some
// 6 ms) the first time it is asked for after generation.
const WorldIdentity& worldIdentityOf(Game& game);

// What a save of the game holds now, dated `savedAtSeconds`: the world's identity, the game time, the
// camera, the view box and origin, the tick, roster slots 1..last with the selection, and the queued
// commands.
SavedState savedStateOf(Game& game, int64_t savedAtSeconds);

// Puts a checked save into the running game: both grids (their pages taken over from `saved`, whose
// grids are left holding the game's old ones), the roster, the selection, the camera (its frame
// normalised) and view box, no armed order and no order markers, the clock continuing from the saved
// game time and the ticks from the saved tick with its queued commands, the next autosave five minutes
// after it, and the world mesh of the view box. The state hash then reads as it did when the game was
// saved. A mission being played is left (a save holds none). False, with nothing changed, when the
// grids do not fit the game's world.
bool applySavedGame(Game& game, SavedGame& saved, std::string& message);

// Encodes the game now and writes it as `name` on a helper thread (a write still running is waited for
// first). False when it cannot even be started, or the state fails checkSavedState (the file on disk is
// then left as it was), or a mission is being played (a save cannot hold its rules yet); the trouble is
// then told (see tellSaveTrouble).
bool saveGameAs(Game& game, const char* name);

// Whether a menu message is the trouble of a game save ("cannot save quicksave: ..."), as opposed to a
// settings write's ("cannot save the settings: ..."), which only a settings write clears.
bool isGameSaveTrouble(const std::string& message);

// Waits for a save being written and tells its trouble, if any. `wait` false only looks whether it ended.
void collectSaveWrite(Game& game, bool wait);

// Runs checkSavedState on a decoded save against the running game's true world as the save's changes
// leave it (the world is put back after), reading the save's own
// known grid and viewer counts; false with the reason in `why`.
bool checkDecodedSave(Game& game, const SavedGame& saved, std::string& why);

// Reads the save `name` from the saves folder and checks it against the running game's true world
// (checkSavedState): false with "cannot load <name>: <reason>" for a file the game cannot play, `saved`
// then empty. The true world must be made.
bool readCheckedSave(Game& game, const char* name, SavedGame& saved, std::string& message);

// Reads the save `name` and puts it into the running game; a refused file changes nothing and is told.
bool loadGameNamed(Game& game, const char* name);

// The autosave every autosaveIntervalMs of game time; called once a frame.
void autosaveWhenDue(Game& game);

// The autosave of a game being quit, written before the program goes on to end.
void saveOnQuit(Game& game);

// Puts "Game saved", "Game loaded" or the like on screen for noticeShownMs from now.
void giveNotice(Game& game, const char* notice);

// Says a save or load trouble: on stderr when it is not the one said last, and in the next menu.
void tellSaveTrouble(Game& game, const std::string& message);
