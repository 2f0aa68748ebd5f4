// sim/simulation.cpp — the tick: commands checked and carried out, steps, patrols, and their events.
#include "sim/simulation.h"

#include "geometry/game_time.h"
#include "sim/movement.h"
#include "sim/unit_orders.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

bool simTickDue(const Simulation& sim, int32_t nowMs) { return gameMsBetween(sim.timeMs, nowMs) >= tickMs; }

void startSimulationAt(Simulation& sim, int32_t timeMs) {
    sim.tick = 0;
    sim.timeMs = timeMs;
}

static bool isCampCommand(CommandKind kind) { return kind == CommandKind::Train || kind == CommandKind::Rally; }

// The ids are checked against one another with a mark per roster slot, so a long list costs no more
// than a pass over it.
Refusal commandRefusal(const Simulation& sim, const SimCommand& command, int32_t tick) {
    if (command.tick != tick) return Refusal::WrongTick;
    if (command.side < 0 || command.side >= sideCount) return Refusal::UnknownSide;
    if (command.kind != CommandKind::Move && command.kind != CommandKind::Patrol &&
        command.kind != CommandKind::Stop && !isWorkCommand(command.kind) && !isCampCommand(command.kind))
        return Refusal::UnknownKind;
    if (isCampCommand(command.kind))
        return command.kind == CommandKind::Rally && !cellInGrid(sim.world, command.target) ? Refusal::BadTarget
                                                                                             : Refusal::None;
    if (command.units.empty() && command.kind != CommandKind::CancelMark) return Refusal::NoUnits;
    const UnitRoster& roster = sim.roster;
    std::vector<uint8_t> named((size_t)(roster.last > 0 ? roster.last + 1 : 1), 0);
    for (int32_t id : command.units) {
        if (id < 1 || id > roster.last || named[(size_t)id]) return Refusal::UnknownUnit;
        named[(size_t)id] = 1;
        if (roster.slots[id].side != command.side) return Refusal::ForeignUnit;
    }
    // A target on the ring is a click on the world's edge or above its top layer: the units go to the
    // reachable cell nearest it, as to any cell they cannot stand on.
    if (command.kind != CommandKind::Stop && !cellInGrid(sim.world, command.target))
        return Refusal::BadTarget;
    return Refusal::None;
}

// A move or patrol: one OrderTaken per unit, in the order's order, all flagged alike.
static void carryOut(Simulation& sim, const SimCommand& command, int32_t index,
                     std::vector<SimEvent>& events) {
    if (isWorkCommand(command.kind)) return carryOutWork(sim, command);
    if (isCampCommand(command.kind)) return carryOutCampCommand(sim, command);
    stopWork(sim, command.units);
    if (command.kind == CommandKind::Stop) {
        stopUnits(sim.roster, command.units);
        return;
    }
    std::vector<Cell> ends;
    const bool reached = command.kind == CommandKind::Patrol
                             ? sendUnitsOnPatrol(sim.roster, sim.pathSearch, sim.world, command.units,
                                                 command.target, sim.timeMs, ends)
                             : sendUnits(sim.roster, sim.pathSearch, sim.world, command.units, command.target,
                                         sim.timeMs, ends);
    for (size_t k = 0; k < ends.size(); ++k)
        events.push_back({SimEventKind::OrderTaken, command.units[k], ends[k], index, command.side,
                          reached ? 0 : -1, Refusal::None});
}

std::vector<SimEvent> simTick(Simulation& sim, const std::vector<SimCommand>& commands) {
    std::vector<SimEvent> events;
    sim.tick += 1;
    sim.timeMs = gameMsAfter(sim.timeMs, tickMs);
    for (size_t i = 0; i < commands.size(); ++i) {
        Refusal refusal = commandRefusal(sim, commands[i], sim.tick);
        if (refusal == Refusal::None && isWorkCommand(commands[i].kind)) refusal = workRefusal(sim, commands[i]);
        if (refusal == Refusal::None && isCampCommand(commands[i].kind)) refusal = campRefusal(sim, commands[i]);
        if (refusal != Refusal::None)
            events.push_back(
                {SimEventKind::CommandRefused, 0, Cell{}, (int32_t)i, commands[i].side, 0, refusal});
        else
            carryOut(sim, commands[i], (int32_t)i, events);
    }
    runWork(sim, events);
    runCamps(sim, events);
    std::vector<int32_t> stepped;
    stepUnits(sim.roster, sim.world, sim.sightTree, sim.timeMs, &stepped);
    for (int32_t id : stepped)
        events.push_back(
            {SimEventKind::UnitStepped, id, sim.roster.slots[id].position, 0, 0, 0, Refusal::None});
    turnPatrols(sim.roster, sim.pathSearch, sim.world, sim.timeMs);
    return events;
}
