// net/lockstep.cpp — gathering turns, running them in order, comparing the seats' hashes.
#include "net/lockstep.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

void startLockstep(Lockstep& ls, int32_t seats, int32_t localSeat) {
    ls = Lockstep{};
    ls.seats = seats < 1 ? 1 : seats > maxSeats ? maxSeats : seats;
    ls.present = (1u << ls.seats) - 1;
    ls.localSeat = localSeat;
    // Nobody sends the first turns: they run before any command could have reached the others.
    for (int32_t t = 0; t < ls.inputDelay; ++t) ls.turns[t].arrived = ls.present;
    ls.sentThrough = ls.inputDelay - 1;
}

void giveCommand(Lockstep& ls, SimCommand command) { ls.pending.push_back(std::move(command)); }

std::vector<NetMessage> turnsToSend(Lockstep& ls) {
    std::vector<NetMessage> out;
    for (int32_t t = ls.sentThrough + 1; t <= ls.nextTurn + ls.inputDelay; ++t) {
        NetMessage m;
        m.kind = MessageKind::Turn;
        m.seat = ls.localSeat;
        m.turn = t;
        if (out.empty()) {
            // A turn holds at most maxTurnCommands of one seat; the rest wait for the next turn.
            const size_t n = ls.pending.size() < maxTurnCommands ? ls.pending.size() : maxTurnCommands;
            m.commands.assign(ls.pending.begin(), ls.pending.begin() + (ptrdiff_t)n);
            ls.pending.erase(ls.pending.begin(), ls.pending.begin() + (ptrdiff_t)n);
            for (SimCommand& c : m.commands) c.tick = firstTickOfTurn(t, lockstepTurnTicks);
        }
        TurnSlot& slot = ls.turns[t];
        slot.arrived |= 1u << ls.localSeat;
        slot.commands[ls.localSeat] = m.commands;
        ls.sentThrough = t;
        out.push_back(std::move(m));
    }
    return out;
}

bool receiveTurn(Lockstep& ls, int32_t seat, int32_t turn, std::vector<SimCommand> commands, std::string& why) {
    if (seat < 0 || seat >= ls.seats || !(ls.present >> seat & 1)) {
        why = "a turn from seat " + std::to_string(seat) + ", which is not in the match";
        return false;
    }
    // A seat may be at most the largest delay ahead of the slowest, and one more while a delay change
    // is on its way; anything further is no honest peer, and would let one fill this machine's memory.
    if (turn < ls.nextTurn || turn > ls.nextTurn + 2 * maxInputDelay + 1) {
        why = "turn " + std::to_string(turn) + " while turn " + std::to_string(ls.nextTurn) + " is next";
        return false;
    }
    TurnSlot& slot = ls.turns[turn];
    if (slot.arrived >> seat & 1) {
        why = "turn " + std::to_string(turn) + " sent twice";
        return false;
    }
    slot.arrived |= 1u << seat;
    slot.commands[seat] = std::move(commands);
    return true;
}

uint32_t seatsAwaited(const Lockstep& ls) {
    const auto it = ls.turns.find(ls.nextTurn);
    const uint32_t arrived = it == ls.turns.end() ? 0 : it->second.arrived;
    return ls.present & ~arrived;
}

std::vector<SimCommand> takeTurn(Lockstep& ls) {
    std::vector<SimCommand> commands;
    const auto it = ls.turns.find(ls.nextTurn);
    if (it != ls.turns.end()) {
        for (int32_t seat = 0; seat < ls.seats; ++seat)
            if (ls.present >> seat & 1)
                commands.insert(commands.end(), it->second.commands[seat].begin(), it->second.commands[seat].end());
        ls.turns.erase(it);
    }
    ls.history.push_back({ls.nextTurn, commands});
    if ((int32_t)ls.history.size() > keptTurnHistory) ls.history.erase(ls.history.begin());
    ++ls.nextTurn;
    return commands;
}

// Compares only when every seat still present has reported, so a seat that is late is not taken for one
// that differs; a seat that drops first no longer holds the comparison back (dropSeat looks again).
static int32_t compareIfComplete(Lockstep& ls, std::map<int32_t, HashSlot>::iterator it) {
    const HashSlot& slot = it->second;
    if ((slot.reported & ls.present) != ls.present) return -1;
    const int32_t turn = it->first;
    bool differ = false;
    int32_t first = -1;
    for (int32_t seat = 0; seat < ls.seats; ++seat) {
        if (!(ls.present >> seat & 1)) continue;
        if (first < 0) first = seat;
        else if (slot.hashes[seat] != slot.hashes[first]) differ = true;
    }
    ls.hashes.erase(it);
    return differ ? turn : -1;
}

int32_t reportHash(Lockstep& ls, int32_t seat, int32_t turn, uint64_t hash) {
    if (seat < 0 || seat >= ls.seats) return -1;
    HashSlot& slot = ls.hashes[turn];
    slot.reported |= 1u << seat;
    slot.hashes[seat] = hash;
    return compareIfComplete(ls, ls.hashes.find(turn));
}

int32_t inputDelayFor(uint32_t roundTripMs, int32_t tickMs) {
    const uint32_t turnMs = (uint32_t)(lockstepTurnTicks * tickMs);
    const uint32_t turns = (roundTripMs + turnMs - 1) / turnMs + 1;
    return turns < (uint32_t)minInputDelay ? minInputDelay : turns > (uint32_t)maxInputDelay ? maxInputDelay : (int32_t)turns;
}

int32_t dropSeat(Lockstep& ls, int32_t seat) {
    if (seat < 0 || seat >= ls.seats) return -1;
    ls.present &= ~(1u << seat);
    int32_t differs = -1;
    for (auto it = ls.hashes.begin(); it != ls.hashes.end();) {
        auto next = std::next(it);
        const int32_t turn = compareIfComplete(ls, it);
        if (differs < 0) differs = turn;
        it = next;
    }
    return differs;
}
