// net/link.cpp — the ENet host and its peers.
#include "net/link.h"

#include <enet/enet.h>

#include <cstdlib>

#include "net/messages.h"

namespace {

constexpr size_t linkChannels = 1; // one reliable, ordered channel: turns must arrive in order

// ENet is started once for the program and never stopped: a link may be opened again after a match.
bool startEnet(std::string& why) {
    static int started = enet_initialize() == 0 ? 1 : -1;
    if (started < 0) why = "the network library could not start";
    return started > 0;
}

// Bounds what one peer can make this machine hold: a larger packet is refused by ENet itself.
void limitHost(ENetHost* host) {
    host->maximumPacketSize = maxMessageBytes;
    host->maximumWaitingData = 16 * maxMessageBytes;
}

int32_t indexOf(const NetLink& link, const ENetPeer* peer) {
    for (size_t i = 0; i < link.peers.size(); ++i)
        if (link.peers[i] == peer) return (int32_t)i;
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

bool openHostLink(NetLink& link, uint16_t port, int32_t maxPeers, const char* bindAddress, std::string& why) {
    if (!startEnet(why)) return false;
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    if (bindAddress && enet_address_set_host_ip(&address, bindAddress) != 0) {
        why = std::string("not a numeric address: ") + bindAddress;
        return false;
    }
    link = NetLink{};
    link.host = enet_host_create(&address, (size_t)maxPeers, linkChannels, 0, 0);
    if (!link.host) {
        why = "port " + std::to_string(port) + " cannot be opened (is another game on it?)";
        return false;
    }
    limitHost(link.host);
    link.listening = true;
    return true;
}

bool openPeerLink(NetLink& link, const std::string& address, uint16_t port, std::string& why) {
    if (!startEnet(why)) return false;
    ENetAddress to{};
    to.port = port;
    if (enet_address_set_host_ip(&to, address.c_str()) != 0 && enet_address_set_host(&to, address.c_str()) != 0) {
        why = "no such address: " + address;
        return false;
    }
    link = NetLink{};
    link.host = enet_host_create(nullptr, 1, linkChannels, 0, 0);
    if (!link.host) {
        why = "no local port for the network";
        return false;
    }
    limitHost(link.host);
    ENetPeer* peer = enet_host_connect(link.host, &to, linkChannels, 0);
    if (!peer) {
        why = "cannot connect to " + address;
        closeLink(link, 0);
        return false;
    }
    enet_peer_timeout(peer, 0, linkTimeoutMs, linkTimeoutMs);
    link.peers.push_back(peer);
    return true;
}

void serviceLink(NetLink& link, uint32_t waitMs, int32_t maxEvents, std::vector<LinkEvent>& events) {
    if (!link.host) return;
    ENetEvent e;
    for (int32_t n = 0; n < maxEvents && enet_host_service(link.host, &e, n == 0 ? waitMs : 0) > 0; ++n) {
        int32_t index = indexOf(link, e.peer);
        if (e.type == ENET_EVENT_TYPE_CONNECT) {
            if (index < 0) {
                link.peers.push_back(e.peer);
                index = (int32_t)link.peers.size() - 1;
                enet_peer_timeout(e.peer, 0, linkTimeoutMs, linkTimeoutMs);
            }
            events.push_back({LinkEventKind::Connected, index, {}});
        } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
            if (index >= 0)
                events.push_back({LinkEventKind::Received, index,
                                  std::vector<uint8_t>(e.packet->data, e.packet->data + e.packet->dataLength)});
            enet_packet_destroy(e.packet);
        } else if (e.type == ENET_EVENT_TYPE_DISCONNECT && index >= 0) {
            link.peers[(size_t)index] = nullptr;
            events.push_back({LinkEventKind::Disconnected, index, {}});
        }
    }
    enet_host_flush(link.host);
}

bool sendToPeer(NetLink& link, int32_t peer, const std::vector<uint8_t>& bytes) {
    if (peer < 0 || (size_t)peer >= link.peers.size() || !link.peers[(size_t)peer] || bytes.size() > maxMessageBytes)
        return false;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (!packet) return false;
    if (enet_peer_send(link.peers[(size_t)peer], 0, packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

uint32_t peerRoundTripMs(const NetLink& link, int32_t peer) {
    if (peer < 0 || (size_t)peer >= link.peers.size() || !link.peers[(size_t)peer]) return 0;
    // A late packet's round trip rather than the mean: a turn must reach the others on a slow packet too.
    const ENetPeer* p = link.peers[(size_t)peer];
    return p->roundTripTime + p->roundTripTimeVariance;
}

uint16_t linkPort(const NetLink& link) { return link.host && link.listening ? link.host->address.port : 0; }

void dropPeer(NetLink& link, int32_t peer) {
    if (peer < 0 || (size_t)peer >= link.peers.size() || !link.peers[(size_t)peer]) return;
    // Later, not now: what was queued to it (the reason it is dropped) goes out first.
    enet_peer_disconnect_later(link.peers[(size_t)peer], 0);
    link.peers[(size_t)peer] = nullptr;
}

// The wait is bounded twice: by the time given and by a count of events, so a peer that keeps sending
// cannot hold the goodbye open.
void closeLink(NetLink& link, uint32_t waitMs) {
    if (!link.host) return;
    // Later: a disconnection drops what is still queued or unacknowledged, the goodbye among it.
    int32_t connected = 0;
    for (ENetPeer* p : link.peers)
        if (p) {
            enet_peer_disconnect_later(p, 0);
            ++connected;
        }
    ENetEvent e;
    for (int32_t n = 0; connected > 0 && n < 64 && enet_host_service(link.host, &e, waitMs) > 0; ++n) {
        if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
        if (e.type == ENET_EVENT_TYPE_DISCONNECT) --connected;
    }
    enet_host_destroy(link.host);
    link = NetLink{};
}

bool parseAddress(const std::string& text, std::string& address, uint16_t& port, std::string& why) {
    port = defaultNetPort;
    const size_t colon = text.rfind(':');
    address = colon == std::string::npos ? text : text.substr(0, colon);
    if (address.empty()) {
        why = "no address given";
        return false;
    }
    if (colon != std::string::npos) {
        const std::string digits = text.substr(colon + 1);
        char* end = nullptr;
        const long value = digits.empty() ? 0 : std::strtol(digits.c_str(), &end, 10);
        if (digits.empty() || *end != '\0' || value < 1 || value > 65535 || digits[0] == '-' || digits[0] == '+') {
            why = "not a port: " + digits;
            return false;
        }
        port = (uint16_t)value;
    }
    return true;
}
