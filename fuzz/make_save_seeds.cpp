// fuzz/make_save_seeds.cpp — writes the seed corpora of the save and settings fuzzers:
//   make_save_seeds <save folder> <settings folder>
// The saves are of a 6 x 5 x 4 world, small enough for the fuzzer to change every part of: one with a
// walking and an idle unit, one without units. Each is written twice, the copy behind a leading odd
// byte that asks the target to mend its checksums (see save_memory_fuzz.cpp), and the plain copy
// behind an even one.
#include <cstdio>
#include <string>
#include <vector>

#include "saves/save_file.h"
#include "saves/settings_file.h"

namespace {

SavedGame tinyGame(bool withUnits) {
    SavedGame g;
    SavedState& s = g.state;
    s.world = {6, 5, 4, 14, 17, 25, 0x12345678u};
    s.savedAtSeconds = 1766590000;
    s.gameTimeMs = 65000;
    s.camera = {{1, 9, -4}, {3, 1, 3}, {0, -0.6f, 0.8f}, {1, 0, 0}, {0, 0.8f, 0.6f}};
    s.viewMin = Vector3(1, 1, 1);
    s.viewOrigin = Vector3(1.5f, 1, 1.25f);
    s.graphics = {1, -1, 0, 0, -1};
    if (withUnits) {
        Unit walker{}, idle{};
        walker.position = Cell(2, 2, 3);
        walker.previousPosition = Cell(2, 2, 2);
        walker.boxSize = idle.boxSize = Cell(1, 2, 1);
        walker.pathLast = 2;
        walker.waypointIndex = 1;
        walker.waypoints[0] = Cell(2, 2, 2);
        walker.waypoints[1] = Cell(2, 2, 3);
        walker.waypoints[2] = Cell(3, 2, 3);
        walker.stepStartMs = 64800;
        walker.stepEndMs = 65400;
        walker.health = 90;
        walker.maxHealth = idle.maxHealth = 100;
        idle.position = Cell(5, 3, 4);
        idle.health = 80;
        s.units = {walker, idle};
        s.selected = {-1, 0};
    }
    size_t bytes = (size_t)saveGridBytes(s.world);
    for (size_t i = 0; i < bytes; i++) {
        g.knownCells.push_back((uint8_t)(i % 7 == 0 ? 8 : i % 3 == 0 ? 2 : 7));
        g.visitCells.push_back((uint8_t)(i % 11 == 0 ? 1 : 0));
    }
    return g;
}

bool writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(name.c_str(), "wb");
    if (!file) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_save_seeds <save folder> <settings folder>\n");
        return 2;
    }
    std::string saveFolder = argv[1], settingsFolder = argv[2];
    bool ok = true;
    for (bool withUnits : {true, false}) {
        SavedGame g = tinyGame(withUnits);
        std::vector<uint8_t> bytes;
        std::string message;
        ok = encodeSave(g.state, g.knownCells.data(), g.visitCells.data(), bytes, message) && ok;
        for (uint8_t mode : {0, 1}) {
            std::vector<uint8_t> seed(1, mode);
            seed.insert(seed.end(), bytes.begin(), bytes.end());
            ok = writeFile(saveFolder + "/" + (withUnits ? "units" : "no_units") + (mode ? "_mend" : "") +
                               ".save",
                           seed) &&
                 ok;
        }
    }
    StoredSettings changed = defaultSettings();
    changed.graphics.hideFog = -1;
    changed.windowWidth = 1280;
    bindKey(changed.keys, QuickSave, KeyBinding{291, 1});
    changed.keptLines = {"# a comment", "future_setting = 3", "[section]"};
    const std::pair<const char*, std::string> texts[] = {
        {"defaults.ini", serialiseSettings(defaultSettings())},
        {"changed.ini", serialiseSettings(changed)},
        {"bad_values.ini", "window_width = 5\nhide_fog = perhaps\nkey.move = ctrl+\nno equals here\n"},
        {"shared_key.ini", "key.move = f6\r\nkey.stop = f6\r\n"},
    };
    for (const auto& text : texts)
        ok = writeFile(settingsFolder + "/" + text.first,
                       std::vector<uint8_t>(text.second.begin(), text.second.end())) &&
             ok;
    if (!ok) std::fprintf(stderr, "make_save_seeds: could not write every seed\n");
    return ok ? 0 : 1;
}
