// The turns of a network match: commands run on the turn they were sent for and on every seat alike,
// a turn waits for every seat still in the match, and the first differing hash names its turn.
#include "net/lockstep.h"

#include <gtest/gtest.h>

namespace {

// The tick is left at 0 because the lockstep stamps it when it assigns the command to a turn. The
// unit number is also used in the target cell, so no two units get the same command.
SimCommand moveOf(int32_t side, int32_t unit) { return {0, side, CommandKind::Move, {unit}, Cell(unit, 20, side)}; }

// Seats that hand each other every turn message at once, as a relay on a perfect link would.
struct Table {
    std::vector<Lockstep> seats;
    explicit Table(int32_t n) : seats((size_t)n) {
        for (int32_t s = 0; s < n; ++s) startLockstep(seats[(size_t)s], n, s);
    }
    // Each message goes to every seat but its sender, whose own turn turnsToSend has already
    // recorded. A failed ASSERT here leaves only this function, and the calling test runs on.
    void exchange() {
        for (Lockstep& from : seats)
            for (const NetMessage& m : turnsToSend(from))
                for (Lockstep& to : seats) {
                    if (&to == &from) continue;
                    std::string why;
                    ASSERT_TRUE(receiveTurn(to, m.seat, m.turn, m.commands, why)) << why;
                }
    }
};

TEST(Lockstep, CommandsRunOnTheirTurnOnEverySeatInSeatOrder) {
    Table t(3);
    // Seat 2 gives its command first, yet the expected order below puts it last: the order of
    // seats decides, not the order in which commands were given.
    giveCommand(t.seats[2], moveOf(1, 7));
    giveCommand(t.seats[0], moveOf(0, 1));
    giveCommand(t.seats[0], moveOf(0, 2));
    std::vector<std::vector<SimCommand>> ran(3);
    for (int32_t turn = 0; turn < 8; ++turn) {
        t.exchange();
        for (size_t s = 0; s < 3; ++s) {
            // The result is a mask with bit s set for each seat s still awaited, so 0 means that
            // the turn can run.
            ASSERT_EQ(seatsAwaited(t.seats[s]), 0u) << "turn " << turn;
            const std::vector<SimCommand> commands = takeTurn(t.seats[s]);
            for (const SimCommand& c : commands) {
                EXPECT_EQ(turn, startInputDelay) << "commands given before turn 0 run on the delay's turn";
                // The stamp is the first tick of the turn the command runs on, replacing the 0 it
                // was given with.
                EXPECT_EQ(c.tick, firstTickOfTurn(turn, lockstepTurnTicks));
            }
            ran[s].insert(ran[s].end(), commands.begin(), commands.end());
        }
    }
    for (const auto& r : ran) {
        ASSERT_EQ(r.size(), 3u);
        EXPECT_EQ(r[0].units, std::vector<int32_t>{1}); // seat 0's two, in the order given, then seat 2's
        EXPECT_EQ(r[1].units, std::vector<int32_t>{2});
        EXPECT_EQ(r[2].units, std::vector<int32_t>{7});
    }
}

TEST(Lockstep, ATurnWaitsForEverySeatStillInTheMatch) {
    Table t(2);
    // Turns before startInputDelay have no messages, so they run without any exchange.
    for (int32_t turn = 0; turn < startInputDelay; ++turn) takeTurn(t.seats[0]); // the empty first turns
    // The returned messages are dropped on purpose: the call is needed because it records seat 0's
    // own turn, which leaves only seat 1's bit in the mask below.
    turnsToSend(t.seats[0]);
    EXPECT_EQ(seatsAwaited(t.seats[0]), 2u) << "seat 1 has sent nothing for this turn";
    // A drop returns the turn of a mismatch that it brings to light, or -1 when there is none, as
    // here where no hash was reported.
    EXPECT_EQ(dropSeat(t.seats[0], 1), -1);
    EXPECT_EQ(seatsAwaited(t.seats[0]), 0u) << "a seat that left is not waited for";
    std::string why;
    // The turn number itself is near enough to be taken, so the refusal can only come from the
    // seat.
    EXPECT_FALSE(receiveTurn(t.seats[0], 1, t.seats[0].nextTurn + 1, {}, why));
    EXPECT_EQ(why, "a turn from seat 1, which is not in the match");
}

TEST(Lockstep, LyingOrRepeatedTurnsAreRefused) {
    Lockstep ls;
    startLockstep(ls, 2, 0);
    // Five turns taken from 0 leave turn 5 as the next one, which the reasons below name.
    for (int32_t turn = 0; turn < 5; ++turn) takeTurn(ls);
    struct Case {
        int32_t seat, turn;
        const char* why;
    } cases[] = {
        {1, 4, "turn 4 while turn 5 is next"},
        {1, 5 + 2 * maxInputDelay + 2, "turn 27 while turn 5 is next"},
        {1, 6, ""},
        {1, 6, "turn 6 sent twice"},
        {-1, 6, "a turn from seat -1, which is not in the match"},
        {2, 6, "a turn from seat 2, which is not in the match"},
    };
    // The cases share one Lockstep and their order matters: turn 6 from seat 1 is accepted first,
    // and only that makes the same turn a repeat in the next case.
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(receiveTurn(ls, c.seat, c.turn, {}, why), *c.why == '\0') << c.why;
        EXPECT_EQ(why, c.why);
    }
}

TEST(Lockstep, TheDelayCanGrowAndShrinkWithoutAGapOrARepeat) {
    Table t(2);
    std::vector<int32_t> sent;
    // A sender that just sent turn "round + delay" would break here. Counting rounds from 0, round
    // 1 would send turn 4 and round 2 turn 8, losing 5 to 7, and after the drop to 2 round 6 would
    // send turn 8 again.
    const int32_t delays[] = {3, 3, 6, 6, 2, 2, 2, 2, 2, 10, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
    for (int32_t delay : delays) {
        t.seats[0].inputDelay = delay;
        for (const NetMessage& m : turnsToSend(t.seats[0])) {
            sent.push_back(m.turn);
            std::string why;
            ASSERT_TRUE(receiveTurn(t.seats[1], 0, m.turn, m.commands, why)) << why;
        }
        // Seat 1 keeps its starting delay; its turns are passed on only so that seat 0 can go on
        // running.
        for (const NetMessage& m : turnsToSend(t.seats[1])) {
            std::string why;
            ASSERT_TRUE(receiveTurn(t.seats[0], 1, m.turn, m.commands, why)) << why;
        }
        ASSERT_EQ(seatsAwaited(t.seats[0]), 0u);
        takeTurn(t.seats[0]);
        takeTurn(t.seats[1]);
    }
    // The first turn sent is startInputDelay, since nobody sends the ones before it, and each
    // later one must be exactly one higher.
    for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i], startInputDelay + (int32_t)i);
}

TEST(Lockstep, TheFirstDifferingHashNamesItsTurnOnceEverySeatReported) {
    Lockstep ls;
    startLockstep(ls, 3, 0);
    // The arguments are seat, turn and hash. The result is -1 until a comparison is complete and
    // has failed.
    EXPECT_EQ(reportHash(ls, 0, 4, 11), -1);
    EXPECT_EQ(reportHash(ls, 1, 4, 11), -1);
    EXPECT_EQ(reportHash(ls, 2, 4, 11), -1) << "all agree";
    EXPECT_EQ(reportHash(ls, 0, 5, 11), -1);
    EXPECT_EQ(reportHash(ls, 2, 5, 12), -1) << "seat 1 has not reported: nothing to say yet";
    EXPECT_EQ(reportHash(ls, 1, 5, 11), 5);
    EXPECT_EQ(reportHash(ls, 0, 6, 1), -1);
    EXPECT_EQ(reportHash(ls, 1, 6, 2), -1);
    // Seats 0 and 1 already disagree on turn 6, but seat 2 held the verdict back. Dropping it
    // completes the comparison, so here the drop is what returns the turn.
    EXPECT_EQ(dropSeat(ls, 2), 6) << "the seat left holds the comparison back no more";
    // A turn's hashes are removed once compared, whether they agreed or not, so the store does not
    // grow with the match.
    EXPECT_TRUE(ls.hashes.empty());
}

TEST(Lockstep, TheDelayCoversTheRoundTripWithinItsBounds) {
    const struct {
        uint32_t roundTripMs;
        // The values fit half the round trip in turns of 50 ms, rounded up, plus one, kept within
        // 2 to 10. For 260 ms that is 130 / 50, rounded up to 3, plus 1, giving 4; for 0 ms the
        // sum is 1 and the lower bound lifts it to 2.
        int32_t delay;
    } cases[] = {{0, 2}, {1, 2}, {100, 2}, {101, 3}, {200, 3}, {260, 4}, {850, 10}, {100000, 10}};
    for (auto c : cases) EXPECT_EQ(inputDelayFor(c.roundTripMs, 50), c.delay) << c.roundTripMs;
}

TEST(Lockstep, TheHistoryKeepsTheLastTurnsRun) {
    Table t(1);
    giveCommand(t.seats[0], moveOf(0, 1));
    for (int32_t turn = 0; turn < 20; ++turn) {
        turnsToSend(t.seats[0]);
        takeTurn(t.seats[0]);
    }
    // Turns 0 to 19 ran and 12 to 19 are left, eight in all. Turns without commands are kept too,
    // as only one command was given.
    ASSERT_EQ((int32_t)t.seats[0].history.size(), keptTurnHistory);
    EXPECT_EQ(t.seats[0].history.front().turn, 12);
    EXPECT_EQ(t.seats[0].history.back().turn, 19);
}

} // namespace
