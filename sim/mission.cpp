// sim/mission.cpp — the mission's rules tried after each tick, their actions and their events.
#include "sim/mission.h"

#include "sim/simulation.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

bool boxInWorld(const MissionBox& box, int32_t sizeX, int32_t height, int32_t sizeZ) {
    // Only the low corner is held against 1 and only the high corner against the sizes; the three
    // min <= max tests carry both limits to the whole box, so an inverted box fails too. With
    // sizeX 64, x may run from 1 to 64, while 0 and 65 are refused.
    return box.min.x >= 1 && box.min.y >= 1 && box.min.z >= 1 && box.max.x <= sizeX && box.max.y <= height &&
           box.max.z <= sizeZ && box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z;
}

void startMissionPlay(MissionPlay& play, const MissionRules& rules) {
    play.rules = rules;
    MissionProgress& p = play.progress;
    // Any nonzero value lets runMissionRules run, but the hash mixes the value itself, so writing
    // 1 here instead would change every state hash of a mission.
    p.active = -1;
    // Sized to the rules, since fired[r] belongs to rules[r].
    p.fired.assign(rules.rules.size(), 0);
    p.objectives.clear();
    for (const MissionObjective& o : rules.objectives)
        p.objectives.push_back(o.shown == ObjectiveShown::Hidden ? ObjectiveState::Hidden
                                                                 : ObjectiveState::Open);
    p.outcome = MissionOutcome::Playing;
    p.endTick = 0;
}

namespace {

bool cellInBox(const Cell& c, const MissionBox& b) {
    return c.x >= b.min.x && c.x <= b.max.x && c.y >= b.min.y && c.y <= b.max.y && c.z >= b.min.z &&
           c.z <= b.max.z;
}

// A unit that still counts for its side: made by the mission (positive maxHealth) and not destroyed.
bool unitStands(const Unit& u) { return u.maxHealth > 0 && u.health > 0; }

// Counts the side's standing units and those of them inside the box. With three standing and two
// inside, count 2 holds and count 0 does not.
bool unitsInBox(const Simulation& sim, const MissionRule& rule) {
    int32_t inside = 0, all = 0;
    for (int32_t i = 1; i <= sim.roster.last; ++i) {
        const Unit& u = sim.roster.slots[i];
        // A unit named by the rule narrows `all` as well as `inside`, so with count 0 the rule
        // waits for that unit alone. It must still be of the rule's side.
        if (u.side != rule.side || !unitStands(u) || (rule.unit > 0 && rule.unit != i)) continue;
        all += 1;
        if (cellInBox(u.position, rule.box)) inside += 1;
    }
    // Without all > 0, a side with no unit left would satisfy "all inside" as 0 == 0.
    return rule.count > 0 ? inside >= rule.count : (all > 0 && inside == all);
}

// A side that was never given a unit counts as gone from the first tick.
bool sideGone(const Simulation& sim, int32_t side) {
    for (int32_t i = 1; i <= sim.roster.last; ++i)
        if (sim.roster.slots[i].side == side && unitStands(sim.roster.slots[i])) return false;
    return true;
}

// Only the player's side keeps a known world; the parser refuses the others. A stored 0 is an unseen
// cell, whatever the cell.
bool boxSeen(const Simulation& sim, const MissionRule& rule) {
    const World& w = sim.world;
    if (rule.side != playerSide || !w.knownGrid.cells || !boxInWorld(rule.box, w.sizeX, w.height, w.sizeZ))
        return false;
    for (int32_t x = rule.box.min.x; x <= rule.box.max.x; ++x)
        for (int32_t z = rule.box.min.z; z <= rule.box.max.z; ++z)
            for (int32_t y = rule.box.min.y; y <= rule.box.max.y; ++y)
                if (blockAt(w.knownGrid, x, y, z) != 0) return true;
    return false;
}

bool ruleHolds(const Simulation& sim, const MissionRule& rule) {
    const MissionProgress& p = sim.mission.progress;
    switch (rule.when) {
    case TriggerKind::TickReached:
        // At or after the tick, so a rule whose tick has already passed still fires, once.
        return sim.tick >= rule.tick;
    case TriggerKind::UnitsInBox:
        return unitsInBox(sim, rule);
    case TriggerKind::SideGone:
        return sideGone(sim, rule.side);
    case TriggerKind::BoxSeen:
        return boxSeen(sim, rule);
    case TriggerKind::ObjectiveDone:
        // Reads the live progress, so an objective completed by an earlier rule in this pass
        // already counts.
        return rule.objective >= 0 && rule.objective < (int32_t)p.objectives.size() &&
               p.objectives[(size_t)rule.objective] == ObjectiveState::Done;
    }
    return false;
}

// Seen air that no unit sees now is fog, as the vision walks leave it.
void revealBox(World& w, const MissionBox& box) {
    // A box that reaches outside the world reveals nothing at all; it is not cut to fit.
    if (!w.knownGrid.cells || !w.worldGrid.cells || !boxInWorld(box, w.sizeX, w.height, w.sizeZ)) return;
    for (int32_t x = box.min.x; x <= box.max.x; ++x)
        for (int32_t z = box.min.z; z <= box.max.z; ++z)
            for (int32_t y = box.min.y; y <= box.max.y; ++y) {
                uint8_t code = blockAt(w.worldGrid, x, y, z);
                if (code == Air && (!w.visitGrid.cells || blockAt(w.visitGrid, x, y, z) == 0)) code = Fog;
                setKnown(w, x, y, z, code);
            }
}

// The event's fields are filled by position, so this line must follow any change to SimEvent's
// order.
SimEvent missionEvent(SimEventKind kind, int32_t index, int32_t state) {
    return {kind, 0, Cell{}, index, state, 0, Refusal::None};
}

// An objective that is already done or failed keeps its state: the first verdict stands.
void setObjective(MissionProgress& p, int32_t index, ObjectiveState state, std::vector<SimEvent>& events) {
    if (index < 0 || index >= (int32_t)p.objectives.size()) return;
    ObjectiveState& now = p.objectives[(size_t)index];
    // Setting the state it already has pushes no event. A hidden objective may go straight to Done
    // or Failed without being opened first.
    if (now == ObjectiveState::Done || now == ObjectiveState::Failed || now == state) return;
    now = state;
    events.push_back(missionEvent(SimEventKind::ObjectiveChanged, index, (int32_t)state));
}

void carryOutAction(Simulation& sim, const MissionAction& a, std::vector<SimEvent>& events) {
    MissionProgress& p = sim.mission.progress;
    switch (a.kind) {
    case ActionKind::ShowMessage:
        events.push_back(missionEvent(SimEventKind::MessageShown, a.text, 0));
        break;
    case ActionKind::AddObjective:
        setObjective(p, a.objective, ObjectiveState::Open, events);
        break;
    case ActionKind::CompleteObjective:
        setObjective(p, a.objective, ObjectiveState::Done, events);
        break;
    case ActionKind::FailObjective:
        setObjective(p, a.objective, ObjectiveState::Failed, events);
        break;
    case ActionKind::RevealBox:
        revealBox(sim.world, a.box);
        break;
    case ActionKind::Win:
    case ActionKind::Lose:
        // Several Win or Lose actions in one rule leave the first outcome and its endTick in
        // place.
        if (p.outcome != MissionOutcome::Playing) break;
        p.outcome = a.kind == ActionKind::Win ? MissionOutcome::Won : MissionOutcome::Lost;
        p.endTick = sim.tick;
        events.push_back(missionEvent(
            a.kind == ActionKind::Win ? SimEventKind::MissionWon : SimEventKind::MissionLost, 0, 0));
        break;
    }
}

} // namespace

// One pass in order, with no second look: if rule 0 waits for an objective that rule 1 completes,
// rule 0 fires only on the next call.
void runMissionRules(Simulation& sim, std::vector<SimEvent>& events) {
    MissionPlay& play = sim.mission;
    if (!play.progress.active) return;
    // The shorter length bounds the loop, so neither list is read past its end.
    const size_t n = play.rules.rules.size() < play.progress.fired.size() ? play.rules.rules.size()
                                                                          : play.progress.fired.size();
    // The outcome is tested between rules, not between actions: the rule that wins still carries
    // out its remaining actions, and later rules are not tried.
    for (size_t r = 0; r < n && play.progress.outcome == MissionOutcome::Playing; ++r) {
        if (play.progress.fired[r] || !ruleHolds(sim, play.rules.rules[r])) continue;
        play.progress.fired[r] = 1;
        for (const MissionAction& a : play.rules.rules[r].actions) carryOutAction(sim, a, events);
    }
}

// The result depends on the order of the mixing, so moving or adding a field changes the hash of
// every mission state.
uint64_t missionProgressHash(const MissionProgress& p) {
    uint64_t h = 0x452821E638D01377ull;
    auto mix = [&h](uint64_t v) {
        h = (h ^ v) * 0xFF51AFD7ED558CCDull;
        // The multiplication carries changes only towards the high bits; this rotation by 29 (29 +
        // 35 = 64) brings them down to the low ones.
        h = (h << 29) | (h >> 35);
    };
    mix((uint32_t)p.active);
    // The lengths go in ahead of the entries, so a value moved from the end of one list to the
    // start of the next gives a different sequence.
    mix(p.fired.size());
    for (uint8_t f : p.fired) mix(f);
    mix(p.objectives.size());
    for (ObjectiveState s : p.objectives) mix((uint32_t)s);
    mix((uint32_t)p.outcome);
    mix((uint32_t)p.endTick);
    return h;
}
