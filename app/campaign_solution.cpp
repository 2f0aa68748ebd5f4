// app/campaign_solution.cpp — solutions played and recorded against a mission's own start.
#include "app/campaign_solution.h"

#include <cstdio>

#include "sim/simulation.h"
#include "sim/state_hash.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

static std::string hexOf(uint64_t hash) {
    // Sixteen digits and the terminator need 17 bytes. Short values are padded with zeros, so 255
    // ends in "ff" after fourteen zeros.
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", (unsigned long long)hash);
    return text;
}

// The commands the replay holds for `tick`, from `next` on.
static void commandsOfTick(const Replay& replay, int32_t tick, size_t& next, std::vector<SimCommand>& given) {
    // The caller keeps `next` between ticks, so the list is walked once. It must be in ranAt
    // order: an entry whose tick has already passed would stop the walk there and hold back all
    // after it.
    given.clear();
    for (; next < replay.commands.size() && replay.commands[next].ranAt == tick; next++)
        given.push_back(replay.commands[next].command);
}

// won turns -1 only after every check has passed; each other way out leaves it 0 with the reason
// in message.
SolutionRun playMissionSolution(Simulation& sim, const MissionDefinition& mission, const Replay& replay) {
    SolutionRun run{0, 0, 0, ""};
    if (!startMission(sim, mission, run.message)) return run;
    // The hash is taken before any tick has run, the same moment at which recordMissionRun takes
    // startHash.
    if (replay.start != ReplayStart::StartWorld || replay.startTick != 0 ||
        stateHash(sim) != replay.startHash) {
        run.message = "the solution does not start at the mission's start";
        return run;
    }
    size_t nextCommand = 0, nextCheckpoint = 0;
    std::vector<SimCommand> given;
    while (sim.tick < replay.endTick && sim.mission.progress.outcome == MissionOutcome::Playing) {
        // simTick moves sim.tick on by one, so the commands due are those of the tick about to
        // run: at sim.tick 0 those with ranAt 1.
        commandsOfTick(replay, sim.tick + 1, nextCommand, given);
        simTick(sim, given);
        // The tests run in order, so the state is hashed only at a checkpoint's tick, and the
        // index moves on only there. Checkpoints must therefore be in tick order too.
        if (nextCheckpoint < replay.checkpoints.size() &&
            replay.checkpoints[nextCheckpoint].tick == sim.tick &&
            replay.checkpoints[nextCheckpoint++].hash != stateHash(sim)) {
            run.endTick = sim.tick;
            run.message = "the solution differs at tick " + std::to_string(sim.tick);
            return run;
        }
    }
    run.endTick = sim.tick;
    run.endHash = stateHash(sim);
    const MissionProgress& p = sim.mission.progress;
    if (p.outcome != MissionOutcome::Won)
        run.message = p.outcome == MissionOutcome::Lost
                          ? "the solution loses at tick " + std::to_string(p.endTick)
                          : "the solution ends at tick " + std::to_string(sim.tick) + " without a win";
    else if (sim.tick != mission.solutionTick || sim.tick != replay.endTick)
        run.message = "the solution wins at tick " + std::to_string(sim.tick) + ", not at tick " +
                      std::to_string(mission.solutionTick);
    else if (run.endHash != mission.solutionHash)
        run.message =
            "the solution wins with hash " + hexOf(run.endHash) + ", not " + hexOf(mission.solutionHash);
    else
        run.won = -1;
    return run;
}

// When the mission cannot start, the replay comes back with no commands, no checkpoints and
// endTick 0, and message holds the reason.
Replay recordMissionRun(Simulation& sim, const MissionDefinition& mission,
                        const std::vector<SimCommand>& commands, int32_t maxTicks, std::string& message) {
    Replay replay{};
    replay.start = ReplayStart::StartWorld;
    if (!startMission(sim, mission, message)) return replay;
    replay.startHash = stateHash(sim);
    size_t next = 0;
    std::vector<SimCommand> given;
    while (sim.tick < maxTicks && sim.mission.progress.outcome == MissionOutcome::Playing) {
        // Commands must be sorted by their tick. One stamped 0 or out of order is never reached,
        // and it blocks those behind it.
        given.clear();
        for (; next < commands.size() && commands[next].tick == sim.tick + 1; next++)
            given.push_back(commands[next]);
        simTick(sim, given);
        // sim.tick has moved on by now, so a command stamped 5, given while the tick was 4, is
        // stored with ranAt 5, where playback looks for it.
        for (const SimCommand& c : given) replay.commands.push_back({sim.tick, c});
        // Marks the loop's final round, so the end state gets a checkpoint even off the regular
        // interval. The single test below adds at most one checkpoint a tick.
        const bool last = sim.tick == maxTicks || sim.mission.progress.outcome != MissionOutcome::Playing;
        if (!given.empty() || last || sim.tick % replayCheckpointTicks == 0)
            replay.checkpoints.push_back({sim.tick, stateHash(sim)});
    }
    replay.endTick = sim.tick;
    return replay;
}
