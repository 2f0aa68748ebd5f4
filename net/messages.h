// net/messages.h — what the peers of a network match say to one another, and the one decoder that
// judges every byte of a message before the game believes any of it.
//
// A message is one ENet packet: its kind in the first byte, then the kind's fields, every number
// little-endian, every text a length byte and that many printable ASCII bytes. Nothing is left over
// after the last field. The host relays: a peer's turn goes to the host, which sends it on to every
// other peer with the seat it came from, so a peer never has to trust what another says of itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/commands.h"

struct UnitRoster;

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

constexpr uint32_t netProtocolVersion = 1;
constexpr uint16_t defaultNetPort = 47150;
constexpr size_t maxMessageBytes = 16384;   // a packet larger than this is dropped before it is read
constexpr int32_t maxSeats = 4;             // players of one match, the host included
constexpr size_t maxNameBytes = 24;         // a player's name
constexpr size_t maxChatBytes = 160;        // one chat line
constexpr size_t maxReasonBytes = 160;      // why a peer was refused or dropped
constexpr size_t maxVersionBytes = 32;      // the program's version text
constexpr size_t maxTurnCommands = 16;      // commands one seat gives for one turn (160 a second)
constexpr size_t maxCommandUnits = 128;     // unit ids in one command: twice what a side may hold

enum class MessageKind : uint8_t {
    Hello = 1,    // peer → host: program and protocol version, the true world's checksum, the name
    Welcome = 2,  // host → peer: the seat given, the match's turn length in ticks
    Refused = 3,  // host → peer, or peer → host: why the match cannot go on with this peer; then both part
    Lobby = 4,    // host → all: the seats, their names, sides and ready marks
    Ready = 5,    // peer → host: ready mark set or cleared (`flag`)
    Start = 6,    // host → all: the match starts; `turn` is the first turn, `inputDelay` its delay
    Turn = 7,     // a seat's commands for one turn (possibly none); relayed with the seat filled in
    TurnHash = 8, // a seat's state hash after running a turn
    Chat = 9,     // one line; relayed with the seat filled in
    Leave = 10,   // host → all: `seat` left (`text` says how); peer → host: this peer leaves
    Delay = 11,   // host → all: from `turn` on, commands are scheduled `inputDelay` turns ahead
    Desync = 12,  // host → all: the seats' hashes differed after `turn`; the match stops
    Pause = 13,   // a seat holds game time still (`flag` 1) or lets it run (0); relayed with the seat
};

struct LobbySeat {
    int32_t seat;     // 0 is the host
    int32_t side;     // the side it plays, 0..sideCount - 1
    uint8_t ready;    // truth value
    std::string name; // at most maxNameBytes printable ASCII
};

// One message, of any kind: each kind reads only the fields its wire form holds (listed in
// encodeMessage); the rest keep their defaults, so two decoded messages compare field by field.
struct NetMessage {
    MessageKind kind = MessageKind::Hello;
    uint32_t protocol = 0;          // Hello
    uint64_t worldChecksum = 0;     // Hello: the true world's CRC the peer generated
    std::string version;            // Hello: the program's version
    std::string text;               // Hello: name; Refused, Leave: why; Chat: the line
    int32_t seat = 0;               // Welcome: the seat given; relayed Turn, TurnHash, Chat, Leave: whose
    int32_t turn = 0;               // Turn, TurnHash, Start, Delay, Desync
    int32_t inputDelay = 0;         // Welcome, Start, Delay (Desync: 0): turns from a command to its turn
    uint8_t flag = 0;               // Ready: the mark; Pause: held
    uint64_t hash = 0;              // TurnHash
    std::vector<SimCommand> commands; // Turn: in the order given
    std::vector<LobbySeat> seats;     // Lobby
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Appends the message's wire form to `bytes`. A message built within the limits above encodes to at most
// maxMessageBytes; decodeMessage gives it back field for field.
void encodeMessage(const NetMessage& message, std::vector<uint8_t>& bytes);

// Reads one message and checks its form: a known kind, every count and text within its limit and
// inside the bytes that are there, texts of printable ASCII only, sides and seats in range, no bytes
// left over. What a message means (whose turn, which units) is judged by checkTurnCommands. On failure
// `message` is untouched and `why` says in one line what is wrong.
bool decodeMessage(const uint8_t* bytes, size_t size, NetMessage& message, std::string& why);

// Whether a turn's commands may be believed as coming from `side`: each stamped for one of the turn's
// ticks, given by that side, and naming only units of that side that exist in `roster`. A peer whose
// turn fails is dropped; `why` says what it tried.
bool checkTurnCommands(const NetMessage& turn, int32_t side, int32_t turnTicks, const UnitRoster& roster,
                       std::string& why);

// The first tick a turn covers: turn t runs ticks t * turnTicks + 1 .. (t + 1) * turnTicks, so turn 0
// starts the match at tick 1 (Simulation::tick counts ticks run).
int32_t firstTickOfTurn(int32_t turn, int32_t turnTicks);
