// fuzz/mission_fuzz.cpp — libFuzzer target: any text through the mission file's parser. A refusal is
// one line that names its line; an accepted mission holds only indices and boxes its rules can use.
#include <string>

#include "saves/mission_file.h"

// Parses the input as a mission and traps, which the fuzzer reports as a crash, when the outcome
// breaks a rule. A refused text ends the run once its message is checked; an accepted one goes on
// through units, rules with their actions, and message texts. The one-line test serves refusals
// and accepted messages alike: empty text, a newline or a zero byte fails it.
static bool oneLine(const std::string& m) {
    return !m.empty() && m.find('\n') == std::string::npos && m.find('\0') == std::string::npos;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text((const char*)data, size);
    MissionDefinition mission{};
    std::string message;
    if (!parseMission(text, mission, message)) {
        // rfind from position 0 can match only at the start, so this is a prefix test.
        if (!oneLine(message) || (message.rfind("line ", 0) != 0 && message.rfind("the mission ", 0) != 0))
            __builtin_trap();
        return 0;
    }
    const MissionWorld& w = mission.world;
    const int32_t objectives = (int32_t)mission.rules.objectives.size();
    const int32_t messages = (int32_t)mission.rules.messages.size();
    if (mission.title.empty() || mission.units.empty() || (int32_t)mission.units.size() > maxMissionUnits)
        __builtin_trap();
    // The box spans the unit's cell and the one above it.
    for (const MissionUnit& u : mission.units)
        if (!boxInWorld({u.cell, Cell(u.cell.x, u.cell.y + 1, u.cell.z)}, w.sizeX, w.height, w.sizeZ))
            __builtin_trap();
    for (const MissionRule& r : mission.rules.rules) {
        if (r.actions.empty() || r.side < 0 || r.side > 1) __builtin_trap();
        if ((r.when == TriggerKind::UnitsInBox || r.when == TriggerKind::BoxSeen) &&
            !boxInWorld(r.box, w.sizeX, w.height, w.sizeZ))
            __builtin_trap();
        if (r.when == TriggerKind::ObjectiveDone && (r.objective < 0 || r.objective >= objectives))
            __builtin_trap();
        // The upper bound is inclusive, unlike that of objectives: with 3 units, 0 to 3 pass,
        // while 3 objectives allow only 0 to 2.
        if (r.unit < 0 || r.unit > (int32_t)mission.units.size()) __builtin_trap();
        for (const MissionAction& a : r.actions) {
            if (a.kind == ActionKind::ShowMessage && (a.text < 0 || a.text >= messages)) __builtin_trap();
            if ((a.kind == ActionKind::AddObjective || a.kind == ActionKind::CompleteObjective ||
                 a.kind == ActionKind::FailObjective) &&
                (a.objective < 0 || a.objective >= objectives))
                __builtin_trap();
            if (a.kind == ActionKind::RevealBox && !boxInWorld(a.box, w.sizeX, w.height, w.sizeZ))
                __builtin_trap();
        }
    }
    for (const std::string& m : mission.rules.messages)
        if (!oneLine(m)) __builtin_trap();
    return 0;
}
