// sim/mission.h — a mission's objectives and its "when -> do" rules, and the progress the simulation
// keeps of them: which rules have fired, where each objective stands, whether the mission is won or lost.
//
// The rules are data (read from a mission file by saves/mission_file.*) and run inside the tick, after
// the units have stepped, so a replay runs them again exactly and the state hash covers their progress.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/cell.h"

struct Simulation;
struct SimEvent;

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct MissionBox {
    Cell min, max; // world cells, both corners included; min <= max on every axis
};

// What makes a rule fire. The kinds after ObjectiveDone wait for digging, building, stock and combat:
// the parser knows their words and refuses them as not yet supported.
enum class TriggerKind : int32_t {
    TickReached = 1,   // the tick `tick` has run
    UnitsInBox = 2,    // at least `count` units of `side` (or unit `unit`) stand in `box` (count 0: all)
    SideGone = 3,      // `side` has no unit left with health above 0
    BoxSeen = 4,       // a cell of `box` is in `side`'s known world (only the player's side has one)
    ObjectiveDone = 5, // objective `objective` is done
};

enum class ActionKind : int32_t {
    ShowMessage = 1,       // message `text`
    AddObjective = 2,      // objective `objective` is shown (it may have been hidden)
    CompleteObjective = 3, // ... is done
    FailObjective = 4,     // ... is failed
    RevealBox = 5,         // every cell of `box` enters the player's known world, as it truly is
    Win = 6,
    Lose = 7,
};

struct MissionAction {
    ActionKind kind;
    int32_t text;      // ShowMessage: index into MissionRules::messages
    int32_t objective; // the objective actions: index into MissionRules::objectives
    MissionBox box;    // RevealBox
};

struct MissionRule {
    TriggerKind when;
    int32_t tick;                       // TickReached
    int32_t side;                       // UnitsInBox, SideGone, BoxSeen
    int32_t count;                      // UnitsInBox: units needed, 0 for all of the side's
    int32_t unit;                       // UnitsInBox: only this unit (its id) counts; 0 for any of the side's
    MissionBox box;                     // UnitsInBox, BoxSeen
    int32_t objective;                  // ObjectiveDone: index into MissionRules::objectives
    std::vector<MissionAction> actions; // carried out in order when the rule fires
};

enum class ObjectiveShown : int32_t { Shown = 0, Hidden = 1 };

struct MissionObjective {
    std::string name; // the word rules name it by
    std::string text; // what the HUD lists
    ObjectiveShown shown;
    int32_t optional; // truth value: winning does not need it, and the HUD says "optional"
};

// The rules part of a mission, copied into the simulation when the mission starts; fixed after.
struct MissionRules {
    std::vector<MissionObjective> objectives;
    std::vector<MissionRule> rules; // in the file's order, the order they are tried in
    std::vector<std::string> messages;
};

enum class ObjectiveState : int32_t { Hidden = 0, Open = 1, Done = 2, Failed = 3 };
enum class MissionOutcome : int32_t { Playing = 0, Won = 1, Lost = 2 };

// Made with the match and cleared with it; only a match started from a mission has one that is active.
struct MissionProgress {
    int32_t active = 0;                     // truth value: the match is a mission and its rules run
    std::vector<uint8_t> fired;             // per rule: 1 once it has fired (a rule fires at most once)
    std::vector<ObjectiveState> objectives; // per objective
    MissionOutcome outcome = MissionOutcome::Playing;
    int32_t endTick = 0; // the tick that won or lost it; 0 while playing
};

struct MissionPlay {
    MissionRules rules;
    MissionProgress progress;
};

constexpr int32_t maxSeenBoxCells = 1 << 16; // a "seen" box is scanned each tick until it fires

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Takes the rules in and sets the progress of a mission's first tick: no rule fired, each objective
// Open or Hidden as the rules show it, playing.
void startMissionPlay(MissionPlay& play, const MissionRules& rules);

// Tries every rule not yet fired, in order, against the simulation after its tick; a rule that holds
// fires: its actions run in order and push their events (MessageShown, ObjectiveChanged, MissionWon,
// MissionLost). A rule later in the order sees what an earlier one did in the same tick. Nothing runs
// once the mission is won or lost, or for a play that is not active.
void runMissionRules(Simulation& sim, std::vector<SimEvent>& events);

// A hash of the progress, for the state hash: equal for equal progress.
uint64_t missionProgressHash(const MissionProgress& progress);

// Whether the box lies within the world's interior cells.
bool boxInWorld(const MissionBox& box, int32_t sizeX, int32_t height, int32_t sizeZ);
