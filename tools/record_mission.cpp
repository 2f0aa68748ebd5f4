// tools/record_mission.cpp — writes a mission's solution replay from orders typed on the command line:
//   record_mission MISSION OUT TICK:UNIT,UNIT:X,Y,Z ...
// Each order moves the units to the cell at that tick. The match runs until the mission is won or lost
// (at most an hour of game time); the tool prints the "solution" line the mission file needs.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/campaign_solution.h"
#include "saves/file_store.h"
#include "saves/mission_file.h"
#include "sim/simulation.h"
#include "sim/state_hash.h"

// "TICK:UNIT,UNIT:X,Y,Z" as a move of side 0; false for anything else.
static bool parseOrder(const char* text, SimCommand& c) {
    c = SimCommand{0, playerSide, CommandKind::Move, {}, Cell{}};
    char* at = nullptr;
    c.tick = (int32_t)std::strtol(text, &at, 10);
    if (*at != ':') return false;
    do c.units.push_back((int32_t)std::strtol(at + 1, &at, 10));
    while (*at == ',');
    if (*at != ':') return false;
    c.target.x = (int32_t)std::strtol(at + 1, &at, 10);
    c.target.y = (int32_t)std::strtol(at + 1, &at, 10);
    c.target.z = (int32_t)std::strtol(at + 1, &at, 10);
    return *at == 0 && c.tick > 0;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: record_mission MISSION OUT TICK:UNIT,UNIT:X,Y,Z ...\n");
        return 2;
    }
    MissionDefinition mission;
    std::string message;
    if (!readMissionFile(argv[1], mission, message)) {
        std::fprintf(stderr, "record_mission: %s\n", message.c_str());
        return 2;
    }
    std::vector<SimCommand> orders(argc - 3);
    for (int i = 3; i < argc; ++i)
        if (!parseOrder(argv[i], orders[i - 3])) {
            std::fprintf(stderr, "record_mission: bad order \"%s\"\n", argv[i]);
            return 2;
        }
    static Simulation sim;
    buildSightTree(sim.sightTree);
    const Replay replay = recordMissionRun(sim, mission, orders, 20 * 60 * 60, message);
    for (int32_t i = 1; i <= sim.roster.last; ++i)
        std::printf("unit %d at %s\n", i, toText(sim.roster.slots[i].position).c_str());
    if (sim.mission.progress.outcome != MissionOutcome::Won) {
        std::fprintf(stderr, "record_mission: not won by tick %d %s\n", sim.tick, message.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes;
    encodeReplay(replay, bytes);
    if (!writeFileAtomically(argv[2], bytes.data(), bytes.size(), message)) {
        std::fprintf(stderr, "record_mission: %s\n", message.c_str());
        return 1;
    }
    std::printf("solution NAME %d %016llx\n", sim.tick, (unsigned long long)stateHash(sim));
    return 0;
}
