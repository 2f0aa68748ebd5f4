// tests/sim/mission_test.cpp — a mission's rules run by the tick: when each kind fires, what each
// action does, the order within a tick, the end of play, and the state hash.
#include "sim/mission.h"

#include <gtest/gtest.h>

#include "sim/mission_start.h"
#include "sim/state_hash.h"
#include "tests/sim/match_fixture.h"

namespace {

// The test match (three units of side 0 along z = 24, three of side 1 along z = 40) with `rules` on.
struct MissionMatch : ::testing::Test {
    Simulation sim{}; // zero, so the first set-up frees nothing
    void SetUp() override { setUpTestMatch(sim); }
    void TearDown() override { releaseTestMatch(sim); }

    // Set-up leaves the match at tick 0 with no mission running. The first tick() after this call
    // therefore runs tick 1, and the tests count on that when they give trigger ticks and expected
    // end ticks.
    void start(const MissionRules& rules) { startMissionPlay(sim.mission, rules); }
    std::vector<SimEvent> tick(const std::vector<SimCommand>& commands = {}) {
        return simTick(sim, commands);
    }
};

// Objectives are named "o0", "o1" and so on, and begin shown. There are two messages, so a
// ShowMessage action may name index 0 or 1, and an objective index must stay below `objectives`.
MissionRules rulesOf(std::vector<MissionRule> rules, int objectives = 1) {
    MissionRules r;
    for (int i = 0; i < objectives; ++i)
        r.objectives.push_back({"o" + std::to_string(i), "Objective", ObjectiveShown::Shown, 0});
    r.messages = {"first", "second"};
    r.rules = std::move(rules);
    return r;
}

MissionRule ruleAt(int32_t tick, std::vector<MissionAction> actions) {
    MissionRule r{};
    r.when = TriggerKind::TickReached;
    r.tick = tick;
    r.actions = std::move(actions);
    return r;
}

// The index goes into both the text and the objective field, so one helper serves message and
// objective actions alike; the kind decides which of the two matters.
MissionAction act(ActionKind kind, int32_t index = 0) {
    MissionAction a{};
    a.kind = kind;
    a.text = a.objective = index;
    return a;
}

// Relies on the order of SimEventKind: kinds from MessageShown onwards count as mission events,
// and those before it, such as events of units and commands, are dropped.
std::vector<SimEventKind> missionKinds(const std::vector<SimEvent>& events) {
    std::vector<SimEventKind> kinds;
    for (const SimEvent& e : events)
        if (e.kind >= SimEventKind::MessageShown) kinds.push_back(e.kind);
    return kinds;
}

} // namespace

TEST_F(MissionMatch, ARuleFiresOnceAtItsTickWithItsActionsInOrder) {
    start(rulesOf({ruleAt(3, {act(ActionKind::ShowMessage, 1), act(ActionKind::CompleteObjective, 0)})}));
    EXPECT_TRUE(missionKinds(tick()).empty());
    EXPECT_TRUE(missionKinds(tick()).empty());
    const std::vector<SimEvent> events = tick();
    ASSERT_EQ(missionKinds(events),
              (std::vector<SimEventKind>{SimEventKind::MessageShown, SimEventKind::ObjectiveChanged}));
    // The two mission events close the tick's list, the message just before the objective. The
    // assertion above guarantees there are two, so the index cannot wrap below zero.
    const SimEvent& shown = events[events.size() - 2];
    EXPECT_EQ(shown.command, 1); // the message's index
    EXPECT_EQ(events.back().command, 0);
    // For an objective event, `command` carries the objective's index and `side` its new state.
    EXPECT_EQ(events.back().side, (int32_t)ObjectiveState::Done);
    EXPECT_TRUE(missionKinds(tick()).empty()); // the tick still holds, but the rule has fired
}

TEST_F(MissionMatch, EachTriggerHoldsOnlyWhenItsConditionDoes) {
    // A reference into the roster, which every set-up in the loop below rebuilds. It is read only
    // here; the boxes hold copies of the position, and these stay right because each set-up puts
    // the units in the same places.
    const Unit& first = sim.roster.slots[1]; // side 0
    const MissionBox around = {first.position, first.position};
    // Units stand at x = 20 + 4 * i, so from 24 to 44; a box beginning at x = 60 holds none of
    // them.
    const MissionBox elsewhere = {Cell(60, 1, 60), Cell(62, 40, 62)};
    // Each trigger gets Win as its action, so the mission's outcome tells whether the trigger
    // held.
    auto trigger = [](TriggerKind kind, int32_t side, int32_t count, MissionBox box) {
        MissionRule r{};
        r.when = kind;
        r.side = side;
        r.count = count;
        r.box = box;
        r.actions = {act(ActionKind::Win)};
        return r;
    };
    // Unit 1 stands in the box at x = 24 and unit 2 outside it at x = 28. With unit 2 named, unit
    // 1 must not satisfy the rule, although its side and the count match.
    MissionRule onlyUnit2 = trigger(TriggerKind::UnitsInBox, 0, 1, around);
    onlyUnit2.unit = 2;
    struct Case {
        const char* name;
        MissionRule rule;
        bool holds;
    } cases[] = {
        {"a unit of side 0 in its box", trigger(TriggerKind::UnitsInBox, 0, 1, around), true},
        {"no unit of side 1 there", trigger(TriggerKind::UnitsInBox, 1, 1, around), false},
        {"two units needed, one there", trigger(TriggerKind::UnitsInBox, 0, 2, around), false},
        {"all of side 0, one there", trigger(TriggerKind::UnitsInBox, 0, 0, around), false},
        {"another unit named", onlyUnit2, false},
        {"no unit in an empty box", trigger(TriggerKind::UnitsInBox, 0, 1, elsewhere), false},
        {"side 1 still stands", trigger(TriggerKind::SideGone, 1, 0, {}), false},
        {"the explored middle is seen",
         trigger(TriggerKind::BoxSeen, 0, 0, {Cell(30, 20, 30), Cell(34, 24, 34)}), true},
        {"a far corner is not", trigger(TriggerKind::BoxSeen, 0, 0, {Cell(1, 1, 1), Cell(2, 2, 2)}), false},
    };
    for (const Case& c : cases) {
        // A fresh match for each case, so nothing an earlier case won or revealed carries over.
        setUpTestMatch(sim);
        start(rulesOf({c.rule}));
        tick();
        EXPECT_EQ(sim.mission.progress.outcome == MissionOutcome::Won, c.holds) << c.name;
    }
}

TEST_F(MissionMatch, ASideIsGoneWhenNoUnitOfItHasHealthLeft) {
    MissionRule gone{};
    gone.when = TriggerKind::SideGone;
    gone.side = 1;
    gone.actions = {act(ActionKind::Lose)};
    start(rulesOf({gone}));
    // Slots 4 to 6 are side 1. Zero health is enough to count as gone; the units keep their slots
    // in the roster.
    for (int32_t i = 4; i <= 5; ++i) sim.roster.slots[i].health = 0;
    tick();
    EXPECT_EQ(sim.mission.progress.outcome, MissionOutcome::Playing); // unit 6 stands
    sim.roster.slots[6].health = 0;
    tick();
    EXPECT_EQ(sim.mission.progress.outcome, MissionOutcome::Lost);
    // The end tick is the one in which the last unit was found gone, not the first tick that
    // checked the rule.
    EXPECT_EQ(sim.mission.progress.endTick, 2);
}

TEST_F(MissionMatch, AllOfASideInTheBoxWaitsForTheLastToArrive) {
    MissionRule all{};
    all.when = TriggerKind::UnitsInBox;
    all.side = 0;
    // A count of zero asks for every unit of the side instead of a number of them.
    all.count = 0;
    all.box = {Cell(1, 1, 1), Cell(64, 40, 30)}; // side 0 stands at z = 24, side 1 at z = 40
    all.actions = {act(ActionKind::Win)};
    start(rulesOf({all}));
    // z = 35 is past the box's edge at 30, so two of the three units are inside and the rule has
    // to wait.
    sim.roster.slots[3].position.z = 35;
    tick();
    EXPECT_EQ(sim.mission.progress.outcome, MissionOutcome::Playing);
    sim.roster.slots[3].position.z = 24;
    tick();
    EXPECT_EQ(sim.mission.progress.outcome, MissionOutcome::Won);
}

// A later rule sees an earlier one's completion in the same tick; an earlier rule sees a later one's in
// the next tick.
TEST_F(MissionMatch, RulesRunInTheirOrderAndSeeWhatEarlierOnesDid) {
    MissionRule whenFirstDone{};
    whenFirstDone.when = TriggerKind::ObjectiveDone;
    whenFirstDone.objective = 1;
    whenFirstDone.actions = {act(ActionKind::ShowMessage, 0)};
    MissionRule whenZeroDone = whenFirstDone;
    whenZeroDone.objective = 0;
    whenZeroDone.actions = {act(ActionKind::CompleteObjective, 1)};
    // In tick 1 the first rule finds objective 1 still open, the second completes objective 0, and
    // the third sees that and completes objective 1. Only in tick 2 does the first rule find
    // objective 1 done and show its message.
    start(rulesOf({whenFirstDone, ruleAt(1, {act(ActionKind::CompleteObjective, 0)}), whenZeroDone}, 2));
    EXPECT_EQ(missionKinds(tick()),
              (std::vector<SimEventKind>{SimEventKind::ObjectiveChanged, SimEventKind::ObjectiveChanged}));
    EXPECT_EQ(missionKinds(tick()), (std::vector<SimEventKind>{SimEventKind::MessageShown}));
}

TEST_F(MissionMatch, TheFirstVerdictOnAnObjectiveStandsAndAHiddenOneShowsWhenAdded) {
    // Objective 1 goes from hidden to open and objective 0 from open to failed. Completing
    // objective 0 then comes too late, and adding it does nothing because it is not hidden.
    MissionRules rules =
        rulesOf({ruleAt(1, {act(ActionKind::AddObjective, 1), act(ActionKind::FailObjective, 0),
                            act(ActionKind::CompleteObjective, 0), act(ActionKind::AddObjective, 0)})},
                2);
    // Must come before start, which takes each objective's opening state from the rules.
    rules.objectives[1].shown = ObjectiveShown::Hidden;
    start(rules);
    EXPECT_EQ(sim.mission.progress.objectives[1], ObjectiveState::Hidden);
    EXPECT_EQ(missionKinds(tick()).size(), 2u); // the add and the fail; the rest change nothing
    EXPECT_EQ(sim.mission.progress.objectives[0], ObjectiveState::Failed);
    EXPECT_EQ(sim.mission.progress.objectives[1], ObjectiveState::Open);
}

TEST_F(MissionMatch, NothingRunsOnceTheMissionIsWon) {
    // Once Win has run, the Lose beside it is ignored, but the message in the same rule still
    // shows. The second rule, due in the same tick, and the third, due in tick 2, no longer run.
    start(rulesOf({ruleAt(1, {act(ActionKind::Win), act(ActionKind::Lose), act(ActionKind::ShowMessage, 0)}),
                   ruleAt(1, {act(ActionKind::ShowMessage, 1)}), ruleAt(2, {act(ActionKind::Lose)})}));
    EXPECT_EQ(missionKinds(tick()),
              (std::vector<SimEventKind>{SimEventKind::MissionWon, SimEventKind::MessageShown}));
    EXPECT_TRUE(missionKinds(tick()).empty());
    EXPECT_EQ(sim.mission.progress.outcome, MissionOutcome::Won);
    EXPECT_EQ(sim.mission.progress.endTick, 1);
}

TEST_F(MissionMatch, RevealPutsTheTrueCellsIntoTheKnownWorldAsFogWhereNobodyLooks) {
    const MissionBox corner = {Cell(2, 1, 2), Cell(4, 40, 4)};
    MissionAction reveal = act(ActionKind::RevealBox);
    reveal.box = corner;
    start(rulesOf({ruleAt(1, {reveal})}));
    const uint64_t knownBefore = sim.world.knownSum;
    tick();
    EXPECT_NE(sim.world.knownSum, knownBefore);
    for (int32_t y = 1; y <= 40; ++y) {
        // Column (3, 3) is the middle of the box. Solid cells must read as they are and air as
        // Fog, since no unit sees them.
        const uint8_t truth = blockAt(sim.world.worldGrid, 3, y, 3);
        EXPECT_EQ(knownAt(sim.world, 3, y, 3), truth == Air ? (uint8_t)Fog : truth) << y;
    }
    const uint64_t counted = sim.world.knownSum;
    // Recounts the sums from the cells themselves, so a reveal that changed cells without updating
    // the running sum would differ here.
    recountWorldSums(sim.world);
    EXPECT_EQ(sim.world.knownSum, counted); // the sum the hash reads was kept up to date
}

TEST_F(MissionMatch, TheHashCoversProgressOnlyInAMission) {
    const uint64_t plain = stateHash(sim);
    // The rule waits for tick 5 and no tick is run, so the hash can differ only through the
    // mission's own record.
    start(rulesOf({ruleAt(5, {act(ActionKind::Win)})}));
    const uint64_t inMission = stateHash(sim);
    EXPECT_NE(plain, inMission);
    sim.mission.progress.fired[0] = 1;
    EXPECT_NE(stateHash(sim), inMission);
    // Put back before the next change, so that the objective's state alone has to alter the hash.
    sim.mission.progress.fired[0] = 0;
    sim.mission.progress.objectives[0] = ObjectiveState::Done;
    EXPECT_NE(stateHash(sim), inMission);
    sim.mission = MissionPlay{};
    EXPECT_EQ(stateHash(sim), plain); // replays recorded outside a mission keep their hashes
}

TEST(MissionStart, PlacesTheUnitsAndRefusesOnesOutsideTheWorld) {
    static Simulation sim;
    sim.sightTree = ensureSightTree();
    MissionDefinition m{};
    m.world = {64, 64, 40, 14, 17, 25};
    // Each entry is a side and a cell. Roster slots count from 1, so the second entry becomes slot
    // 2.
    m.units = {{0, Cell(20, 22, 20)}, {1, Cell(40, 22, 40)}};
    m.rules = rulesOf({ruleAt(1, {act(ActionKind::Win)})});
    std::string message;
    ASSERT_TRUE(startMission(sim, m, message)) << message;
    EXPECT_EQ(sim.roster.last, 2);
    EXPECT_TRUE(sim.roster.slots[2].position == Cell(40, 22, 40));
    EXPECT_EQ(sim.roster.slots[2].side, 1);
    EXPECT_EQ(sim.tick, 0);
    EXPECT_NE(sim.mission.progress.active, 0);
    EXPECT_NE(sim.world.viewerSum, 0u);       // the units' vision went in
    m.units.push_back({0, Cell(20, 40, 20)}); // its head would be on the ring
    // The first two units were accepted above, so the refusal and its message come from the added
    // one: at y = 40 its feet are in the top layer and its head at 41.
    EXPECT_FALSE(startMission(sim, m, message));
    EXPECT_EQ(message, "the mission's unit at (20, 40, 20) does not fit in its world");
    // There is no fixture here to release the match, and the static record would otherwise hold
    // its memory past the test.
    resizeRoster(sim.roster, -1);
    releasePathTables(sim.pathSearch);
    freeWorld(sim.world);
}
