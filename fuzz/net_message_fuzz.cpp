// fuzz/net_message_fuzz.cpp — libFuzzer target: network messages through decodeMessage and the turn
// check, as a peer on the network could send them.
//
// Every message the decoder accepts must encode back to the same bytes (one form per message, so no
// two peers can read one packet two ways), and a turn's check must decide without reading outside the
// roster, whatever ids it names.
#include <cstdlib>
#include <vector>

#include "net/messages.h"
#include "sim/unit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NetMessage message;
    std::string why;
    if (!decodeMessage(data, size, message, why)) {
        if (why.empty() || why.find('\n') != std::string::npos) std::abort(); // one line, always
        return 0;
    }
    std::vector<uint8_t> again;
    encodeMessage(message, again);
    if (again != std::vector<uint8_t>(data, data + size)) std::abort();
    if (message.kind == MessageKind::Turn) {
        Unit slots[4]{};
        slots[3].side = 1;
        const UnitRoster roster{slots, 3};
        for (int32_t side = 0; side < sideCount; ++side) checkTurnCommands(message, side, 2, roster, why);
    }
    return 0;
}
