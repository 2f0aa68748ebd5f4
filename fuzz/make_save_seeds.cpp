// fuzz/make_save_seeds.cpp — writes the seed corpora of the save and settings fuzzers:
//   make_save_seeds <save folder> <settings folder>
// The saves are of the fuzz world (save_fuzz_world.h), small enough for the fuzzer to change every part
// of, and are the kinds of input a hunt for save faults takes: whole saves the check accepts (with a
// patrolling and an idle unit of the other side, two queued commands and the view box at its lowest, and
// without units; and the first as version 1 wrote it, whole and with flips); each cut short at the
// places that matter; bit flips in every part, left as they are and with the checksums mended; forged
// headers; and states the format holds but the game cannot reach (a zero or far-out camera, a view box
// below its lowest, a unit in rock, two units on one cell, a path that jumps, a viewer count missing,
// a world smaller than the view box, a unit of no side, a patrol into rock, a tick ahead of the game
// time, queued commands the simulation refuses). Each is written behind a leading byte: even for the bytes as
// they are, odd to ask the target to mend the checksums (see save_memory_fuzz.cpp).
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fuzz/save_fuzz_world.h"
#include "saves/save_file.h"
#include "saves/settings_file.h"

namespace {

bool writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(name.c_str(), "wb");
    if (!file) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

void putU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) bytes[at + i] = (uint8_t)(v >> (8 * i));
}

// The header's own checksum written again, so that a forged header passes it.
void resealHeader(std::vector<uint8_t>& bytes) {
    putU32(bytes, saveHeaderBytes - 4, (uint32_t)crc32_z(0, bytes.data(), saveHeaderBytes - 4));
}

// Writes the save as seed `name`, behind the leading byte of each mode asked for.
bool writeSeed(const std::string& folder, const std::string& name, const std::vector<uint8_t>& save,
               std::initializer_list<uint8_t> modes) {
    bool ok = true;
    for (uint8_t mode : modes) {
        std::vector<uint8_t> seed(1, mode);
        seed.insert(seed.end(), save.begin(), save.end());
        ok = writeFile(folder + "/" + name + (mode & 1 ? "_mend" : "") + ".save", seed) && ok;
    }
    return ok;
}

// The state section as version 1 laid it out: the view, five graphics settings, then per unit its
// cells as floats, its numbers and its waypoints; no tick, sides, patrols or commands.
std::vector<uint8_t> versionOneState(const SavedState& s) {
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; i++) out.push_back((uint8_t)(v >> (8 * i)));
    };
    auto f32 = [&](float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    };
    auto vec = [&](const Vector3& v) { f32(v.x), f32(v.y), f32(v.z); };
    for (const Vector3* v : {&s.camera.eye, &s.camera.target, &s.camera.forward, &s.camera.right,
                             &s.camera.up, &s.viewMin, &s.viewOrigin})
        vec(*v);
    for (uint32_t v : {1u, 0xFFFFFFFFu, 0u, 0u, 0xFFFFFFFFu}) u32(v);
    u32((uint32_t)s.units.size());
    for (size_t k = 0; k < s.units.size(); k++) {
        const Unit& u = s.units[k];
        for (const Cell* c : {&u.position, &u.previousPosition, &u.boxSize}) vec(cellVector(*c));
        for (int32_t v : {u.waypointIndex, u.pathLast, u.stepStartMs, u.stepEndMs, u.meshIndex, s.selected[k],
                          u.health, u.maxHealth})
            u32((uint32_t)v);
        for (int32_t i = 0; i <= u.pathLast; i++) vec(cellVector(u.waypoints[i]));
    }
    return out;
}

// A version-2 file made version 1: its state section laid out again, its sizes, checksums and version
// with it.
std::vector<uint8_t> asVersionOne(const std::vector<uint8_t>& file, const SavedState& s) {
    if (file.size() < saveHeaderBytes) return {};
    const std::vector<uint8_t> state = versionOneState(s);
    uint64_t oldState = 0;
    for (int i = 7; i >= 0; i--) oldState = oldState << 8 | file[56 + i];
    std::vector<uint8_t> out(file.begin(), file.begin() + saveHeaderBytes);
    out.insert(out.end(), state.begin(), state.end());
    out.insert(out.end(), file.begin() + saveHeaderBytes + (ptrdiff_t)oldState, file.end());
    putU32(out, 8, 1);
    for (size_t at : {(size_t)56, (size_t)64}) {
        putU32(out, at, (uint32_t)state.size());
        putU32(out, at + 4, 0);
    }
    putU32(out, 72, (uint32_t)crc32_z(0, state.data(), state.size()));
    resealHeader(out);
    return out;
}

bool writeSaveSeeds(const std::string& folder) {
    World world;
    makeFuzzWorld(world);
    if (!world.visitGrid.cells) return false;
    const SaveRecord game = fuzzSeedGame(world, true);
    const std::vector<uint8_t> whole = encoded(game);
    bool ok = !whole.empty();
    ok = writeSeed(folder, "units", whole, {0, 1}) && ok;
    ok = writeSeed(folder, "no_units", encoded(fuzzSeedGame(world, false)), {0, 1}) && ok;
    const std::vector<uint8_t> old = asVersionOne(whole, game.state);
    ok = !old.empty() && writeSeed(folder, "version1_units", old, {0, 1}) && ok;
    for (size_t at : {saveHeaderBytes + 86, saveHeaderBytes + 110, saveHeaderBytes + 150}) {
        std::vector<uint8_t> flipped = old;
        flipped[at] ^= 0x10;
        ok = writeSeed(folder, "version1_flip_" + std::to_string(at), flipped, {1}) && ok;
    }

    // Cut short: in the magic, in the header, at its end, in the state, in each grid, one byte short.
    for (size_t cut : {(size_t)5, (size_t)60, saveHeaderBytes, saveHeaderBytes + 40, whole.size() / 2,
                       whole.size() - 9, whole.size() - 1})
        ok = writeSeed(folder, "cut_" + std::to_string(cut), std::vector<uint8_t>(whole.begin(), whole.begin() + cut),
                       {0}) && ok;

    // Bit flips in the header's fields, the state and both grids.
    for (size_t at : {(size_t)12, (size_t)26, (size_t)60, saveHeaderBytes + 4, saveHeaderBytes + 90,
                      saveHeaderBytes + 200, whole.size() - 30, whole.size() - 3}) {
        std::vector<uint8_t> flipped = whole;
        flipped[at] ^= 0x10;
        ok = writeSeed(folder, "flip_" + std::to_string(at), flipped, {0, 1}) && ok;
    }

    // Forged headers, their checksum sealed again: sizes no grid fits, a newer format, a reserved word.
    const struct {
        const char* name;
        size_t at;
        uint32_t value;
    } forgeries[] = {{"columns", 28, 65534}, {"height", 36, 0xFFFFFFFFu},      {"version", 8, 3},
                     {"version_zero", 8, 0}, {"state_size", 64, 0x7FFFFFFFu},  {"grid_size", 88, 1u << 30},
                     {"reserved", 76, 1},    {"wrapped_time", 24, 0x80000005u}};
    for (const auto& f : forgeries) {
        std::vector<uint8_t> forged = whole;
        putU32(forged, f.at, f.value);
        resealHeader(forged);
        ok = writeSeed(folder, std::string("header_") + f.name, forged, {0}) && ok;
    }

    // States the format holds and the game cannot reach, and two it can that an old check refused.
    const struct {
        const char* name;
        std::function<void(SaveRecord&)> spoil;
    } states[] = {
        {"zero_camera", [](SaveRecord& g) { g.state.camera.forward = g.state.camera.up = Vector3(); }},
        {"far_eye", [](SaveRecord& g) { g.state.camera.eye.y = 3e38f; }},
        {"skewed_camera", [](SaveRecord& g) { g.state.camera.up = g.state.camera.forward; }},
        {"view_below_lowest", [](SaveRecord& g) { g.state.viewOrigin.y = -20; }},
        {"view_box_beyond", [](SaveRecord& g) { g.state.viewMin.x = 4; }},
        {"view_at_top",
         [](SaveRecord& g) {
             g.state.viewOrigin = Vector3(3, 4, 3);
             g.state.viewMin = Vector3(3, 4, 3);
         }},
        {"unit_in_rock", [](SaveRecord& g) { g.state.units[1].position = Cell(20, 4, 20); }},
        {"unit_in_air", [](SaveRecord& g) { g.state.units[1].position = Cell(30, 9, 30); }},
        {"two_in_one_cell", [](SaveRecord& g) { g.state.units.push_back(g.state.units[1]); }},
        {"path_jumps", [](SaveRecord& g) { g.state.units[0].waypoints[2] = Cell(60, 4, 60); }},
        {"no_viewer",
         [](SaveRecord& g) {
             for (uint8_t& v : g.visitCells) v = 0;
         }},
        {"small_world", [](SaveRecord& g) { g.state.world.sizeX = 60; }},
        {"wrapped_time",
         [](SaveRecord& g) {
             g.state.gameTimeMs = -2000000000;
             g.state.tickTimeMs = -2000000000;
         }},
        {"tick_ahead", [](SaveRecord& g) { g.state.tickTimeMs = g.state.gameTimeMs + 50; }},
        {"unit_of_no_side", [](SaveRecord& g) { g.state.units[1].side = 2; }},
        {"patrol_into_rock", [](SaveRecord& g) { g.state.units[0].patrolEnds[1] = Cell(20, 4, 20); }},
        {"patrol_ended", [](SaveRecord& g) { g.state.units[0].patrolling = 0; }},
        {"command_past", [](SaveRecord& g) { g.state.commands[0].tick = g.state.tick; }},
        {"command_foreign", [](SaveRecord& g) { g.state.commands[0].units = {2}; }},
        {"command_twice",
         [](SaveRecord& g) {
             g.state.commands[0].units = {1, 1};
         }},
        {"command_off_world", [](SaveRecord& g) { g.state.commands[0].target = Cell(90, 4, 4); }},
        {"no_commands", [](SaveRecord& g) { g.state.commands.clear(); }},
    };
    for (const auto& c : states) {
        SaveRecord spoilt = game;
        c.spoil(spoilt);
        const std::vector<uint8_t> bytes = encoded(spoilt);
        ok = !bytes.empty() && writeSeed(folder, std::string("state_") + c.name, bytes, {0, 1}) && ok;
    }
    freeWorld(world);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_save_seeds <save folder> <settings folder>\n");
        return 2;
    }
    std::string saveFolder = argv[1], settingsFolder = argv[2];
    bool ok = writeSaveSeeds(saveFolder);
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
