// app/campaign_solution.h — a mission's solution replay played without a window: the mission's start,
// the replay's commands tick by tick, its checkpoints compared, and the win the mission file promises.
#pragma once

#include <string>
#include <vector>

#include "saves/replay_file.h"
#include "sim/mission_start.h"

struct Simulation;

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct SolutionRun {
    int32_t won;         // truth value: the mission was won at the tick and with the hash it names
    int32_t endTick;     // the tick the run stopped after (won, lost, a differing checkpoint, or the end)
    uint64_t endHash;    // stateHash then
    std::string message; // when not won: why, in one line
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Starts the mission in `sim` (its sight tree built), checks the replay begins at tick 0 with the
// mission's start hash, runs its commands and compares every checkpoint; the run must end in a win at
// the mission's solutionTick with its solutionHash, which must also be the replay's last tick.
SolutionRun playMissionSolution(Simulation& sim, const MissionDefinition& mission, const Replay& replay);

// The replay of a match started from the mission and given `commands` (by tick, each stamped for the
// tick that runs it), run until the mission is won or lost or maxTicks have run, with a checkpoint every
// replayCheckpointTicks ticks, at every command's tick and at the last. For writing a solution.
Replay recordMissionRun(Simulation& sim, const MissionDefinition& mission,
                        const std::vector<SimCommand>& commands, int32_t maxTicks, std::string& message);
