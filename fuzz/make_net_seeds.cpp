// fuzz/make_net_seeds.cpp — writes one network message of every kind into a folder, the seeds of
// net_message_fuzz: make_net_seeds FOLDER
#include <cstdio>
#include <string>
#include <vector>

#include "net/messages.h"

// Builds thirteen messages in memory that differ only in their kind, then encodes each into a file
// of its own. Exit status 2 means wrong arguments and 1 the first file that failed, which leaves
// the later ones unwritten.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_net_seeds FOLDER\n");
        return 2;
    }
    std::vector<NetMessage> messages;
    for (int kind = 1; kind <= 13; ++kind) {
        NetMessage m;
        m.kind = (MessageKind)kind;
        m.protocol = netProtocolVersion;
        m.worldChecksum = 0x1234;
        m.version = "0.3.0";
        m.text = "Seed";
        m.seat = 1;
        m.turn = 10;
        m.inputDelay = 3;
        m.flag = 1;
        m.hash = 99;
        m.commands = {{21, 0, CommandKind::Move, {1, 2}, Cell(5, 20, 5)}, {22, 1, CommandKind::Stop, {3}, Cell{}}};
        m.seats = {{0, 0, 1, "Host"}, {1, 1, 0, "Guest"}};
        messages.push_back(m);
    }
    for (size_t i = 0; i < messages.size(); ++i) {
        std::vector<uint8_t> bytes;
        encodeMessage(messages[i], bytes);
        // Kinds start at 1 and the index at 0, so the number in the name is the kind: messages[0]
        // goes to message-1.
        const std::string path = std::string(argv[1]) + "/message-" + std::to_string(i + 1);
        FILE* f = std::fopen(path.c_str(), "wb");
        // Closing counts as part of the write, since buffered bytes may fail only then.
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "make_net_seeds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
