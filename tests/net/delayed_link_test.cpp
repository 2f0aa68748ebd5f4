// A network match over a link that delays every packet by 50 +- 15 ms each way (a round trip of 100 +- 30
// ms), between two network namespaces this test makes: a hub on a tap in each, joined by wirefilter (this
// kernel has no netem). Two probe processes play 150 turns: no desync, the input delay grows to cover the
// round trip, and the turns keep their 100 ms. Skipped, with the reason, where namespaces cannot be made.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Starts argv with stdout and stderr into `log` and stdin from `input` (-1: /dev/null), in a session of
// its own so that killing it reaches nothing of the test's.
pid_t spawn(const std::vector<std::string>& argv, const std::string& log, int input = -1) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    setsid();
    const int in = input >= 0 ? input : open("/dev/null", O_RDONLY);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// The exit status, or -1 after killing it when it outlives `ms`.
int waitBounded(pid_t pid, int ms) {
    int status = 0;
    for (int waited = 0; waited < ms; waited += 20) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

int run(const std::string& command) { return std::system(("(" + command + ") >/dev/null 2>&1").c_str()); }

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct DelayedLink : ::testing::Test {
    std::string a, b, dir;
    std::vector<pid_t> helpers;
    int feed[2] = {-1, -1}; // the hubs' and wirefilter's stdin, held open: each ends when its input does

    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
        if (run("command -v vde_switch && command -v wirefilter && command -v ip") != 0)
            GTEST_SKIP() << "vde-switch, vde-wirefilter or iproute2 is not installed";
        const std::string tag = std::to_string(getpid());
        a = "nhdl" + tag + "a";
        b = "nhdl" + tag + "b";
        if (run("ip netns add " + a) != 0 || run("ip netns add " + b) != 0)
            GTEST_SKIP() << "network namespaces cannot be made here";
        dir = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/delayed-link-" + tag;
        mkdir(dir.c_str(), 0700);
        ASSERT_EQ(pipe(feed), 0);
        helpers.push_back(spawn({"ip", "netns", "exec", a, "vde_switch", "--hub", "--tap", "tapa", "--sock", dir + "/a"},
                                dir + "/hub-a.log", feed[0]));
        helpers.push_back(spawn({"ip", "netns", "exec", b, "vde_switch", "--hub", "--tap", "tapb", "--sock", dir + "/b"},
                                dir + "/hub-b.log", feed[0]));
        // Each hub makes its tap; the addresses go on once both exist (bounded wait).
        bool up = false;
        for (int i = 0; i < 100 && !up; ++i) {
            up = run("ip -n " + a + " link show tapa") == 0 && run("ip -n " + b + " link show tapb") == 0 &&
                 access((dir + "/a/ctl").c_str(), F_OK) == 0 && access((dir + "/b/ctl").c_str(), F_OK) == 0;
            if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(up) << readAll(dir + "/hub-a.log") << readAll(dir + "/hub-b.log");
        for (const auto& [ns, tap, address] : {std::tuple{a, "tapa", "10.77.0.1/24"}, std::tuple{b, "tapb", "10.77.0.2/24"}}) {
            ASSERT_EQ(run("ip -n " + ns + " addr add " + address + " dev " + tap), 0);
            ASSERT_EQ(run("ip -n " + ns + " link set " + tap + " up"), 0);
            ASSERT_EQ(run("ip -n " + ns + " link set lo up"), 0);
        }
        helpers.push_back(spawn({"wirefilter", "-v", dir + "/a:" + dir + "/b", "-d", "50+15"}, dir + "/wire.log", feed[0]));
        close(feed[0]);
    }

    void TearDown() override {
        for (pid_t pid : helpers) {
            kill(pid, SIGTERM);
            waitBounded(pid, 2000);
        }
        if (feed[1] >= 0) close(feed[1]);
        if (!a.empty()) run("ip netns del " + a);
        if (!b.empty()) run("ip netns del " + b);
        if (!dir.empty()) run("rm -rf " + dir);
    }
};

TEST_F(DelayedLink, TheMatchKeepsItsTurnsWithoutADesyncAndTheDelayCoversTheRoundTrip) {
    const pid_t host = spawn({"ip", "netns", "exec", b, NET_PROBE, "host", "47150", "150"}, dir + "/host.log");
    const pid_t peer = spawn({"ip", "netns", "exec", a, NET_PROBE, "join", "10.77.0.2", "47150", "150"}, dir + "/peer.log");
    const int peerStatus = waitBounded(peer, 60000);
    const int hostStatus = waitBounded(host, 10000);
    const std::string hostLine = readAll(dir + "/host.log"), peerLine = readAll(dir + "/peer.log");
    EXPECT_EQ(hostStatus, 0) << hostLine;
    EXPECT_EQ(peerStatus, 0) << peerLine;
    for (const std::string& line : {hostLine, peerLine}) {
        int turns = 0, delay = 0, maxDelay = 0, desync = 0;
        long long waited = 0, elapsed = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "turns %d delay %d maxDelay %d waitedMs %lld elapsedMs %lld desync %d", &turns,
                              &delay, &maxDelay, &waited, &elapsed, &desync), 6)
            << line;
        EXPECT_EQ(turns, 150) << line;
        EXPECT_EQ(desync, -1) << line;
        EXPECT_GE(delay, 3) << "a 100 ms round trip needs more than the loopback's 2 turns: " << line;
        // 150 turns are 15 s of game time; waits for late turns may stretch it by a tenth at most.
        EXPECT_LE(elapsed, 16500) << line;
        RecordProperty("probe", line);
        std::printf("%s", line.c_str());
    }
}

// Two probes on the loopback, each mode for 50 turns: the bytes each seat sends (ENet's headers
// included) stay under 2 KB a second when nobody gives orders and under 8 KB in a battle (an order of
// eight units from each seat every turn), and an order runs at most one turn after its delay.
TEST(NetTraffic, StaysSmallIdleAndInABattleAndOrdersArriveWithinTheDelay) {
    const std::string dir = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp");
    const struct {
        const char* mode;
        long long limit;
    } cases[] = {{"idle", 2048}, {"battle", 8192}};
    for (const auto& c : cases) {
        const std::string port = std::to_string(30000 + getpid() % 20000 + (c.limit > 2048));
        const pid_t host = spawn({NET_PROBE, "host", port, "50", c.mode}, dir + "/traffic-host.log");
        const pid_t peer = spawn({NET_PROBE, "join", "127.0.0.1", port, "50", c.mode}, dir + "/traffic-peer.log");
        EXPECT_EQ(waitBounded(peer, 30000), 0) << c.mode;
        EXPECT_EQ(waitBounded(host, 10000), 0) << c.mode;
        for (const char* who : {"host", "peer"}) {
            const std::string line = readAll(dir + "/traffic-" + who + ".log");
            int turns = 0, delay = 0, maxDelay = 0, desync = 0, latency = 0;
            long long waited = 0, elapsed = 0, sent = 0;
            ASSERT_EQ(std::sscanf(line.c_str(),
                                  "turns %d delay %d maxDelay %d waitedMs %lld elapsedMs %lld desync %d sentPerSecond "
                                  "%lld latencyTurns %d",
                                  &turns, &delay, &maxDelay, &waited, &elapsed, &desync, &sent, &latency),
                      8)
                << line;
            EXPECT_LT(sent, c.limit) << c.mode << " " << who << ": " << line;
            EXPECT_LE(latency, maxDelay + 1) << c.mode << " " << who << ": " << line;
            std::printf("%s %s: %s", c.mode, who, line.c_str());
        }
    }
}

} // namespace
