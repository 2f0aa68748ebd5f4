// The link over the loopback: a peer connects, whole messages go both ways in order, a packet over the
// limit never arrives, and a peer that leaves is reported. Every wait is bounded.
#include "net/link.h"

#include <gtest/gtest.h>

#include "net/messages.h"

namespace {

// Services both ends until `done` holds or about two seconds pass, collecting each end's events.
template <class Done>
bool serviceUntil(NetLink& host, NetLink& peer, std::vector<LinkEvent>& atHost, std::vector<LinkEvent>& atPeer,
                  Done done) {
    // Two waits of 5 ms a round make 200 rounds last 2000 ms at the longest. One thread drives
    // both ends, so a round has to service both, or the end left out could not answer.
    for (int32_t round = 0; round < 200 && !done(); ++round) {
        serviceLink(host, 5, 64, atHost);
        serviceLink(peer, 5, 64, atPeer);
    }
    // Asked once more because the last round may be the one that made it hold.
    return done();
}

int count(const std::vector<LinkEvent>& events, LinkEventKind kind) {
    int n = 0;
    for (const LinkEvent& e : events) n += e.kind == kind;
    return n;
}

TEST(NetLink, MessagesGoBothWaysWholeAndInOrder) {
    NetLink host, peer;
    std::string why;
    // Port 0 lets the system pick a free port, and linkPort then gives the peer the number to
    // connect to.
    ASSERT_TRUE(openHostLink(host, 0, 3, "127.0.0.1", why)) << why;
    ASSERT_NE(linkPort(host), 0);
    ASSERT_TRUE(openPeerLink(peer, "127.0.0.1", linkPort(host), why)) << why;
    std::vector<LinkEvent> atHost, atPeer;
    ASSERT_TRUE(serviceUntil(host, peer, atHost, atPeer, [&] {
        return count(atHost, LinkEventKind::Connected) == 1 && count(atPeer, LinkEventKind::Connected) == 1;
    }));
    // Message i is 1 + 100 * i bytes of value i, from 1 byte up to 4901, so a lost, split or
    // swapped message shows in its length and its fill.
    for (uint8_t i = 0; i < 50; ++i) ASSERT_TRUE(sendToPeer(peer, 0, std::vector<uint8_t>(1 + i * 100u, i)));
    // Neither refused send may reach the host, since the wait below asks for exactly 50 received
    // messages.
    EXPECT_FALSE(sendToPeer(peer, 0, std::vector<uint8_t>(maxMessageBytes + 1, 1))) << "over the limit";
    EXPECT_FALSE(sendToPeer(peer, 5, {1})) << "no such peer";
    ASSERT_TRUE(sendToPeer(host, 0, {42}));
    ASSERT_TRUE(serviceUntil(host, peer, atHost, atPeer, [&] {
        return count(atHost, LinkEventKind::Received) == 50 && count(atPeer, LinkEventKind::Received) == 1;
    }));
    // Only received messages advance this count, so the Connected event is passed over. The third
    // message, for instance, must be 201 bytes of value 2.
    uint8_t next = 0;
    for (const LinkEvent& e : atHost)
        if (e.kind == LinkEventKind::Received) {
            EXPECT_EQ(e.bytes, std::vector<uint8_t>(1 + next * 100u, next));
            ++next;
        }
    // The wait that follows still services the closed peer, so serviceLink has to accept a link
    // that is already closed.
    closeLink(peer, 100);
    EXPECT_TRUE(serviceUntil(host, peer, atHost, atPeer, [&] { return count(atHost, LinkEventKind::Disconnected) == 1; }));
    EXPECT_EQ(peerRoundTripMs(host, 0), 0u) << "a gone peer";
    EXPECT_FALSE(sendToPeer(host, 0, {1})) << "a gone peer";
    closeLink(host, 0);
}

TEST(NetLink, AddressesAndPortsAreReadOrRefused) {
    // 65536 is one past the largest uint16_t and would become 0 if it were narrowed before the
    // range check.
    const struct {
        const char* text;
        bool read;
        const char* address;
        uint16_t port;
        const char* why;
    } cases[] = {
        {"192.168.1.5", true, "192.168.1.5", defaultNetPort, ""},
        {"example.org:4000", true, "example.org", 4000, ""},
        {"", false, "", 0, "no address given"},
        {":4000", false, "", 0, "no address given"},
        {"host:", false, "", 0, "not a port: "},
        {"host:0", false, "", 0, "not a port: 0"},
        {"host:65536", false, "", 0, "not a port: 65536"},
        {"host:12ab", false, "", 0, "not a port: 12ab"},
        {"host:-1", false, "", 0, "not a port: -1"},
    };
    for (auto c : cases) {
        std::string address, why;
        uint16_t port = 0;
        EXPECT_EQ(parseAddress(c.text, address, port, why), c.read) << c.text;
        EXPECT_EQ(why, c.why) << c.text;
        // The outputs are compared only for text that was read; after a refusal only the reason is
        // checked.
        if (c.read) {
            EXPECT_EQ(address, c.address);
            EXPECT_EQ(port, c.port);
        }
    }
}

TEST(NetLink, ABusyPortIsRefusedWithItsNumber) {
    NetLink first, second;
    std::string why;
    ASSERT_TRUE(openHostLink(first, 0, 1, "127.0.0.1", why)) << why;
    const uint16_t port = linkPort(first);
    // The first link must still be open here, as it is what keeps the port busy.
    EXPECT_FALSE(openHostLink(second, port, 1, "127.0.0.1", why));
    EXPECT_EQ(why, "port " + std::to_string(port) + " cannot be opened (is another game on it?)");
    closeLink(first, 0);
}

} // namespace
