// A network match between two sessions of this process over the loopback: the handshake and its
// refusals, the lobby, turns that run alike on both seats, a desync caught on its turn, a lying peer
// dropped, and a peer that leaves. Every wait is bounded.
#include "net/session.h"

#include <gtest/gtest.h>

#include "sim/unit.h"

namespace {

// A roster of two units: 1 of side 0 (the host's), 2 of side 1 (the peer's).
struct TwoUnits {
    // Slot 0 is no unit, so seat k owns unit k + 1, which playTurns relies on when it gives
    // commands.
    Unit slots[3]{};
    UnitRoster roster{slots, 2};
    TwoUnits() { slots[2].side = 1; }
};

// The defaults are the host's values, so a guest made with them matches and a test changes only
// the one it wants to differ.
SessionIdentity identityOf(const char* name, uint64_t checksum = 77, const char* version = "0.3.0") {
    return SessionIdentity{name, version, checksum};
}

struct Match {
    TwoUnits units;
    NetSession host, peer;

    // Both sessions run on this thread, so each round pumps both. With two waits of 2 ms a round,
    // 400 rounds last 1.6 seconds at most.
    template <class Done> bool pumpUntil(Done done, int rounds = 400) {
        for (int i = 0; i < rounds && !done(); ++i) {
            pumpSession(host, 2, &units.roster);
            pumpSession(peer, 2, &units.roster);
        }
        return done();
    }
    // True means only that both ends opened, not that the guest was accepted: the handshake runs
    // in later pumps, and a guest that does not match is refused there.
    bool open(const SessionIdentity& guest) {
        std::string why;
        if (!hostSession(host, identityOf("Host"), 0, "127.0.0.1", why)) return false;
        return joinSession(peer, guest, "127.0.0.1", linkPort(host.link), why);
    }
    bool startPlaying() {
        if (!open(identityOf("Guest")) || !pumpUntil([&] { return host.seats[1].present && peer.seats[1].present; }))
            return false;
        // Each step waits for its effect before the next one begins. The guest's ready flag has to
        // travel to the host, so the host is watched for it before it starts the match, and the
        // start must then reach the guest.
        setReady(host, true);
        setReady(peer, true);
        if (!pumpUntil([&] { return host.seats[1].ready == 1; })) return false;
        return startSessionMatch(host) && pumpUntil([&] { return peer.phase == SessionPhase::Playing; });
    }
    // Also runs when a failed ASSERT leaves a test early, so the links are closed either way. A
    // test may have left already, so leaveSession has to accept a second call.
    ~Match() {
        leaveSession(peer);
        leaveSession(host);
    }
};

// A stand-in for the simulation: a hash folded from every command a turn runs, so that two seats agree
// exactly when they ran the same commands on the same turns.
uint64_t fold(uint64_t h, const std::vector<SimCommand>& commands) {
    // The product is taken before the exclusive or, and unsigned overflow simply wraps. Every
    // command must name at least one unit, as its first is read.
    for (const SimCommand& c : commands) h = h * 1099511628211ull ^ (uint64_t)(c.tick * 31 + c.side * 7 + c.units[0]);
    // The 1 makes a turn without commands count too: from 0, one empty turn gives 1 and a second
    // gives another value, so seats that ran different numbers of turns do not agree.
    return h * 1099511628211ull + 1;
}

// Runs turns on both seats as they become ready, giving each a command now and then, until `turns` ran.
bool playTurns(Match& m, int32_t turns, int32_t wrongHashAtTurn = -1) {
    uint64_t hashes[2] = {0, 0};
    NetSession* seats[2] = {&m.host, &m.peer};
    for (int round = 0; round < 4000 && (m.host.lockstep.nextTurn < turns || m.peer.lockstep.nextTurn < turns); ++round) {
        for (int k = 0; k < 2; ++k) {
            NetSession& s = *seats[k];
            // A session that has ended, after a desync for example, can run no more turns, so this
            // gives up at once and does not use up the rounds.
            if (s.phase != SessionPhase::Playing) return false;
            // Seat 0 gives a command on rounds 0, 7, 14 and seat 1 on rounds 1, 8, 15, so most
            // rounds bring none and turns with and without commands both occur.
            if (round % 7 == k) giveCommand(s.lockstep, {0, k, CommandKind::Move, {k + 1}, Cell(round, 20, k)});
            // Owed turns are sent before the pump so that they can leave in the same round, and
            // the pump comes before the loop so that turns which just arrived can run.
            sendOwedTurns(s);
            pumpSession(s, 1, &m.units.roster);
            // The limit stops both seats at the same turn, which lets a test compare their
            // histories entry by entry.
            while (sessionTurnReady(s) && s.lockstep.nextTurn < turns) {
                // Read before takeTurn, which moves nextTurn on; the hash has to be reported for
                // the turn that ran.
                const int32_t turn = s.lockstep.nextTurn;
                hashes[k] = fold(hashes[k], takeTurn(s.lockstep));
                // The comparison adds 1 to the peer's reported hash on the chosen turn only. The
                // running hash is untouched, so the turns before and after it still agree.
                reportTurnHash(s, turn, hashes[k] + (k == 1 && turn == wrongHashAtTurn));
            }
        }
    }
    return m.host.lockstep.nextTurn >= turns && m.peer.lockstep.nextTurn >= turns;
}

TEST(NetSession, TwoSeatsRunTheSameTurnsAndAgree) {
    Match m;
    ASSERT_TRUE(m.startPlaying());
    EXPECT_EQ(m.peer.localSeat, 1);
    EXPECT_EQ(m.peer.seats[0].name, "Host");
    ASSERT_TRUE(playTurns(m, 60));
    // Let the last hashes reach the host.
    m.pumpUntil([&] { return m.host.lockstep.hashes.size() <= 1; }, 100);
    EXPECT_EQ(m.host.desyncTurn, -1);
    EXPECT_EQ(m.host.phase, SessionPhase::Playing);
    EXPECT_EQ(m.host.lockstep.inputDelay, minInputDelay) << "the loopback's round trip needs the least delay";
    EXPECT_EQ(m.peer.lockstep.inputDelay, minInputDelay) << "the host tells the peers its delay";
    // Asserted before the loop, which indexes the peer's history by the length of the host's.
    ASSERT_EQ(m.host.lockstep.history.size(), m.peer.lockstep.history.size());
    for (size_t i = 0; i < m.host.lockstep.history.size(); ++i) {
        const RanTurn &a = m.host.lockstep.history[i], &b = m.peer.lockstep.history[i];
        EXPECT_EQ(a.turn, b.turn);
        ASSERT_EQ(a.commands.size(), b.commands.size()) << "turn " << a.turn;
        for (size_t k = 0; k < a.commands.size(); ++k) EXPECT_EQ(a.commands[k].units, b.commands[k].units);
    }
}

TEST(NetSession, AHashThatDiffersStopsBothSeatsNamingItsTick) {
    Match m;
    ASSERT_TRUE(m.startPlaying());
    // The result is ignored because the run may be cut short when the host finds the wrong hash
    // and ends the session.
    playTurns(m, 40, 12);
    ASSERT_TRUE(m.pumpUntil([&] { return m.peer.phase == SessionPhase::Ended; }));
    EXPECT_EQ(m.host.desyncTurn, 12);
    EXPECT_EQ(m.peer.desyncTurn, 12);
    // Turn 12 covers ticks 25 and 26 at two ticks a turn, and the reason names the last of them.
    EXPECT_EQ(m.host.endReason, "the games differ after tick 26");
    EXPECT_EQ(m.peer.endReason, "the games differ after tick 26");
}

TEST(NetSession, AMismatchIsRefusedWithItsReasonOnBothSides) {
    const struct {
        SessionIdentity guest;
        const char* reason;
    } cases[] = {
        {identityOf("Guest", 78), "a different world from the host's"},
        {identityOf("Guest", 77, "0.2.0"), "version 0.2.0 where the host runs 0.3.0"},
    };
    for (const auto& c : cases) {
        // Every case gets its own match, as a refused session has ended and cannot be joined again
        // here.
        Match m;
        ASSERT_TRUE(m.open(c.guest));
        ASSERT_TRUE(m.pumpUntil([&] { return m.peer.phase == SessionPhase::Ended; })) << c.reason;
        EXPECT_EQ(m.peer.endReason, std::string("refused by the host: ") + c.reason);
        ASSERT_FALSE(m.host.notices.empty());
        EXPECT_EQ(m.host.notices.back(), std::string("refused Guest: ") + c.reason);
        EXPECT_FALSE(m.host.seats[1].present);
    }
}

TEST(NetSession, APeerCommandingAnotherSidesUnitsIsDropped) {
    Match m;
    ASSERT_TRUE(m.startPlaying());
    // The command carries the guest's own side, so only the check of its units can refuse it.
    // Giving it succeeds locally; the host finds it when the turn arrives.
    giveCommand(m.peer.lockstep, {0, 1, CommandKind::Move, {1}, Cell(3, 20, 3)}); // unit 1 is the host's
    for (int i = 0; i < 400 && m.peer.phase != SessionPhase::Ended; ++i) {
        sendOwedTurns(m.peer);
        // A condition that never holds, with one round, pumps each session exactly once.
        m.pumpUntil([] { return false; }, 1);
        // The guest has to keep running turns, as that is what makes it owe, and so send, later
        // ones.
        if (sessionTurnReady(m.peer)) takeTurn(m.peer.lockstep);
    }
    ASSERT_EQ(m.peer.phase, SessionPhase::Ended);
    EXPECT_EQ(m.peer.endReason, "refused by the host: a command naming unit 1, which is not its own");
    EXPECT_FALSE(m.host.seats[1].present);
    EXPECT_EQ(m.host.notices.back(), "Guest was dropped: a command naming unit 1, which is not its own");
    EXPECT_EQ(seatsAwaited(m.host.lockstep), 0u) << "the match goes on without the dropped seat";
}

TEST(NetSession, APeerThatLeavesIsNamedAndNotWaitedFor) {
    Match m;
    ASSERT_TRUE(m.startPlaying());
    leaveSession(m.peer);
    ASSERT_TRUE(m.pumpUntil([&] { return !m.host.seats[1].present; }));
    EXPECT_EQ(m.host.notices.back(), "Guest left");
    EXPECT_EQ(m.host.phase, SessionPhase::Playing);
    // The host still needs its own turns: they are sent once before the loop and again after each
    // turn taken, so only a wait for the guest could stop it.
    sendOwedTurns(m.host);
    // Ten turns reach past startInputDelay, beyond the opening turns that need no message from
    // anyone.
    for (int32_t t = 0; t < 10; ++t) {
        ASSERT_TRUE(sessionTurnReady(m.host)) << "turn " << t;
        takeTurn(m.host.lockstep);
        sendOwedTurns(m.host);
    }
}

TEST(NetSession, APauseHoldsEverySeatAndNamesWhoHeldIt) {
    Match m;
    ASSERT_TRUE(m.startPlaying());
    sendPause(m.peer, true);
    ASSERT_TRUE(m.pumpUntil([&] { return m.host.pausedBy == 1; }));
    EXPECT_EQ(m.host.notices.back(), "Guest paused the game");
    // The host lifts a pause that the guest began, so resuming is not left to the seat that
    // paused. pausedBy holds the seat number, and -1 when nobody holds the game.
    sendPause(m.host, false);
    ASSERT_TRUE(m.pumpUntil([&] { return m.peer.pausedBy == -1; }));
    EXPECT_EQ(m.peer.notices.back(), "Host resumed the game");
}

TEST(NetSession, TheHostDropsASeatThatSendsNoTurns) {
    Match m;
    ASSERT_TRUE(m.startPlaying());
    for (sendOwedTurns(m.host); sessionTurnReady(m.host); sendOwedTurns(m.host))
        takeTurn(m.host.lockstep); // the first turns, which nobody sends, and the host's own
    // The value is a mask: 2 is bit 1, the guest's seat, and the host's own bit is clear because
    // its turns were sent.
    ASSERT_EQ(seatsAwaited(m.host.lockstep), 2u) << "the guest sent nothing";
    // The caller decides when the wait has been too long and supplies the reason, so the test
    // needs no 20 seconds to pass.
    dropAwaitedSeats(m.host, "no turns for 20 seconds");
    EXPECT_TRUE(sessionTurnReady(m.host));
    EXPECT_EQ(m.host.notices.back(), "Guest was dropped: no turns for 20 seconds");
    ASSERT_TRUE(m.pumpUntil([&] { return m.peer.phase == SessionPhase::Ended; }));
    EXPECT_EQ(m.peer.endReason, "refused by the host: no turns for 20 seconds");
}

TEST(NetSession, ChatReachesTheOtherSeatWithItsName) {
    Match m;
    ASSERT_TRUE(m.startPlaying());
    // The line break arrives as a question mark because a message's text may hold printable ASCII
    // only, and a raw one would have the whole message refused.
    sendChat(m.peer, "hello\nthere");
    ASSERT_TRUE(m.pumpUntil([&] { return !m.host.notices.empty() && m.host.notices.back() == "Guest: hello?there"; }));
}

} // namespace
