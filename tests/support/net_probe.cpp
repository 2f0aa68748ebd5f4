// tests/support/net_probe.cpp — one seat of a network match in real time, for the tests that put the
// link between two network namespaces:
//   net_probe host PORT TURNS [idle|battle]        net_probe join ADDRESS PORT TURNS [idle|battle]
// Each seat gives a command every few turns (none when idle; one of eight units every turn in a battle)
// and runs turns of 100 ms as they become due and ready; the state it hashes is the commands it ran.
// It prints one line, "turns T delay D maxDelay M waitedMs W elapsedMs E desync X sentPerSecond B
// latencyTurns L" (B: bytes ENet sent a second, its headers included; L: the most turns from giving a
// command to running it), and exits 0 when the match ran its turns without a desync, 1 otherwise.
// Every wait is bounded, so a lost peer ends the probe instead of holding the test.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <enet/enet.h>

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
    const bool hosting = (argc == 4 || argc == 5) && std::string(argv[1]) == "host";
    if (!hosting && !((argc == 5 || argc == 6) && std::string(argv[1]) == "join")) {
        std::fprintf(stderr, "usage: net_probe host PORT TURNS [idle|battle] | net_probe join ADDRESS PORT TURNS "
                             "[idle|battle]\n");
        return 2;
    }
    const std::string mode = argc == (hosting ? 5 : 6) ? argv[argc - 1] : "some";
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
    int32_t latency = 0;
    std::vector<int32_t> givenAt; // the turn each command still on its way was given on, oldest first
    const uint32_t sentBefore = s.link.host->totalSentData;
    while (s.phase == SessionPhase::Playing && s.lockstep.nextTurn < turns && nowMs() - start < turns * 100 * 3) {
        const bool give = mode == "battle" || (mode == "some" && s.lockstep.nextTurn % 5 == side);
        if (give && s.lockstep.pending.empty() && (givenAt.empty() || givenAt.back() != s.lockstep.nextTurn)) {
            SimCommand c{0, side, CommandKind::Move, {side + 1}, Cell(s.lockstep.nextTurn, 20, side)};
            if (mode == "battle") c.units.assign(8, side + 1);
            giveCommand(s.lockstep, c);
            givenAt.push_back(s.lockstep.nextTurn);
        }
        sendOwedTurns(s);
        pumpSession(s, 1, &roster);
        const int64_t now = nowMs();
        const bool due = now >= start + (int64_t)s.lockstep.nextTurn * 100;
        if (due && !sessionTurnReady(s)) waited += now - last;
        while (sessionTurnReady(s) && nowMs() >= start + (int64_t)s.lockstep.nextTurn * 100 && s.lockstep.nextTurn < turns) {
            const int32_t turn = s.lockstep.nextTurn;
            const std::vector<SimCommand> ran = takeTurn(s.lockstep);
            for (const SimCommand& c : ran)
                if (c.side == side && !givenAt.empty()) {
                    if (turn - givenAt.front() > latency) latency = turn - givenAt.front();
                    givenAt.erase(givenAt.begin());
                }
            hash = fold(hash, ran);
            reportTurnHash(s, turn, hash);
        }
        if (s.lockstep.inputDelay > maxDelay) maxDelay = s.lockstep.inputDelay;
        last = now;
    }
    const int64_t elapsed = nowMs() - start;
    const uint32_t sent = s.link.host->totalSentData - sentBefore;
    // The last hashes and a desync found with them reach the host before the seats part.
    for (int64_t until = nowMs() + 1500; nowMs() < until && s.phase == SessionPhase::Playing;) {
        sendOwedTurns(s);
        pumpSession(s, 5, &roster);
        if (s.hosting && s.lockstep.hashes.size() <= 1) break;
    }
    std::printf("turns %d delay %d maxDelay %d waitedMs %lld elapsedMs %lld desync %d sentPerSecond %lld latencyTurns %d\n",
                s.lockstep.nextTurn, s.lockstep.inputDelay, maxDelay, (long long)waited, (long long)elapsed,
                s.desyncTurn, elapsed > 0 ? (long long)sent * 1000 / elapsed : 0, latency);
    const bool ok = s.lockstep.nextTurn >= turns && s.desyncTurn < 0;
    leaveSession(s);
    return ok ? 0 : 1;
}
