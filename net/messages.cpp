// net/messages.cpp — the wire form of the network's messages and the checks every received byte passes.
#include "net/messages.h"

#include "saves/byte_cursor.h"
#include "sim/unit.h"

namespace {

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

constexpr size_t commandFixedBytes = 4 + 1 + 1 + 12 + 2; // tick, side, kind, target, unit count
// With the two ticks of lockstepTurnTicks, firstTickOfTurn gives 268435456 * 2 + 1 = 536870913 for
// this turn, which still fits an int32_t. readTurnNumber enforces the bound.
constexpr int32_t lastTurn = 1 << 28; // far past any match (a day is 432,000 turns), far from overflow

// ---------------------------------------------------------------------------------------------------
// Encoding
// ---------------------------------------------------------------------------------------------------

// Texts are cut to their limit here as well, so a caller's long name cannot make an undecodable message.
void putText(std::vector<uint8_t>& out, const std::string& text, size_t limit) {
    // The limits passed here are at most 160, so the length fits its single byte. A name of 30
    // bytes goes out as the length 24 and its first 24 bytes. Only the length is limited here; a
    // byte outside printable ASCII is written as it stands, and readText refuses it on arrival.
    const size_t n = text.size() < limit ? text.size() : limit;
    out.push_back((uint8_t)n);
    out.insert(out.end(), text.begin(), text.begin() + (ptrdiff_t)n);
}

// The order and widths must stay those of readCommand, and the part before the unit ids must stay
// commandFixedBytes long. A full command takes 20 + 128 * 4 = 532 bytes, so a Turn with 16 of them
// takes 7 + 16 * 532 = 8519, well within maxMessageBytes.
void putCommand(std::vector<uint8_t>& out, const SimCommand& c) {
    putI32(out, c.tick);
    out.push_back((uint8_t)c.side);
    out.push_back((uint8_t)c.kind);
    putI32(out, c.target.x);
    putI32(out, c.target.y);
    putI32(out, c.target.z);
    // The same clamped count is written and drives the loop, so the count on the wire matches the
    // ids that follow it. Ids past the limit are left out.
    const size_t n = c.units.size() < maxCommandUnits ? c.units.size() : maxCommandUnits;
    putLittle(out, n, 2);
    for (size_t i = 0; i < n; ++i) putI32(out, c.units[i]);
}

// ---------------------------------------------------------------------------------------------------
// Decoding
// ---------------------------------------------------------------------------------------------------

// A text of at most `limit` printable ASCII bytes: a name or a chat line is drawn and printed, and a
// control byte in it could move a terminal's cursor or end a line of the log early.
bool readText(ByteCursor& c, size_t limit, std::string& text, std::string& why) {
    const size_t n = (size_t)readLittle(c, 1);
    // One reason covers three cases: the length byte itself is missing, the length is above the
    // limit, or it runs past the end of the message. The loop below reads c.at directly, so it
    // depends on this check.
    if (c.failed || n > limit || n > c.left) {
        why = "a text longer than its limit or than the message";
        return false;
    }
    // The accepted range is space to tilde; DEL (0x7f) and bytes with the top bit set are refused.
    // An empty text passes.
    for (size_t i = 0; i < n; ++i)
        if (c.at[i] < 0x20 || c.at[i] > 0x7e) {
            why = "a text holding a byte that is not printable ASCII";
            return false;
        }
    // The bytes were read past the cursor's own functions, so its position and its remaining count
    // must be moved together by hand.
    text.assign((const char*)c.at, n);
    c.at += n;
    c.left -= n;
    return true;
}

// The value comes from one unsigned byte, so only the upper bound needs a check: a seat of -1 is
// encoded as 255 and refused. True is also returned when the byte was missing; decodeMessage finds
// that through c.failed.
bool readSeat(ByteCursor& c, int32_t& seat, std::string& why) {
    seat = (int32_t)readLittle(c, 1);
    if (!c.failed && seat >= maxSeats) {
        why = "a seat outside 0.." + std::to_string(maxSeats - 1);
        return false;
    }
    return true;
}

// Unlike a seat, a turn is a signed 32-bit number, so both ends are checked. As in readSeat, a
// short read is left for decodeMessage to report.
bool readTurnNumber(ByteCursor& c, int32_t& turn, std::string& why) {
    turn = readI32(c);
    if (!c.failed && (turn < 0 || turn > lastTurn)) {
        why = "a turn number out of range";
        return false;
    }
    return true;
}

bool readCommand(ByteCursor& c, SimCommand& command, std::string& why) {
    // Checking all 20 fixed bytes at once means none of the reads up to the unit count can run
    // short, so c.failed needs no test after them.
    if (c.left < commandFixedBytes) {
        why = "a command cut short";
        return false;
    }
    command.tick = readI32(c);
    command.side = (int32_t)readLittle(c, 1);
    command.kind = (CommandKind)readLittle(c, 1);
    command.target.x = readI32(c);
    command.target.y = readI32(c);
    command.target.z = readI32(c);
    const size_t n = (size_t)readLittle(c, 2);
    if (command.side >= sideCount) {
        why = "a command of a side outside 0.." + std::to_string(sideCount - 1);
        return false;
    }
    // This comes before the resize, so a false count allocates nothing and the id loop stays
    // inside the message. A count of 3 needs 12 bytes still unread.
    if (n > maxCommandUnits || n * 4 > c.left) {
        why = "a command naming more units than its limit or than the message holds";
        return false;
    }
    command.units.resize(n);
    for (size_t i = 0; i < n; ++i) command.units[i] = readI32(c);
    return true;
}

bool readCommands(ByteCursor& c, std::vector<SimCommand>& commands, std::string& why) {
    const size_t n = (size_t)readLittle(c, 1);
    // A missing count is refused here instead of being left to decodeMessage, because the count
    // sizes the vector below.
    if (c.failed || n > maxTurnCommands) {
        why = "a turn of more than " + std::to_string(maxTurnCommands) + " commands";
        return false;
    }
    commands.resize(n);
    for (SimCommand& command : commands)
        if (!readCommand(c, command, why)) return false;
    return true;
}

bool readSeats(ByteCursor& c, std::vector<LobbySeat>& seats, std::string& why) {
    const size_t n = (size_t)readLittle(c, 1);
    if (c.failed || n > (size_t)maxSeats) {
        why = "a lobby of more than " + std::to_string(maxSeats) + " seats";
        return false;
    }
    seats.resize(n);
    for (LobbySeat& s : seats) {
        // readSeat may return true on a short read, so the range test below is skipped once the
        // cursor has failed, and readText then refuses the entry and ends the loop.
        if (!readSeat(c, s.seat, why)) return false;
        s.side = (int32_t)readLittle(c, 1);
        s.ready = (uint8_t)readLittle(c, 1);
        if (!c.failed && (s.side >= sideCount || s.ready > 1)) {
            why = "a lobby seat with a side or ready mark out of range";
            return false;
        }
        if (!readText(c, maxNameBytes, s.name, why)) return false;
    }
    return true;
}

// The fields of one kind, as encodeMessage writes them.
bool readFields(ByteCursor& c, NetMessage& m, std::string& why) {
    // The fields must be read in the order encodeMessage writes them; the && chains keep that
    // order and stop at the first refusal. There is no default case, so an unlisted kind, such as
    // 0 or 14, falls through to the refusal at the end.
    switch (m.kind) {
    case MessageKind::Hello:
        m.protocol = (uint32_t)readLittle(c, 4);
        m.worldChecksum = readLittle(c, 8);
        return readText(c, maxVersionBytes, m.version, why) && readText(c, maxNameBytes, m.text, why);
    case MessageKind::Welcome:
        m.inputDelay = (int32_t)readLittle(c, 1);
        return readSeat(c, m.seat, why);
    case MessageKind::Refused:
    case MessageKind::Leave:
        return readSeat(c, m.seat, why) && readText(c, maxReasonBytes, m.text, why);
    case MessageKind::Lobby: return readSeats(c, m.seats, why);
    case MessageKind::Ready: m.flag = (uint8_t)readLittle(c, 1); return true;
    case MessageKind::Pause:
        m.flag = (uint8_t)readLittle(c, 1);
        return readSeat(c, m.seat, why);
    case MessageKind::Start:
    case MessageKind::Delay:
    case MessageKind::Desync:
        m.inputDelay = (int32_t)readLittle(c, 1);
        return readTurnNumber(c, m.turn, why);
    case MessageKind::Turn:
        return readSeat(c, m.seat, why) && readTurnNumber(c, m.turn, why) && readCommands(c, m.commands, why);
    case MessageKind::TurnHash:
        if (!readSeat(c, m.seat, why) || !readTurnNumber(c, m.turn, why)) return false;
        m.hash = readLittle(c, 8);
        return true;
    case MessageKind::Chat: return readSeat(c, m.seat, why) && readText(c, maxChatBytes, m.text, why);
    }
    why = "an unknown message kind " + std::to_string((int)m.kind);
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

void encodeMessage(const NetMessage& m, std::vector<uint8_t>& out) {
    // The kind goes first because readFields needs it to choose which fields to read. A change to
    // any case below needs the same change there.
    out.push_back((uint8_t)m.kind);
    switch (m.kind) {
    case MessageKind::Hello:
        putLittle(out, m.protocol, 4);
        putLittle(out, m.worldChecksum, 8);
        putText(out, m.version, maxVersionBytes);
        putText(out, m.text, maxNameBytes);
        break;
    case MessageKind::Welcome:
        out.push_back((uint8_t)m.inputDelay);
        out.push_back((uint8_t)m.seat);
        break;
    case MessageKind::Refused:
    case MessageKind::Leave:
        out.push_back((uint8_t)m.seat);
        putText(out, m.text, maxReasonBytes);
        break;
    case MessageKind::Lobby:
        out.push_back((uint8_t)m.seats.size());
        for (const LobbySeat& s : m.seats) {
            out.push_back((uint8_t)s.seat);
            out.push_back((uint8_t)s.side);
            out.push_back(s.ready);
            putText(out, s.name, maxNameBytes);
        }
        break;
    case MessageKind::Ready: out.push_back(m.flag); break;
    case MessageKind::Pause:
        out.push_back(m.flag);
        out.push_back((uint8_t)m.seat);
        break;
    case MessageKind::Start:
    case MessageKind::Delay:
    case MessageKind::Desync:
        out.push_back((uint8_t)m.inputDelay);
        putI32(out, m.turn);
        break;
    case MessageKind::Turn:
        out.push_back((uint8_t)m.seat);
        putI32(out, m.turn);
        // The count and the loop share one limit, so 20 commands go out as a count of 16 and the
        // first 16. turnsToSend already keeps to that limit and holds the rest for a later turn.
        out.push_back((uint8_t)(m.commands.size() < maxTurnCommands ? m.commands.size() : maxTurnCommands));
        for (size_t i = 0; i < m.commands.size() && i < maxTurnCommands; ++i) putCommand(out, m.commands[i]);
        break;
    case MessageKind::TurnHash:
        out.push_back((uint8_t)m.seat);
        putI32(out, m.turn);
        putLittle(out, m.hash, 8);
        break;
    case MessageKind::Chat:
        out.push_back((uint8_t)m.seat);
        putText(out, m.text, maxChatBytes);
        break;
    }
}

bool decodeMessage(const uint8_t* bytes, size_t size, NetMessage& message, std::string& why) {
    if (size == 0 || size > maxMessageBytes) {
        why = size == 0 ? "an empty message" : "a message larger than " + std::to_string(maxMessageBytes) + " bytes";
        return false;
    }
    ByteCursor c = byteCursorOver(bytes, size);
    // Decoding fills a local message that is moved out only after the last check, so the caller's
    // message stays as it was even when a list was half read.
    NetMessage m;
    m.kind = (MessageKind)readLittle(c, 1);
    if (!readFields(c, m, why)) return false;
    // Short reads that the field readers let pass are caught here, before the message is handed
    // over.
    if (c.failed) {
        why = "a message cut short";
        return false;
    }
    // A Ready message is two bytes, kind and flag; a third byte would leave c.left at 1 and have
    // it refused.
    if (c.left != 0) {
        why = std::to_string(c.left) + " bytes left over after the message";
        return false;
    }
    message = std::move(m);
    return true;
}

// With two ticks a turn, turn 3 starts at 3 * 2 + 1 = 7 and covers ticks 7 and 8.
int32_t firstTickOfTurn(int32_t turn, int32_t turnTicks) { return turn * turnTicks + 1; }

// The first command or unit that fails refuses the whole turn. A turn without commands passes, as
// silence is sent as an empty turn.
bool checkTurnCommands(const NetMessage& turn, int32_t side, int32_t turnTicks, const UnitRoster& roster,
                       std::string& why) {
    const int32_t first = firstTickOfTurn(turn.turn, turnTicks);
    for (const SimCommand& c : turn.commands) {
        if (c.side != side) {
            why = "a command for side " + std::to_string(c.side) + ", not its own";
            return false;
        }
        // For turn 3 of two ticks, 7 and 8 pass while 6 and 9 are refused. turnsToSend stamps the
        // first tick of the turn.
        if (c.tick < first || c.tick >= first + turnTicks) {
            why = "a command stamped for tick " + std::to_string(c.tick) + ", outside its turn";
            return false;
        }
        // Ids run from 1 to roster.last inclusive. The two range tests must stay ahead of the slot
        // lookup, since they keep an id from the network from indexing outside the roster.
        for (int32_t id : c.units)
            if (id < 1 || id > roster.last || roster.slots[id].side != side) {
                why = "a command naming unit " + std::to_string(id) + ", which is not its own";
                return false;
            }
    }
    return true;
}
