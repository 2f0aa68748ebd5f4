// app/replay_playback.h — a replay played back in the game's view: the recorded commands are the only
// ones its ticks get, the camera is free, Space pauses and the keys 1 to 4 (or + and -) set the speed
// (1x, 2x, 4x, 8x). Nothing of it is saved or recorded.
#pragma once

#include <cstdint>
#include <string>

#include "saves/replay_file.h"
#include "ui/input_event.h"

struct FrameClock;
struct Game;
struct MenuList;

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

// Chosen in "Load" and kept until the game set-up takes it in; active for the rest of the run then.
struct ReplayPlayback {
    Replay replay;       // the replay chosen or played
    int32_t chosen;      // -1 from the choice in "Load" until the set-up starts it
    int32_t active;      // -1 while the game plays a replay back
    size_t nextCommand;  // the first of replay.commands not yet given to a tick
    size_t nextCheckpoint; // the first of replay.checkpoints not yet compared
    int32_t speedShift;  // game time runs 1 << speedShift times as fast: 0..3
    int32_t paused;      // -1 while Space holds the playback
    int32_t differsAt;   // the first checkpoint whose hash differed; 0 while every one matched
};

constexpr int32_t maxPlaybackSpeedShift = 3; // 8x

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The chosen replay's start put into the game just set up: the save taken in as a load takes it (a
// replay of the start world needs nothing), the recording of a match stopped. False with the reason
// (the save refused, or not beginning at the replay's tick); the game is then an ordinary new game.
bool startReplayPlayback(Game& game, std::string& message);

// The clock's last frame scaled by the playback's speed, or undone while paused: the ticks, the units'
// drawing and the water all follow the clock, so they all go at the playback's pace.
void pacePlaybackClock(FrameClock& clock, const ReplayPlayback& playback);

// runNextTick as often as the clock has passed, each tick given the replay's commands for it and
// nothing else, until the replay's last tick; the checkpoints are compared on the way.
void runPlaybackTicks(Game& game);

// Space, the speed keys and the mouse during a playback (the middle drag and the wheel move the view;
// the left and right buttons, which would select and order, do nothing); true when the event was taken
// here or is refused (the quick save and load), false for what the game handles as always (the options,
// the camera's keys). The command card and its keys are the caller's to leave out.
bool applyPlaybackInput(Game& game, const InputEvent& in);

// The "Replays" list of "Load": the kept replays, newest first, each with its date and length; true
// once one is chosen, read and checked (playback.chosen set), false for "Back" or a quit.
bool runReplaysMenu(Game& game);

// "Replay 2x", "Replay paused", "Replay ended", with " (differs at tick N)" when a checkpoint differed.
std::string playbackStatusText(const Game& game);
