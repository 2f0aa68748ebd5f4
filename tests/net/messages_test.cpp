// The network's messages: every kind comes back field for field, and every malformed or lying message
// is refused with its reason before the game believes any of it.
#include "net/messages.h"

#include <gtest/gtest.h>

#include "sim/unit.h"

namespace {

// Starting from a fresh message matters: same() compares every field, so a value left from another
// kind that this kind does not send would come back as its default and fail the test.
NetMessage ofKind(MessageKind kind) {
    NetMessage m;
    m.kind = kind;
    return m;
}

// One message of each kind, with every field its wire form holds set to something other than its default.
std::vector<NetMessage> everyKind() {
    // The order is relied on: the malformed message test takes entry 0 as the Hello and entry 9 as
    // the Turn, so a new kind belongs after those or the indexes must change.
    std::vector<NetMessage> out;
    NetMessage m;
    m.kind = MessageKind::Hello;
    m.protocol = netProtocolVersion;
    // All eight bytes differ, so a byte lost or swapped on the way changes the value, and the top
    // bit is set, which a signed conversion would disturb.
    m.worldChecksum = 0xfedcba9876543210ull;
    m.version = "0.3.0";
    m.text = "Ada";
    out.push_back(m);
    m = ofKind(MessageKind::Welcome);
    m.seat = 3;
    m.inputDelay = 4;
    out.push_back(m);
    for (MessageKind k : {MessageKind::Refused, MessageKind::Leave}) {
        m = ofKind(k);
        m.seat = 2;
        m.text = "the world differs";
        out.push_back(m);
    }
    m = ofKind(MessageKind::Lobby);
    m.seats = {{0, 0, 1, "Host"}, {1, 1, 0, "Guest"}};
    out.push_back(m);
    m = ofKind(MessageKind::Ready);
    m.flag = 1;
    out.push_back(m);
    // These three kinds carry the same two fields, a turn and a delay, and both must come back for
    // each.
    for (MessageKind k : {MessageKind::Start, MessageKind::Delay, MessageKind::Desync}) {
        m = ofKind(k);
        m.turn = 1234;
        m.inputDelay = 7;
        out.push_back(m);
    }
    m = ofKind(MessageKind::Turn);
    m.seat = 1;
    m.turn = 99;
    // Tick 199 is the first tick of turn 99 at two ticks a turn (99 * 2 + 1). The target has a
    // negative coordinate, so the sign has to survive the trip.
    m.commands = {{199, 1, CommandKind::Move, {4, 5, 6}, Cell(-1, 20, 1023)}, {199, 1, CommandKind::Stop, {4}, Cell{}}};
    out.push_back(m);
    m = ofKind(MessageKind::TurnHash);
    m.seat = 1;
    m.turn = 98;
    m.hash = ~0ull;
    out.push_back(m);
    m = ofKind(MessageKind::Pause);
    m.seat = 1;
    m.flag = 1;
    out.push_back(m);
    m = ofKind(MessageKind::Chat);
    m.seat = 2;
    m.text = "gg, well played!";
    out.push_back(m);
    return out;
}

// Compares every field whatever the kind, so a decoder that fills in a field the message did not
// set is caught as well. The list sizes are compared first because the loops below index both
// lists by the length of a's.
bool same(const NetMessage& a, const NetMessage& b) {
    if (a.kind != b.kind || a.protocol != b.protocol || a.worldChecksum != b.worldChecksum ||
        a.version != b.version || a.text != b.text || a.seat != b.seat || a.turn != b.turn ||
        a.inputDelay != b.inputDelay || a.flag != b.flag || a.hash != b.hash ||
        a.commands.size() != b.commands.size() || a.seats.size() != b.seats.size())
        return false;
    for (size_t i = 0; i < a.commands.size(); ++i) {
        const SimCommand &x = a.commands[i], &y = b.commands[i];
        if (x.tick != y.tick || x.side != y.side || x.kind != y.kind || x.units != y.units || !(x.target == y.target))
            return false;
    }
    for (size_t i = 0; i < a.seats.size(); ++i)
        if (a.seats[i].seat != b.seats[i].seat || a.seats[i].side != b.seats[i].side ||
            a.seats[i].ready != b.seats[i].ready || a.seats[i].name != b.seats[i].name)
            return false;
    return true;
}

std::vector<uint8_t> encoded(const NetMessage& m) {
    std::vector<uint8_t> bytes;
    encodeMessage(m, bytes);
    return bytes;
}

TEST(NetMessages, EveryKindComesBackFieldForField) {
    for (const NetMessage& m : everyKind()) {
        // A prefix of a message is never a message itself. The cuts run from 0 bytes to one short
        // of the whole, and each must be refused.
        const std::vector<uint8_t> bytes = encoded(m);
        NetMessage back;
        std::string why;
        ASSERT_TRUE(decodeMessage(bytes.data(), bytes.size(), back, why)) << (int)m.kind << ": " << why;
        EXPECT_TRUE(same(m, back)) << (int)m.kind;
        // Every cut of the message is refused: no field can be read from bytes that are not there.
        for (size_t cut = 0; cut < bytes.size(); ++cut)
            EXPECT_FALSE(decodeMessage(bytes.data(), cut, back, why)) << (int)m.kind << " cut at " << cut;
    }
}

TEST(NetMessages, TheLargestMessageFitsItsLimit) {
    NetMessage m = ofKind(MessageKind::Turn);
    // Both the number of commands and the units in each are at their limits. Those limits and
    // maxMessageBytes have to be changed together: if this turn outgrew the message limit, a legal
    // turn could no longer be sent or decoded.
    m.commands.assign(maxTurnCommands, SimCommand{1, 0, CommandKind::Move, std::vector<int32_t>(maxCommandUnits, 7), Cell{}});
    const std::vector<uint8_t> bytes = encoded(m);
    EXPECT_LE(bytes.size(), maxMessageBytes);
    NetMessage back;
    std::string why;
    EXPECT_TRUE(decodeMessage(bytes.data(), bytes.size(), back, why)) << why;
}

TEST(NetMessages, MalformedMessagesAreRefusedWithTheirReason) {
    NetMessage turn = everyKind()[9];
    // Stops the test if the order of everyKind has changed, since the byte positions below hold
    // only for a Turn.
    ASSERT_EQ(turn.kind, MessageKind::Turn);
    const std::vector<uint8_t> good = encoded(turn);
    NetMessage hello = everyKind()[0];
    const std::vector<uint8_t> helloBytes = encoded(hello);
    struct Case {
        std::vector<uint8_t> bytes;
        const char* why;
    };
    // Takes the bytes by value, so each case is the good message with a single byte changed and
    // the original stays whole for the next one.
    auto with = [](std::vector<uint8_t> b, size_t at, uint8_t v) { b[at] = v; return b; };
    std::vector<uint8_t> extra = good;
    extra.push_back(0);
    // The sum is 25. The count takes two bytes, low byte first, so 0x7f in byte 26 turns a count
    // of 3 into 0x7f03, or 32515 units.
    const size_t firstUnitCount = 1 + 1 + 4 + 1 + 4 + 1 + 1 + 12; // kind, seat, turn, count, tick, side, kind, target
    // In the Turn, the turn number fills bytes 2 to 5, low byte first, so 0x80 in byte 5 sets its
    // sign. In the Hello, the version's length is byte 13, after 1 byte of kind, 4 of protocol and
    // 8 of checksum, and its first character is byte 14.
    const Case cases[] = {
        {{}, "an empty message"},
        {{0x7f}, "an unknown message kind 127"},
        {extra, "1 bytes left over after the message"},
        {with(good, 1, maxSeats), "a seat outside 0..3"},
        {with(good, 5, 0x80), "a turn number out of range"},          // negative turn
        {with(good, 6, (uint8_t)(maxTurnCommands + 1)), "a turn of more than 16 commands"},
        {with(good, 11, sideCount), "a command of a side outside 0..1"},
        {with(good, firstUnitCount + 1, 0x7f), "a command naming more units than its limit or than the message holds"},
        {with(helloBytes, 13, maxVersionBytes + 1), "a text longer than its limit or than the message"},
        {with(helloBytes, 14, '\n'), "a text holding a byte that is not printable ASCII"},
        {std::vector<uint8_t>(maxMessageBytes + 1, 9), "a message larger than 16384 bytes"},
    };
    for (const Case& c : cases) {
        NetMessage back;
        // A refused message must leave the output as it was, so a caller never sees one that is
        // half filled. The mark set here shows any write.
        back.text = "untouched";
        std::string why;
        EXPECT_FALSE(decodeMessage(c.bytes.data(), c.bytes.size(), back, why)) << c.why;
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(back.text, "untouched") << c.why;
    }
}

// A roster of three units: 1 and 2 of side 0, 3 of side 1.
struct SmallRoster {
    // Units are numbered from 1, so three units need four slots and slot 0 stands for no unit.
    Unit slots[4]{};
    UnitRoster roster{slots, 3};
    // The roster is built before this runs and must still see the change, so it refers to the
    // slots and does not hold its own. A copy of this struct would have a roster that looks at the
    // first one's slots.
    SmallRoster() { slots[3].side = 1; }
};

TEST(NetMessages, ATurnIsBelievedOnlyForTheSendersOwnUnitsAndTicks) {
    SmallRoster r;
    struct Case {
        SimCommand command;
        int32_t side;
        bool believed;
        const char* why;
    } cases[] = {
        {{21, 0, CommandKind::Move, {1, 2}, Cell{}}, 0, true, ""},
        {{22, 1, CommandKind::Stop, {3}, Cell{}}, 1, true, ""},
        {{21, 1, CommandKind::Move, {3}, Cell{}}, 0, false, "a command for side 1, not its own"},
        {{21, 0, CommandKind::Move, {3}, Cell{}}, 0, false, "a command naming unit 3, which is not its own"},
        {{21, 0, CommandKind::Move, {4}, Cell{}}, 0, false, "a command naming unit 4, which is not its own"},
        {{21, 0, CommandKind::Move, {0}, Cell{}}, 0, false, "a command naming unit 0, which is not its own"},
        {{23, 0, CommandKind::Move, {1}, Cell{}}, 0, false, "a command stamped for tick 23, outside its turn"},
        {{20, 0, CommandKind::Move, {1}, Cell{}}, 0, false, "a command stamped for tick 20, outside its turn"},
    };
    for (const Case& c : cases) {
        NetMessage turn = ofKind(MessageKind::Turn);
        // With two ticks a turn, turn 10 starts at 10 * 2 + 1 = 21. Tick 20 is the last of turn 9
        // and tick 23 the first of turn 11, so both are refused.
        turn.turn = 10; // ticks 21 and 22
        turn.commands = {c.command};
        std::string why;
        EXPECT_EQ(checkTurnCommands(turn, c.side, 2, r.roster, why), c.believed) << c.why;
        EXPECT_EQ(why, c.why);
    }
}

} // namespace
