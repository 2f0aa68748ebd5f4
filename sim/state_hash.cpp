// sim/state_hash.cpp — the state hash: a multiply-xor mix over the state's words.
#include "sim/state_hash.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

namespace {

struct Mix {
    uint64_t h; // the hash of the words so far
};

// One word into the hash: xor, then a multiply by an odd constant and a rotate, so that a word's place
// in the sequence matters as much as its value.
inline void mixIn(Mix& m, uint64_t v) {
    m.h = (m.h ^ v) * 0xFF51AFD7ED558CCDull;
    m.h = (m.h << 29) | (m.h >> 35);
}

inline void mixCell(Mix& m, const Cell& c) {
    mixIn(m, (uint64_t)(uint32_t)c.x | (uint64_t)(uint32_t)c.z << 32);
    mixIn(m, (uint32_t)c.y);
}

// The final avalanche, so that nearby states give hashes far apart.
inline uint64_t finish(uint64_t h) {
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
}

void mixUnit(Mix& m, const Unit& u) {
    mixCell(m, u.position);
    mixCell(m, u.previousPosition);
    mixCell(m, u.boxSize);
    mixCell(m, u.patrolEnds[0]);
    mixCell(m, u.patrolEnds[1]);
    for (int32_t v : {u.waypointIndex, u.pathLast, u.stepStartMs, u.stepEndMs, u.meshIndex, u.side, u.health,
                      u.maxHealth, u.patrolling})
        mixIn(m, (uint32_t)v);
    const int32_t last = u.pathLast < unitWaypointSlots ? u.pathLast : unitWaypointSlots - 1;
    for (int32_t i = 0; i <= last; ++i) mixCell(m, u.waypoints[i]);
}

} // namespace

uint64_t workHash(const WorkState& work) {
    Mix m = {0xA4093822299F31D0ull};
    mixIn(m, work.marks.size());
    for (const WorkMark& k : work.marks) {
        mixCell(m, k.cell);
        for (int32_t v : {k.side, k.placing, k.worker}) mixIn(m, (uint32_t)v);
    }
    mixIn(m, work.units.size());
    for (const UnitWork& u : work.units) {
        mixCell(m, u.mark);
        for (int32_t v : {u.working, u.hasMark, u.busy, u.busyEndMs}) mixIn(m, (uint32_t)v);
    }
    for (const Stock& s : work.stock)
        for (int32_t v : {s.earth, s.stone, s.wood}) mixIn(m, (uint32_t)v);
    return finish(m.h);
}

uint64_t unitsHash(const UnitRoster& roster) {
    Mix m = {0x243F6A8885A308D3ull};
    mixIn(m, (uint32_t)roster.last);
    for (int32_t i = 1; i <= roster.last; ++i) mixUnit(m, roster.slots[i]);
    return finish(m.h);
}

uint64_t stateHash(const Simulation& sim) {
    Mix m = {0x13198A2E03707344ull};
    mixIn(m, (uint32_t)sim.tick);
    mixIn(m, (uint32_t)sim.timeMs);
    mixIn(m, unitsHash(sim.roster));
    mixIn(m, sim.world.knownSum);
    mixIn(m, sim.world.viewerSum);
    // Mixed only once the true world has changed, so that a match that never changes it keeps the hash
    // it had before the world could change, and replays recorded then still verify.
    if (sim.world.changeSum != 0) mixIn(m, sim.world.changeSum);
    if (workStarted(sim.work)) mixIn(m, workHash(sim.work));
    for (const Camp& c : sim.camps)
        if (c.present) {
            mixCell(m, c.corner);
            mixCell(m, c.rally);
            mixIn(m, (uint32_t)c.queued);
            mixIn(m, (uint32_t)c.doneAtMs);
        }
    return finish(m.h);
}
