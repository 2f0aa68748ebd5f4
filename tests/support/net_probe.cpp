// tests/support/net_probe.cpp — one seat of a network match in real time, for the tests that put the
// link between two network namespaces:
//   net_probe host PORT TURNS        net_probe join ADDRESS PORT TURNS
// Each seat gives a command every few turns and runs turns of 100 ms as they become due and ready; the
// state it hashes is the commands it ran. It prints one line, "turns T delay D maxDelay M waitedMs W
// elapsedMs E desync X", and exits 0 when the match ran its turns without a desync, 1 otherwise. Every
// wait is bounded, so a lost peer ends the probe instead of holding the test.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "net/session.h"
#include "sim/simulation.h"
#include "sim/unit.h"

namespace {

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

uint64_t fold(uint64_t h, const std::vector<SimCommand>& commands) {
    for (const SimCommand& c : commands) h = h * 1099511628211ull ^ (uint64_t)(c.tick * 31 + c.side * 7 + c.units[0]);
    return h * 1099511628211ull + 1;
}

// The lobby: the host starts once the peer is in and ready; the peer marks itself ready once seated.
bool reachPlaying(NetSession& s, const UnitRoster& roster) {
    bool marked = false;
    for (int64_t until = nowMs() + 15000; nowMs() < until && s.phase != SessionPhase::Ended;) {
        pumpSession(s, 5, &roster);
        if (s.phase == SessionPhase::Playing) return true;
        if (s.phase == SessionPhase::Lobby && !marked) {
            setReady(s, true);
            marked = true;
        }
        if (s.hosting && s.seats[1].present && s.seats[1].ready && startSessionMatch(s)) return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const bool hosting = argc == 4 && std::string(argv[1]) == "host";
    if (!hosting && !(argc == 5 && std::string(argv[1]) == "join")) {
        std::fprintf(stderr, "usage: net_probe host PORT TURNS | net_probe join ADDRESS PORT TURNS\n");
        return 2;
    }
    const uint16_t port = (uint16_t)std::atoi(argv[hosting ? 2 : 3]);
    const int32_t turns = std::atoi(argv[hosting ? 3 : 4]);
    Unit slots[3]{};
    slots[2].side = 1;
    const UnitRoster roster{slots, 2};
    NetSession s;
    std::string why;
    const SessionIdentity me{hosting ? "Host" : "Guest", "probe", 1};
    if (!(hosting ? hostSession(s, me, port, nullptr, why) : joinSession(s, me, argv[2], port, why))) {
        std::fprintf(stderr, "net_probe: %s\n", why.c_str());
        return 1;
    }
    if (!reachPlaying(s, roster)) {
        std::fprintf(stderr, "net_probe: no match: %s\n", s.endReason.c_str());
        return 1;
    }
    const int32_t side = hosting ? 0 : 1;
    const int64_t start = nowMs();
    int64_t waited = 0, last = start;
    int32_t maxDelay = s.lockstep.inputDelay;
    uint64_t hash = 0;
    while (s.phase == SessionPhase::Playing && s.lockstep.nextTurn < turns && nowMs() - start < turns * 100 * 3) {
        if (s.lockstep.nextTurn % 5 == side && s.lockstep.pending.empty())
            giveCommand(s.lockstep, {0, side, CommandKind::Move, {side + 1}, Cell(s.lockstep.nextTurn, 20, side)});
        sendOwedTurns(s);
        pumpSession(s, 1, &roster);
        const int64_t now = nowMs();
        const bool due = now >= start + (int64_t)s.lockstep.nextTurn * 100;
        if (due && !sessionTurnReady(s)) waited += now - last;
        while (sessionTurnReady(s) && nowMs() >= start + (int64_t)s.lockstep.nextTurn * 100 && s.lockstep.nextTurn < turns) {
            const int32_t turn = s.lockstep.nextTurn;
            hash = fold(hash, takeTurn(s.lockstep));
            reportTurnHash(s, turn, hash);
        }
        if (s.lockstep.inputDelay > maxDelay) maxDelay = s.lockstep.inputDelay;
        last = now;
    }
    const int64_t elapsed = nowMs() - start;
    // The last hashes and a desync found with them reach the host before the seats part.
    for (int64_t until = nowMs() + 1500; nowMs() < until && s.phase == SessionPhase::Playing;) {
        sendOwedTurns(s);
        pumpSession(s, 5, &roster);
        if (s.hosting && s.lockstep.hashes.size() <= 1) break;
    }
    std::printf("turns %d delay %d maxDelay %d waitedMs %lld elapsedMs %lld desync %d\n", s.lockstep.nextTurn,
                s.lockstep.inputDelay, maxDelay, (long long)waited, (long long)elapsed, s.desyncTurn);
    const bool ok = s.lockstep.nextTurn >= turns && s.desyncTurn < 0;
    leaveSession(s);
    return ok ? 0 : 1;
}
