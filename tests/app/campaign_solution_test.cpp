// tests/app/campaign_solution_test.cpp — every shipped mission is won by its own solution replay, at
// the tick and with the hash its file names; a mission changed under its solution is caught.
#include "app/campaign_solution.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include "saves/file_store.h"
#include "saves/mission_file.h"
#include "sim/simulation.h"

namespace {

// SOURCE_DIR has to be a string literal set by the build, so the tests find the missions whatever
// folder they are run from.
const std::string missionsFolder = std::string(SOURCE_DIR) + "/data/missions";

// The names come in whatever order the folder gives them. A folder that can't be opened gives an
// empty list, so a caller has to check for that itself.
std::vector<std::string> shippedMissions() {
    std::vector<std::string> names;
    if (DIR* dir = opendir(missionsFolder.c_str())) {
        while (dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            // ".mission" is 8 characters, so a file with nothing before the ending is passed over,
            // and size() - 8 can't wrap below zero on a shorter name.
            if (name.size() > 8 && name.substr(name.size() - 8) == ".mission") names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

// Checks with EXPECT, since ASSERT can't be used in a function that returns a value. After a
// failed read or decode the caller still gets a replay, whatever state it was left in.
Replay solutionOf(const MissionDefinition& mission) {
    std::vector<uint8_t> bytes;
    bool missing = false;
    std::string message;
    Replay replay{};
    EXPECT_TRUE(
        readFileBounded(missionsFolder + "/" + mission.solution, maxReplayBytes, bytes, missing, message))
        << message;
    EXPECT_TRUE(decodeReplay(bytes.data(), bytes.size(), replay, message)) << message;
    return replay;
}

// One simulation for the whole file: its sight tree is built once, its world made anew per mission.
Simulation& sharedSim() {
    // Made on the first call and kept until the process ends. What one run leaves in it is still
    // there for the next caller.
    static Simulation* sim = [] {
        Simulation* s = new Simulation{};
        buildSightTree(s->sightTree);
        return s;
    }();
    return *sim;
}

MissionDefinition firstMission() {
    MissionDefinition m{};
    std::string message;
    EXPECT_TRUE(readMissionFile(missionsFolder + "/01-first-steps.mission", m, message)) << message;
    return m;
}

} // namespace

TEST(CampaignSolution, EveryShippedMissionIsWonByItsSolution) {
    const std::vector<std::string> names = shippedMissions();
    // Without this an empty or missing folder would pass, the loop below having nothing to check.
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        MissionDefinition m{};
        std::string message;
        ASSERT_TRUE(readMissionFile(missionsFolder + "/" + name, m, message)) << message;
        const SolutionRun run = playMissionSolution(sharedSim(), m, solutionOf(m));
        EXPECT_NE(run.won, 0) << name << ": " << run.message;
        EXPECT_EQ(run.endTick, m.solutionTick) << name;
    }
}

// The faults a change to a mission or to the simulation would bring, each caught with its reason.
TEST(CampaignSolution, AMissionChangedUnderItsSolutionFails) {
    // Each case changes its own copies of these two, so no change carries over into the next case.
    const MissionDefinition shipped = firstMission();
    const Replay solution = solutionOf(shipped);
    struct Case {
        const char* name;
        void (*change)(MissionDefinition&, Replay&);
        const char* message;
    } cases[] = {
        {"another hash promised", [](MissionDefinition& m, Replay&) { m.solutionHash ^= 1; },
         "wins with hash"},
        {"another tick promised", [](MissionDefinition& m, Replay&) { m.solutionTick += 1; }, "not at tick"},
        {"a unit moved at the start", [](MissionDefinition& m, Replay&) { m.units[0].cell.x += 1; },
         "does not start at the mission's start"},
        {"an order dropped", [](MissionDefinition&, Replay& r) { r.commands.pop_back(); }, "differs at tick"},
        {"the place moved away",
         [](MissionDefinition& m, Replay& r) {
             // Squeezes each rule's box to the single layer x = 1, its y and z ranges kept, so
             // that the recorded walk no longer ends inside it.
             for (MissionRule& rule : m.rules.rules) rule.box.min.x = rule.box.max.x = 1;
             // With the recorded hashes gone the run can't stop at a differing one, and has to get
             // as far as ending without a win.
             r.checkpoints.clear();
         },
         "without a win"},
    };
    for (const Case& c : cases) {
        MissionDefinition m = shipped;
        Replay r = solution;
        c.change(m, r);
        const SolutionRun run = playMissionSolution(sharedSim(), m, r);
        EXPECT_EQ(run.won, 0) << c.name;
        // Looks for a part of the message only, so the ticks and hashes it may name are free to
        // change.
        EXPECT_NE(run.message.find(c.message), std::string::npos) << c.name << ": " << run.message;
    }
}

// What the recorder writes, the player accepts: the path a mission's author takes.
TEST(CampaignSolution, ARecordedRunPlaysBackToTheSameWin) {
    MissionDefinition m = firstMission();
    std::string message;
    // One order at tick 20 sends units 1 and 2 to the cell.
    const std::vector<SimCommand> orders = {{20, 0, CommandKind::Move, {1, 2}, Cell(490, 20, 534)}};
    const Replay replay = recordMissionRun(sharedSim(), m, orders, 2000, message);
    // The recorder returns only the replay, so the outcome is read from the shared simulation,
    // before the playback below uses it again.
    ASSERT_EQ(sharedSim().mission.progress.outcome, MissionOutcome::Won) << message;
    // This run is not the shipped solution, so the mission must promise the recorded tick and hash
    // instead of its own, or the playback would be refused. The last checkpoint stands for the end
    // state.
    m.solutionTick = replay.endTick;
    m.solutionHash = replay.checkpoints.back().hash;
    std::vector<uint8_t> bytes;
    // Goes through the encoded bytes, so what is played is what a replay file would give back, not
    // the recorder's own object.
    encodeReplay(replay, bytes);
    Replay decoded{};
    ASSERT_TRUE(decodeReplay(bytes.data(), bytes.size(), decoded, message)) << message;
    const SolutionRun run = playMissionSolution(sharedSim(), m, decoded);
    EXPECT_NE(run.won, 0) << run.message;
}
