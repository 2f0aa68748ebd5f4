// net/session.cpp — the host's relay and checks, and a peer's side of the conversation.
#include "net/session.h"

#include "sim/simulation.h"

namespace {

// Carries one match over a link in two roles, split by `hosting`. pumpSession hands link events to
// hostTakes or peerTakesEvent, which decode them and change the seats, the phase and the lockstep
// state; replies leave through sendOn. hostSession or joinSession must come first, and pumping
// then carries the handshake and the lobby until startSessionMatch moves the host to Playing and
// its Start message moves the peers. From there the caller alternates sendOwedTurns, pumpSession,
// sessionTurnReady and reportTurnHash. Differing hashes are only noted in `desyncTurn`; the host's
// next pump announces them and ends the session.
constexpr int32_t eventsPerPump = 256; // a flood waits for the next frame instead of holding this one

// ---------------------------------------------------------------------------------------------------
// Sending
// ---------------------------------------------------------------------------------------------------

void sendTo(NetSession& s, int32_t peer, const NetMessage& m) {
    std::vector<uint8_t> bytes;
    encodeMessage(m, bytes);
    sendToPeer(s.link, peer, bytes);
}

// The host to every present peer but `exceptSeat`; a peer to its host.
void sendOn(NetSession& s, const NetMessage& m, int32_t exceptSeat = -1) {
    // A peer's link has one other end, the host at index 0, so `exceptSeat` has no effect here.
    if (!s.hosting) {
        sendTo(s, 0, m);
        return;
    }
    // Starts at 1 because seat 0 is the host itself and has no link peer to send to.
    for (int32_t seat = 1; seat < maxSeats; ++seat)
        if (s.seats[seat].present && seat != exceptSeat) sendTo(s, s.seats[seat].peer, m);
}

NetMessage messageOf(MessageKind kind) {
    NetMessage m;
    m.kind = kind;
    return m;
}

// Sends the whole seat list rather than a change, because a peer clears its own list before
// filling it from this one. A seat missing from the message is therefore empty at the peer.
void sendLobby(NetSession& s) {
    NetMessage m = messageOf(MessageKind::Lobby);
    for (int32_t seat = 0; seat < maxSeats; ++seat)
        if (s.seats[seat].present)
            m.seats.push_back({seat, s.seats[seat].side, s.seats[seat].ready, s.seats[seat].name});
    sendOn(s, m);
}

// Changes local state only: nothing is sent and the link stays open until leaveSession. It
// overwrites an earlier reason without asking, so a caller that may run after the end must check
// the phase first.
void endSession(NetSession& s, const std::string& reason) {
    s.phase = SessionPhase::Ended;
    s.endReason = reason;
    s.notices.push_back(reason);
}

// What every seat says when the hashes after `turn` differed, naming the turn's last tick.
std::string desyncReason(int32_t turn) {
    // The - 1 turns the start of the following turn into the last tick of this one: were turns 4
    // ticks long and this one began at tick 8, the line would name 8 + 4 - 1 = 11.
    return "the games differ after tick " +
           std::to_string(firstTickOfTurn(turn, lockstepTurnTicks) + lockstepTurnTicks - 1);
}

std::string seatName(const NetSession& s, int32_t seat) {
    // The range test comes first so that a seat number outside the array is never used as an
    // index. Seats count from 0 but players from 1, so an unnamed seat 2 reads "player 3".
    return seat >= 0 && seat < maxSeats && !s.seats[seat].name.empty() ? s.seats[seat].name
                                                                       : "player " + std::to_string(seat + 1);
}

// Any seat may hold time or let it go again; the last word counts, and everyone hears whose it was.
void takePause(NetSession& s, int32_t seat, bool paused) {
    s.pausedBy = paused ? seat : -1;
    s.notices.push_back(seatName(s, seat) + (paused ? " paused the game" : " resumed the game"));
}

// ---------------------------------------------------------------------------------------------------
// The host
// ---------------------------------------------------------------------------------------------------

int32_t seatOfPeer(const NetSession& s, int32_t peer) {
    // Returns -1 for a link peer that holds no seat, which is how hostTakes tells a newcomer from
    // a player. The presence test matters because an empty seat keeps a peer of -1.
    for (int32_t seat = 1; seat < maxSeats; ++seat)
        if (s.seats[seat].present && s.seats[seat].peer == peer) return seat;
    return -1;
}

// A seat leaves the match, by its own wish, a lost link or a drop: the others hear who and why.
void seatLeft(NetSession& s, int32_t seat, const std::string& how) {
    // Built before the seat is reset, since the reset erases the name that seatName looks up.
    const std::string line = seatName(s, seat) + " " + how;
    s.seats[seat] = SessionSeat{};
    s.notices.push_back(line);
    NetMessage m = messageOf(MessageKind::Leave);
    m.seat = seat;
    m.text = line;
    // The seat is already empty here, so the one who left is not among the receivers.
    sendOn(s, m);
    if (s.phase == SessionPhase::Playing) {
        // Removing a seat can itself settle a hash comparison, so the result is handled as in
        // reportHash: a turn number when the hashes differ, negative otherwise. Only the first
        // such turn is kept.
        const int32_t differs = dropSeat(s.lockstep, seat);
        if (differs >= 0 && s.desyncTurn < 0) s.desyncTurn = differs;
    }
    // In the lobby the others also need the new list, because peerStarts works out the seat count
    // from the last one received.
    if (s.phase == SessionPhase::Lobby) sendLobby(s);
}

void dropSeatFor(NetSession& s, int32_t seat, const std::string& why) {
    // Copied first because seatLeft resets the seat and with it the peer index, which dropPeer
    // still needs at the end. The refusal goes out before the link is dropped, so the peer can be
    // told why. With the seat already empty, a later Disconnected event for this peer finds no
    // seat and announces nothing twice.
    const int32_t peer = s.seats[seat].peer;
    NetMessage refused = messageOf(MessageKind::Refused);
    refused.seat = seat;
    refused.text = why;
    sendTo(s, peer, refused);
    seatLeft(s, seat, "was dropped: " + why);
    dropPeer(s.link, peer);
}

// What a hello must match: the same protocol, program and world, and a free seat with a side.
std::string helloRefusal(const NetSession& s, const NetMessage& m, int32_t& freeSeat) {
    // Protocol, version and world are compared before phase and space, so a mismatched program
    // hears about the mismatch even when the match is full. An empty result means accepted, and
    // only then does `freeSeat` hold a usable seat.
    if (m.protocol != netProtocolVersion)
        return "protocol " + std::to_string(m.protocol) + " where the host speaks " + std::to_string(netProtocolVersion);
    if (m.version != s.identity.version) return "version " + m.version + " where the host runs " + s.identity.version;
    if (m.worldChecksum != s.identity.worldChecksum) return "a different world from the host's";
    if (s.phase != SessionPhase::Lobby) return "the match has already started";
    freeSeat = -1;
    // Every seat plays a side of its own, so there are as many seats as the simulation has sides.
    for (int32_t seat = 1; seat < maxSeats && seat < sideCount && freeSeat < 0; ++seat)
        if (!s.seats[seat].present) freeSeat = seat;
    return freeSeat < 0 ? "the match is full" : "";
}

void hostTakesHello(NetSession& s, int32_t peer, const NetMessage& m) {
    int32_t seat = -1;
    const std::string refusal = helloRefusal(s, m, seat);
    if (!refusal.empty()) {
        NetMessage r = messageOf(MessageKind::Refused);
        r.text = refusal;
        sendTo(s, peer, r);
        s.notices.push_back("refused " + (m.text.empty() ? std::string("a player") : m.text) + ": " + refusal);
        dropPeer(s.link, peer);
        return;
    }
    // helloRefusal only offers seats below sideCount, so the remainder equals the seat number:
    // seat 2 plays side 2. The newcomer starts present but not ready, which holds back
    // startSessionMatch until it says otherwise.
    s.seats[seat] = SessionSeat{seat % sideCount, 0, 1, peer, m.text};
    NetMessage w = messageOf(MessageKind::Welcome);
    w.seat = seat;
    w.inputDelay = s.lockstep.inputDelay;
    // Welcome goes out before the lobby list, so the peer knows its own seat when the list
    // arrives. The seat is filled by now, so sendLobby reaches the newcomer too.
    sendTo(s, peer, w);
    s.notices.push_back(seatName(s, seat) + " joined");
    sendLobby(s);
}

// A seated peer's message: only the kinds a peer may send, and a turn only of its own side's units.
void hostTakesFromSeat(NetSession& s, int32_t seat, NetMessage& m, const UnitRoster* roster) {
    std::string why;
    m.seat = seat; // whatever it said, it speaks for itself
    switch (m.kind) {
    case MessageKind::Ready:
        s.seats[seat].ready = m.flag ? 1 : 0;
        sendLobby(s);
        return;
    case MessageKind::Turn:
        if (s.phase != SessionPhase::Playing || !roster) return dropSeatFor(s, seat, "a turn outside a match");
        // Both checks must pass before the relay below. The side test runs first and stops the
        // condition on failure, so commands for another side's units never enter the lockstep
        // state; either check leaves its reason in `why`.
        if (!checkTurnCommands(m, s.seats[seat].side, lockstepTurnTicks, *roster, why) ||
            !receiveTurn(s.lockstep, seat, m.turn, m.commands, why))
            return dropSeatFor(s, seat, why);
        sendOn(s, m, seat);
        return;
    case MessageKind::TurnHash: {
        // A hash outside a match is ignored, whereas a turn outside one costs the peer its seat.
        if (s.phase != SessionPhase::Playing) return;
        const int32_t differs = reportHash(s.lockstep, seat, m.turn, m.hash);
        if (differs >= 0 && s.desyncTurn < 0) s.desyncTurn = differs;
        return;
    }
    case MessageKind::Chat:
        s.notices.push_back(seatName(s, seat) + ": " + m.text);
        sendOn(s, m, seat);
        return;
    case MessageKind::Leave: seatLeft(s, seat, "left"); return;
    case MessageKind::Pause:
        takePause(s, seat, m.flag != 0);
        sendOn(s, m, seat);
        return;
    // A second Hello from a seated peer ends up here as well.
    default: dropSeatFor(s, seat, "a message only the host may send");
    }
}

void hostTakes(NetSession& s, const LinkEvent& e, const UnitRoster* roster) {
    const int32_t seat = seatOfPeer(s, e.peer);
    if (e.kind == LinkEventKind::Disconnected) {
        if (seat >= 0) seatLeft(s, seat, s.phase == SessionPhase::Playing ? "left the match" : "left");
        return;
    }
    // A new connection gets no answer and no seat yet; the host waits for its hello.
    if (e.kind != LinkEventKind::Received) return;
    NetMessage m;
    std::string why;
    if (!decodeMessage(e.bytes.data(), e.bytes.size(), m, why)) {
        if (seat >= 0) return dropSeatFor(s, seat, why);
        dropPeer(s.link, e.peer);
        return;
    }
    if (seat < 0) {
        if (m.kind == MessageKind::Hello) return hostTakesHello(s, e.peer, m);
        dropPeer(s.link, e.peer); // anything before a hello is no game of ours
        return;
    }
    hostTakesFromSeat(s, seat, m, roster);
}

// The host's input delay follows the slowest peer's round trip; every seat hears the new one.
void adaptDelay(NetSession& s) {
    uint32_t slowest = 0;
    for (int32_t seat = 1; seat < maxSeats; ++seat)
        if (s.seats[seat].present) {
            const uint32_t rtt = peerRoundTripMs(s.link, s.seats[seat].peer);
            if (rtt > slowest) slowest = rtt;
        }
    const int32_t delay = inputDelayFor(slowest, tickMs);
    // This runs on each pump while Playing, so without this test an unchanged delay would be sent
    // again every time.
    if (delay == s.lockstep.inputDelay) return;
    s.lockstep.inputDelay = delay;
    NetMessage m = messageOf(MessageKind::Delay);
    m.turn = s.lockstep.nextTurn;
    m.inputDelay = delay;
    sendOn(s, m);
}

// ---------------------------------------------------------------------------------------------------
// A peer
// ---------------------------------------------------------------------------------------------------

void peerStarts(NetSession& s, const NetMessage& m) {
    int32_t seats = 1;
    // Counts up to the highest taken seat, gaps included: with seats 0 and 2 present, `seats` is
    // 3, and seat 1 is dropped just below so that no turn waits for it. startSessionMatch does the
    // same at the host, and both sides must agree on the result.
    for (int32_t seat = 0; seat < maxSeats; ++seat)
        if (s.seats[seat].present) seats = seat + 1;
    startLockstep(s.lockstep, seats, s.localSeat);
    for (int32_t seat = 0; seat < seats; ++seat)
        if (!s.seats[seat].present) dropSeat(s.lockstep, seat);
    // An out-of-range delay is clamped here because the match needs some value to start with; a
    // later Delay message out of range is ignored and the old value stays.
    s.lockstep.inputDelay = m.inputDelay < minInputDelay ? minInputDelay : m.inputDelay > maxInputDelay ? maxInputDelay : m.inputDelay;
    s.phase = SessionPhase::Playing;
}

void peerTakes(NetSession& s, const NetMessage& m) {
    std::string why;
    switch (m.kind) {
    case MessageKind::Welcome:
        s.localSeat = m.seat;
        s.phase = SessionPhase::Lobby;
        return;
    case MessageKind::Refused: return endSession(s, "refused by the host: " + m.text);
    case MessageKind::Lobby:
        for (SessionSeat& seat : s.seats) seat = SessionSeat{};
        for (const LobbySeat& l : m.seats) s.seats[l.seat] = SessionSeat{l.side, l.ready, 1, -1, l.name};
        return;
    case MessageKind::Start: return peerStarts(s, m);
    case MessageKind::Turn:
        if (s.phase == SessionPhase::Playing && !receiveTurn(s.lockstep, m.seat, m.turn, m.commands, why))
            endSession(s, "the host sent a bad turn: " + why);
        return;
    case MessageKind::Delay:
        if (m.inputDelay >= minInputDelay && m.inputDelay <= maxInputDelay) s.lockstep.inputDelay = m.inputDelay;
        return;
    case MessageKind::Chat: s.notices.push_back(seatName(s, m.seat) + ": " + m.text); return;
    case MessageKind::Pause: takePause(s, m.seat, m.flag != 0); return;
    case MessageKind::Leave:
        s.notices.push_back(m.text);
        s.seats[m.seat] = SessionSeat{};
        // The returned turn is not used at a peer: the verdict on differing hashes comes from the
        // host as a Desync message.
        if (s.phase == SessionPhase::Playing) dropSeat(s.lockstep, m.seat);
        return;
    case MessageKind::Desync:
        s.desyncTurn = m.turn;
        return endSession(s, desyncReason(m.turn));
    default: endSession(s, "the host sent a message only a peer may send");
    }
}

void peerTakesEvent(NetSession& s, const LinkEvent& e) {
    if (e.kind == LinkEventKind::Connected) {
        NetMessage hello = messageOf(MessageKind::Hello);
        hello.protocol = netProtocolVersion;
        hello.worldChecksum = s.identity.worldChecksum;
        hello.version = s.identity.version;
        hello.text = s.identity.name;
        sendTo(s, 0, hello);
        return;
    }
    if (e.kind == LinkEventKind::Disconnected) {
        if (s.phase != SessionPhase::Ended) endSession(s, "the host has gone");
        return;
    }
    NetMessage m;
    std::string why;
    // One unreadable message ends the whole session for a peer, as it has no other source; the
    // host drops only the sender.
    if (!decodeMessage(e.bytes.data(), e.bytes.size(), m, why)) return endSession(s, "the host sent " + why);
    peerTakes(s, m);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

bool hostSession(NetSession& s, const SessionIdentity& identity, uint16_t port, const char* bindAddress,
                 std::string& why) {
    // The reset comes before `identity` is copied, so the caller must not pass `s.identity`
    // itself.
    s = NetSession{};
    s.hosting = true;
    s.identity = identity;
    if (!openHostLink(s.link, port, maxSeats - 1, bindAddress, why)) return false;
    s.seats[0] = SessionSeat{0, 0, 1, -1, identity.name};
    s.phase = SessionPhase::Lobby;
    return true;
}

bool joinSession(NetSession& s, const SessionIdentity& identity, const std::string& address, uint16_t port,
                 std::string& why) {
    s = NetSession{};
    // The phase stays Joining after this. The hello is sent only when a later pumpSession sees the
    // Connected event, so the caller has to keep pumping.
    s.identity = identity;
    return openPeerLink(s.link, address, port, why);
}

void pumpSession(NetSession& s, uint32_t waitMs, const UnitRoster* roster) {
    if (s.phase == SessionPhase::Ended) return;
    std::vector<LinkEvent> events;
    serviceLink(s.link, waitMs, eventsPerPump, events);
    for (const LinkEvent& e : events) {
        // An event in this batch may have ended the session; handling the rest could replace the
        // reason with a later one.
        if (s.phase == SessionPhase::Ended) break;
        if (s.hosting) hostTakes(s, e, roster);
        else peerTakesEvent(s, e);
    }
    // Catches a difference found by this batch as well as one reportTurnHash noted since the last
    // pump. The message must be queued before endSession, and the flush below must run in this
    // same call, because the next pump returns at once on Ended.
    if (s.hosting && s.desyncTurn >= 0 && s.phase != SessionPhase::Ended) {
        NetMessage m = messageOf(MessageKind::Desync);
        m.turn = s.desyncTurn;
        sendOn(s, m);
        endSession(s, desyncReason(s.desyncTurn));
    }
    if (s.hosting && s.phase == SessionPhase::Playing) adaptDelay(s);
    serviceLink(s.link, 0, 0, events); // flushes what the messages above queued
}

void setReady(NetSession& s, bool ready) {
    s.seats[s.localSeat].ready = ready ? 1 : 0;
    if (s.hosting) {
        sendLobby(s);
        return;
    }
    NetMessage m = messageOf(MessageKind::Ready);
    m.flag = ready ? 1 : 0;
    sendOn(s, m);
}

bool startSessionMatch(NetSession& s) {
    if (!s.hosting || s.phase != SessionPhase::Lobby) return false;
    int32_t seats = 1;
    for (int32_t seat = 0; seat < maxSeats; ++seat)
        if (s.seats[seat].present) {
            // The host's own seat counts too and starts out not ready, so the host must call
            // setReady as well. Once it has, a host alone in the lobby can start.
            if (!s.seats[seat].ready) return false;
            seats = seat + 1;
        }
    startLockstep(s.lockstep, seats, 0);
    for (int32_t seat = 0; seat < seats; ++seat)
        if (!s.seats[seat].present) dropSeat(s.lockstep, seat);
    NetMessage m = messageOf(MessageKind::Start);
    m.turn = 0;
    m.inputDelay = s.lockstep.inputDelay;
    sendOn(s, m);
    s.phase = SessionPhase::Playing;
    return true;
}

void sendOwedTurns(NetSession& s) {
    if (s.phase != SessionPhase::Playing) return;
    // A peer's turns go to the host, which relays them; the host's own go straight to all peers.
    for (NetMessage& m : turnsToSend(s.lockstep)) sendOn(s, m);
}

bool sessionTurnReady(const NetSession& s) { return s.phase == SessionPhase::Playing && seatsAwaited(s.lockstep) == 0; }

void reportTurnHash(NetSession& s, int32_t turn, uint64_t hash) {
    if (s.phase != SessionPhase::Playing) return;
    if (s.hosting) {
        // The host enters its own hash as seat 0 without using the link. A peer compares nothing
        // itself and only sends its hash.
        const int32_t differs = reportHash(s.lockstep, 0, turn, hash);
        if (differs >= 0 && s.desyncTurn < 0) s.desyncTurn = differs;
        return;
    }
    NetMessage m = messageOf(MessageKind::TurnHash);
    m.seat = s.localSeat;
    m.turn = turn;
    m.hash = hash;
    sendOn(s, m);
}

void sendPause(NetSession& s, bool paused) {
    if (s.phase != SessionPhase::Playing) return;
    NetMessage m = messageOf(MessageKind::Pause);
    m.seat = s.localSeat;
    m.flag = paused ? 1 : 0;
    // Applied here directly because the host leaves the sender out when it relays, so no echo
    // would come back.
    takePause(s, s.localSeat, paused);
    sendOn(s, m);
}

void dropAwaitedSeats(NetSession& s, const std::string& why) {
    if (!s.hosting || s.phase != SessionPhase::Playing) return;
    // One bit per seat: a value of 6, binary 110, means seats 1 and 2 are awaited. It is read
    // once, so the drops in the loop do not change who is considered, and the loop skips the
    // host's own seat 0.
    const uint32_t awaited = seatsAwaited(s.lockstep);
    for (int32_t seat = 1; seat < maxSeats; ++seat)
        if (awaited >> seat & 1 && s.seats[seat].present) dropSeatFor(s, seat, why);
}

void sendChat(NetSession& s, const std::string& text) {
    NetMessage m = messageOf(MessageKind::Chat);
    m.seat = s.localSeat;
    m.text = text.substr(0, maxChatBytes);
    for (char& c : m.text)
        if (c < 0x20 || c > 0x7e) c = '?';
    s.notices.push_back(seatName(s, s.localSeat) + ": " + m.text);
    sendOn(s, m);
}

void leaveSession(NetSession& s) {
    // Only a peer with an open link says goodbye. A host just closes, and its peers end their
    // sessions on the Disconnected event.
    if (!s.hosting && s.link.host) sendOn(s, messageOf(MessageKind::Leave));
    closeLink(s.link, 200);
    // A session that has already ended keeps its reason, such as a desync or a refusal.
    if (s.phase != SessionPhase::Ended) endSession(s, "left the match");
}
