// net/link.h — the network link of a match: a host that listens and its peers, carrying whole messages
// reliably and in order, over ENet.
//
// The link knows bytes, not messages: it never reads what it carries. A packet larger than
// maxMessageBytes is dropped by ENet before the game sees it, and the number of peers is bounded, so a
// flood costs the game no more than that.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

constexpr uint32_t linkTimeoutMs = 10000; // a peer that answers nothing for this long is gone

enum class LinkEventKind { Connected, Received, Disconnected };

struct LinkEvent {
    LinkEventKind kind;
    int32_t peer;               // index into NetLink::peers
    std::vector<uint8_t> bytes; // Received: the packet
};

struct NetLink {
    ENetHost* host = nullptr;     // owned; null when closed
    std::vector<ENetPeer*> peers; // by index; null once that peer has gone (indices are never reused)
    bool listening = false;       // truth value: a host that takes peers, not a peer of one
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Listens on `port` of every local address (`bindAddress` "127.0.0.1" for the loopback only) for up to
// `maxPeers` peers. False with `why` when the port cannot be had.
bool openHostLink(NetLink& link, uint16_t port, int32_t maxPeers, const char* bindAddress, std::string& why);

// Starts connecting to `address` (a name or a numeric address) at `port`; the Connected event says it
// is done. The only address contacted is this one (and the name service, for a name).
bool openPeerLink(NetLink& link, const std::string& address, uint16_t port, std::string& why);

// Sends and receives for up to `waitMs` (0: only what is already there), appending at most `maxEvents`
// events so that a flood cannot hold the frame.
void serviceLink(NetLink& link, uint32_t waitMs, int32_t maxEvents, std::vector<LinkEvent>& events);

// Queues `bytes` to a peer, reliable and in order; false when that peer is gone or the bytes are too many.
bool sendToPeer(NetLink& link, int32_t peer, const std::vector<uint8_t>& bytes);

// The peer's round trip as ENet measures it, in ms, with its variance added; 0 for a gone peer.
uint32_t peerRoundTripMs(const NetLink& link, int32_t peer);

// The port the host listens on (the one chosen for port 0); 0 for a peer's link or a closed one.
uint16_t linkPort(const NetLink& link);

// Parts from one peer once what is queued to it has gone out; no event of it follows.
void dropPeer(NetLink& link, int32_t peer);

// Tells every peer goodbye, waits up to `waitMs` for them to hear it, and frees the host.
void closeLink(NetLink& link, uint32_t waitMs);

// "ADDRESS" or "ADDRESS:PORT" into its parts; false with `why` for an empty address or a bad port.
bool parseAddress(const std::string& text, std::string& address, uint16_t& port, std::string& why);
