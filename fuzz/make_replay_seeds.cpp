// fuzz/make_replay_seeds.cpp — writes the seed corpus of the replay fuzzer:
//   make_replay_seeds <replay folder>
// Whole replays of both starts (with commands of several units, a late one, and checkpoints; one of a
// match quit before its first tick; and one of the first version), each cut short in the header and in
// every part of the payload, and with a byte flipped in each part. Each is written behind a leading
// byte: even for the bytes as they are, odd to ask the target to mend the header (see replay_fuzz.cpp).
#include <cstdio>
#include <string>
#include <vector>

#include "saves/replay_file.h"

namespace {

bool writeSeed(const std::string& folder, const std::string& name, uint8_t lead, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> seed{lead};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(seed.data(), 1, seed.size(), file) == seed.size();
    return std::fclose(file) == 0 && written;
}

std::vector<Replay> wholeReplays() {
    Replay fromSave{ReplayStart::Save, {'N', 'H', 's', 'a', 'v', 'e', 1, 2}, 40, 0x1234, 100, {}, {}};
    fromSave.commands = {{41, {41, 0, CommandKind::Move, {1, 2}, Cell(510, 20, 512)}},
                         {41, {40, 0, CommandKind::Stop, {2}, Cell(0, 0, 0)}},
                         {77, {77, 1, CommandKind::Patrol, {3, 4, 5}, Cell(-1, 45, 2000)}}};
    Replay versionOne = fromSave; // checked every twentieth tick only
    versionOne.checkpoints = {{60, 1}, {80, 2}, {100, 3}};
    versionOne.version = 1;
    fromSave.checkpoints = {{41, 4}, {60, 1}, {77, 5}, {80, 2}, {100, 3}};
    Replay fromStart{ReplayStart::StartWorld, {}, 0, 0xfeed, 25, {}, {}};
    fromStart.commands = {{3, {3, 0, CommandKind::Move, {1}, Cell(512, 19, 520)}}};
    fromStart.checkpoints = {{3, 8}, {20, 9}, {25, 10}};
    Replay quitAtOnce{ReplayStart::StartWorld, {}, 0, 0xfeed, 0, {}, {}};
    return {fromSave, fromStart, quitAtOnce, versionOne};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_replay_seeds <replay folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = true;
    int n = 0;
    for (const Replay& replay : wholeReplays()) {
        std::vector<uint8_t> bytes;
        encodeReplay(replay, bytes);
        const std::string stem = "replay" + std::to_string(n++);
        ok = ok && writeSeed(folder, stem + "-whole", 0, bytes);
        for (size_t cut : {(size_t)10, replayHeaderBytes, replayHeaderBytes + 30, bytes.size() / 2, bytes.size() - 1}) {
            if (cut >= bytes.size()) continue;
            const std::vector<uint8_t> shorter(bytes.begin(), bytes.begin() + (long)cut);
            ok = ok && writeSeed(folder, stem + "-cut" + std::to_string(cut), 1, shorter);
        }
        for (size_t at = 0; at < bytes.size(); at += 7) {
            std::vector<uint8_t> flipped = bytes;
            flipped[at] ^= 0x80;
            ok = ok && writeSeed(folder, stem + "-flip" + std::to_string(at), at >= replayHeaderBytes ? 1 : 0, flipped);
        }
    }
    return ok ? 0 : 1;
}
