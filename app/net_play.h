// app/net_play.h — a match played over the network: the lobby, the turns fed to the simulation, what
// the player is told (who is awaited, who left, a desync), and the report a desync leaves.
//
// The simulation is the same as alone; only where its commands come from changes. The player's orders
// go to the lockstep instead of the tick's queue, and ticks run two at a time, a turn, when every
// seat's commands for it are in. While a turn is awaited game time holds still, as when paused.
#pragma once

#include <cstdint>
#include <string>

#include "net/session.h"
#include "ui/text_field.h"

struct Game;
struct InputEvent;

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

constexpr int32_t waitShownAfterMs = 1000; // "Waiting for NAME" once a turn is this late
constexpr int32_t dropOfferedAfterMs = 20000; // the host may drop who is awaited once a turn is this late
constexpr int32_t netLineShownMs = 10000;  // a chat line or a join, leave or drop stays this long
constexpr size_t netLinesShown = 5;        // at most this many of them at once, the newest

struct NetLine {
    std::string text;
    int32_t shownAtViewMs; // view time it arrived
};
enum class NetRole { None, Host, Join };

// What the command line asked for: a lobby to host or to join.
struct NetRequest {
    NetRole role = NetRole::None;
    std::string address;            // Join: the host's address as typed
    uint16_t port = defaultNetPort;
};

struct NetPlay {
    int32_t active = 0;             // -1 while the match is played over the network
    NetSession session;
    int32_t awaitedSinceViewMs = 0; // view time at which the next turn fell due unready; valid while awaiting
    int32_t awaiting = 0;           // -1 while a due turn waits for a seat
    int32_t reportWritten = 0;      // -1 once a desync's report is in the data folder
    std::string reportPath;         // where it went, for the player
    int32_t perturbAtTick = -1;     // tests only: the tick after which this seat's simulation is made
                                    // to differ (NAMEHERE_TEST_PERTURB_TICK, read with the probe on)
    int32_t chatOpen = 0;           // -1 while the chat line takes the keys
    TextField chat;                 // the line being typed
    size_t noticesSeen = 0;         // the session's notices already in `lines`
    std::vector<NetLine> lines;     // chat and notices, oldest first, at most netLinesShown
    int32_t lastTurn = -1;          // the last turn run here
    uint64_t lastHash = 0;          // the state hash after it
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Opens the session the request asks for, after the start world is made (its checksum is the hello's).
// False with `why` when the port or the address cannot be had.
bool openNetPlay(Game& game, const NetRequest& request, std::string& why);

// The lobby screen until the match starts (true) or the player leaves, the host refuses or goes, or the
// program is asked to end (false; the reason is in the session's endReason).
bool runLobby(Game& game);

// After setUpGame: the seats' units (unit k + 1 is seat k's) and the player's own side.
void setUpNetMatch(Game& game);

// In place of runDueTicks for a network match: sends what this seat owes, takes in what came, runs
// every turn that is due and ready, and holds game time while one is due and not.
void runNetTurns(Game& game);

// In a network match, the keys the chat line takes: Return opens it, then every key edits it until
// Return sends it or Escape closes it. True when the input was the chat's.
bool applyChatInput(Game& game, const InputEvent& in);

// While a menu is open in a network match: the clock and the turns go on as in the frame loop (time
// does not stand still for one player). Nothing without a network match.
void keepNetMatchGoing(Game& game);

// The line under the heads-up text: who is awaited, who left, why the match stopped; "" for none.
std::string netPlayStatusText(const Game& game);

// Tells the others goodbye, once, when the program ends.
void endNetPlay(Game& game);
