// app/command_line.cpp — --help, --version, --verify-replay and the usage error.
#include "app/command_line.h"

#include <cstring>

#include "app/net_play.h"
#include "app/replay_verify.h"
#include "version.h"

#define NAMEHERE_USAGE "namehere [--help | --version | --verify-replay FILE | --host [PORT] | --join ADDRESS[:PORT]]"

static bool argumentIs(const char* argument, const char* option) {
    return argument && std::strcmp(argument, option) == 0;
}

// --host [PORT] or --join ADDRESS[:PORT] into the request: 1 when read, 0 when they are not these
// options, 2 (after the one-line error) when they are but their value is bad.
static int readNetRequest(int argc, const char* const* argv, std::FILE* err, NetRequest& request) {
    const bool host = argumentIs(argv[1], "--host"), join = argumentIs(argv[1], "--join");
    if (!host && !join) return 0;
    const char* value = argc > 2 ? argv[2] : nullptr;
    if (argc > 3 || (join && !value)) {
        std::fprintf(err, "namehere: %s; usage: " NAMEHERE_USAGE "\n",
                     join && !value ? "--join needs an address" : "one value at most after --host or --join");
        return 2;
    }
    // A port alone is read as an address with it, so both options check ports alike.
    const std::string text = host ? std::string("host:") + (value ? value : std::to_string(defaultNetPort)) : value;
    std::string address, why = value && !value[0] ? "an empty value" : "";
    uint16_t port = defaultNetPort;
    if (!why.empty() || !parseAddress(text, address, port, why)) {
        std::fprintf(err, "namehere: %s; usage: " NAMEHERE_USAGE "\n", why.c_str());
        return 2;
    }
    request.role = host ? NetRole::Host : NetRole::Join;
    request.address = host ? "" : address;
    request.port = port;
    return 1;
}

int handleCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err, NetRequest* request) {
    if (argc <= 1 || !argv) return -1;
    const char* argument = argv[1];
    if (request && argument) {
        const int net = readNetRequest(argc, argv, err, *request);
        if (net) return net == 1 ? -1 : 2;
    }
    if (argc == 2 && argumentIs(argument, "--help")) {
        std::fprintf(out, "Usage: " NAMEHERE_USAGE "\n"
                          "A real-time 3-D strategy game on a generated world of blocks.\n"
                          "With no option the game starts in a window; it needs an X display.\n"
                          "  --help                show this text and exit\n"
                          "  --version             show the version and exit\n"
                          "  --verify-replay FILE  play a recorded match again without a window; exit 0\n"
                          "                        when it plays the same, 1 when it differs (the first\n"
                          "                        tick that differs is named), 2 when FILE is unreadable\n"
                          "  --host [PORT]         open a network lobby on PORT (47150 by default)\n"
                          "  --join ADDRESS[:PORT] join the lobby at ADDRESS\n"
                          "Every match's replay is kept in $XDG_DATA_HOME/namehere/replays (by default\n"
                          "~/.local/share/namehere/replays), the newest 20.\n");
        return 0;
    }
    if (argc == 2 && argumentIs(argument, "--version")) {
        std::fprintf(out, "namehere " NAMEHERE_VERSION "\n");
        return 0;
    }
    const bool verify = argumentIs(argument, "--verify-replay");
    if (argc == 3 && verify && argv[2] && argv[2][0]) return verifyReplayFile(argv[2], out, err);
    if (argc == 2 && verify) {
        std::fprintf(err, "namehere: --verify-replay needs a file; usage: " NAMEHERE_USAGE "\n");
        return 2;
    }
    // The first argument that cannot stand there: an option followed by anything is refused at the extra
    // (the replay option at the one after its file).
    const bool optionFirst = argumentIs(argument, "--help") || argumentIs(argument, "--version");
    const char* refused = optionFirst ? argv[2] : verify ? argv[argc > 3 ? 3 : 2] : argument;
    std::fprintf(err, "namehere: unexpected argument '%s'; usage: " NAMEHERE_USAGE "\n", refused ? refused : "");
    return 2;
}
