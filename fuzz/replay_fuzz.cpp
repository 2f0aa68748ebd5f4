// fuzz/replay_fuzz.cpp — libFuzzer target: replay files in memory through decodeReplay.
//
// A fuzzer cannot forge a CRC-32, so inputs whose first byte is odd have their header mended before
// they are decoded: the rest of the input is taken as a replay whose payload size and checksum then
// hold, and the fuzzer reaches the payload's own checks (the start, the counts, the ticks' order).
// Every file the decoder accepts must encode back to the same bytes: what the reader takes, the writer
// writes.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "saves/replay_file.h"

namespace {

void putLittle(std::vector<uint8_t>& bytes, size_t at, uint64_t v, int count) {
    for (int i = 0; i < count; i++) bytes[at + i] = (uint8_t)(v >> (8 * i));
}

void mendHeader(std::vector<uint8_t>& bytes) {
    if (bytes.size() < replayHeaderBytes) return;
    const size_t payload = bytes.size() - replayHeaderBytes;
    putLittle(bytes, 12, payload, 8);
    putLittle(bytes, 20, replayPayloadChecksum(bytes.data() + replayHeaderBytes, payload), 4);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    if (data[0] & 1) mendHeader(bytes);
    Replay replay;
    std::string message;
    if (!decodeReplay(bytes.data(), bytes.size(), replay, message)) {
        if (message.empty() || message.find('\n') != std::string::npos) std::abort(); // one line, always
        return 0;
    }
    std::vector<uint8_t> again;
    encodeReplay(replay, again);
    if (again != bytes) std::abort();
    return 0;
}
