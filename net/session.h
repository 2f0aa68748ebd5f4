// net/session.h — one network match as this machine takes part in it: the handshake, the lobby, the
// relay of turns and chat through the host, the seats that leave, and the desync check.
//
// The host is seat 0 and relays: every peer talks only to the host, and the host stamps each message it
// passes on with the seat it came from, so no peer can speak for another. Every message is decoded and
// checked before it is believed; a peer whose message fails is dropped with the reason, and the others
// are told. The session never runs the simulation: the caller takes turns from `lockstep` when
// sessionTurnReady says so, runs them, and hands back the hash with reportTurnHash.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/link.h"
#include "net/lockstep.h"

struct UnitRoster;

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

enum class SessionPhase {
    Joining, // a peer waiting for the host's welcome
    Lobby,   // seats fill and mark themselves ready
    Playing, // turns run
    Ended,   // refused, the host gone, a desync, or left: `endReason` says which
};

struct SessionSeat {
    int32_t side = 0;     // the side it plays
    uint8_t ready = 0;    // truth value
    uint8_t present = 0;  // truth value: taken and not left
    int32_t peer = -1;    // at the host: the link's peer index; -1 for the host's own seat and at a peer
    std::string name;
};

struct SessionIdentity {
    std::string name;       // the player's, at most maxNameBytes
    std::string version;    // the program's version
    uint64_t worldChecksum; // CRC of the true world this machine generated
};

struct NetSession {
    bool hosting = false;
    SessionPhase phase = SessionPhase::Joining;
    SessionIdentity identity{};
    NetLink link;
    Lockstep lockstep;
    SessionSeat seats[maxSeats];
    int32_t localSeat = 0;
    int32_t desyncTurn = -1;          // the first turn whose hashes differed; -1 while they agree
    int32_t pausedBy = -1;            // the seat that holds game time still; -1 while it runs
    std::string endReason;            // why the phase is Ended, in one line
    std::vector<std::string> notices; // lines for the player, oldest first: joins, leaves, chat, drops
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Opens a lobby on `port` (of `bindAddress`, or every local address for null) with this machine in seat 0.
bool hostSession(NetSession& s, const SessionIdentity& identity, uint16_t port, const char* bindAddress,
                 std::string& why);

// Connects to a host and says hello; the phase becomes Lobby when it answers with a seat.
bool joinSession(NetSession& s, const SessionIdentity& identity, const std::string& address, uint16_t port,
                 std::string& why);

// Sends and takes in what the link holds, for up to `waitMs`. `roster` is the match's, for checking
// turns while Playing (null in the lobby). Handles at most a bounded number of messages per call.
void pumpSession(NetSession& s, uint32_t waitMs, const UnitRoster* roster);

// This machine's ready mark, told to the host (a peer) or to everyone (the host).
void setReady(NetSession& s, bool ready);

// The host starts the match when every present seat is ready: false while one is not.
bool startSessionMatch(NetSession& s);

// Sends the turns this seat owes (see turnsToSend); call once a frame while Playing.
void sendOwedTurns(NetSession& s);

// Whether the next turn may run: every present seat's commands for it are in.
bool sessionTurnReady(const NetSession& s);

// The hash after a turn this machine ran: sent to the host, which compares the seats'.
void reportTurnHash(NetSession& s, int32_t turn, uint64_t hash);

// Holds game time still for every seat, or lets it run again; the others are told who.
void sendPause(NetSession& s, bool paused);

// The host drops every seat the next turn still waits for (a peer that answers the link but sends no
// turns); each is told why, the others are told who. Nothing at a peer.
void dropAwaitedSeats(NetSession& s, const std::string& why);

// A chat line to every player.
void sendChat(NetSession& s, const std::string& text);

// Tells the others goodbye and closes the link.
void leaveSession(NetSession& s);
