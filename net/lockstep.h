// net/lockstep.h — the turns of a network match: which commands run on which turn, when a turn may run,
// how far ahead commands are scheduled, and whether every seat's simulation still agrees.
//
// Every seat runs the same simulation from the same commands. A command given now is sent for the turn
// `inputDelay` turns ahead, so it can reach every peer before that turn is due; a turn runs only when
// every seat still in the match has sent its commands for it (an empty turn is sent as well, so silence
// is never mistaken for "no commands"). The record is pure logic: the link that carries its messages
// and the clock that asks for turns are the caller's.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "net/messages.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

constexpr int32_t lockstepTurnTicks = 2;   // a turn is two ticks: 100 ms of game time
constexpr int32_t startInputDelay = 3;     // turns between giving a command and running it, at first
constexpr int32_t minInputDelay = 2;
constexpr int32_t maxInputDelay = 10;
constexpr int32_t keptTurnHistory = 8;     // turns of commands kept for a desync's report

// One turn as it gathers: what each seat sent for it.
struct TurnSlot {
    uint32_t arrived = 0;                       // bit per seat whose turn message came
    std::vector<SimCommand> commands[maxSeats]; // by seat, each in the order given
};

// The hashes the seats reported for one turn.
struct HashSlot {
    uint32_t reported = 0;       // bit per seat
    uint64_t hashes[maxSeats]{}; // by seat
};

struct RanTurn {
    int32_t turn;
    std::vector<SimCommand> commands; // in the order they ran
};

struct Lockstep {
    int32_t seats = 1;        // seats the match began with, 1..maxSeats
    uint32_t present = 1;     // bit per seat still in the match
    int32_t localSeat = 0;    // the seat of this machine
    int32_t nextTurn = 0;     // the next turn to run
    int32_t inputDelay = startInputDelay;
    int32_t sentThrough = -1; // the last turn this seat has sent its commands for
    std::vector<SimCommand> pending;    // given here, not yet sent; their ticks are filled in when sent
    std::map<int32_t, TurnSlot> turns;  // turns from nextTurn on that something arrived for
    std::map<int32_t, HashSlot> hashes; // turns whose hashes are not yet all in
    std::vector<RanTurn> history;       // the last keptTurnHistory turns run, oldest first
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// A match of `seats` seats seen from `localSeat`, at turn 0 with the start delay. The first `inputDelay`
// turns hold no commands of anyone: no command can have been given for them.
void startLockstep(Lockstep& ls, int32_t seats, int32_t localSeat);

// Queues a command given at this machine; its side and units are the caller's to fill in, its tick is
// stamped when its turn is sent.
void giveCommand(Lockstep& ls, SimCommand command);

// The turn messages this seat owes: one per turn from sentThrough + 1 up to nextTurn + inputDelay, the
// first of them carrying every pending command stamped for its first tick. Each is also taken in as
// this seat's own, so the caller only sends them on.
std::vector<NetMessage> turnsToSend(Lockstep& ls);

// Takes in a seat's turn. Refuses (false, with `why`) a seat not in the match, a turn already run or
// further ahead than the largest delay allows, and a second message for the same turn: each would be a
// peer that lies or a relay that repeats, and the caller drops that peer.
bool receiveTurn(Lockstep& ls, int32_t seat, int32_t turn, std::vector<SimCommand> commands, std::string& why);

// Bit per seat still in the match whose commands for nextTurn have not come: 0 when it may run.
uint32_t seatsAwaited(const Lockstep& ls);

// The commands of nextTurn, seat by seat in seat order, then nextTurn moves on. Only when seatsAwaited
// is 0. Every seat orders the same commands alike, so their simulations run the same ticks.
std::vector<SimCommand> takeTurn(Lockstep& ls);

// Takes in a seat's state hash after `turn`. Returns the turn whose hashes differ once every seat still
// in the match has reported it and two differ, else -1.
int32_t reportHash(Lockstep& ls, int32_t seat, int32_t turn, uint64_t hash);

// The delay that covers a round trip of `roundTripMs` plus one turn to spare, within min..maxInputDelay.
int32_t inputDelayFor(uint32_t roundTripMs, int32_t tickMs);

// A seat leaves: no turn waits for it any more, and its hashes are no longer compared. Returns a turn
// whose hashes differ among the seats left, now that they are all in, else -1.
int32_t dropSeat(Lockstep& ls, int32_t seat);
