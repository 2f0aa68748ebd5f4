// saves/save_file.cpp — encoding and checking the save format.
#include "saves/save_file.h"

#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "saves/save_checks.h"
#include "sim/grid.h"
#include "sim/simulation.h"
#include "sim/terrain.h"

namespace {

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

const uint8_t saveMagic[8] = {'N', 'H', 's', 'a', 'v', 'e', 0x1a, '\n'}; // 0x1a and \n catch text mangling
constexpr int sectionCount = 3;                                          // state, known grid, visit grid
constexpr size_t sectionTableAt = 56;                                    // header offset of the table
constexpr size_t sectionEntryBytes = 24; // stored u64, decoded u64, crc u32, 0
constexpr uint32_t maxSavedUnits = 1024; // a Unit is 12 KB in memory: 12.6 MB at most
constexpr int zstdLevel = 1; // the start world's grids: 39 KB in 6 ms; higher levels cost more than they save
constexpr int planesAtOnce = 16; // grid planes (x) coded at a time: some 700 KB of the game's world, in the caches

struct Section {
    uint64_t storedBytes;  // in the file
    uint64_t decodedBytes; // once decompressed (the state section is stored as it is)
    uint32_t crc;          // CRC-32 of the stored bytes
};

struct Header {
    uint32_t version; // 1 or 2: how the state section is laid out
    SaveSummary summary;
    WorldIdentity world;
    Section sections[sectionCount];
};

// Appends little-endian numbers to a byte vector.
struct ByteWriter {
    std::vector<uint8_t>& out;

    void u32(uint32_t v) {
        for (int i = 0; i < 4; i++) out.push_back((uint8_t)(v >> (8 * i)));
    }
    void u64(uint64_t v) {
        for (int i = 0; i < 8; i++) out.push_back((uint8_t)(v >> (8 * i)));
    }
    void i32(int32_t v) { u32((uint32_t)v); }
    void f32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void vec(const Vector3& v) {
        f32(v.x);
        f32(v.y);
        f32(v.z);
    }
    void cell(const Cell& c) {
        i32(c.x);
        i32(c.y);
        i32(c.z);
    }
};

// Reads little-endian numbers from a bounded span; a read past the end sets `failed` and yields 0, so a
// decoder may read a whole record and check once.
struct ByteReader {
    const uint8_t* at;
    size_t left;
    bool failed;

    bool take(void* to, size_t n) {
        if (failed || n > left) {
            failed = true;
            std::memset(to, 0, n);
            return false;
        }
        std::memcpy(to, at, n);
        at += n;
        left -= n;
        return true;
    }
    uint32_t u32() {
        uint8_t b[4];
        take(b, 4);
        return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
    }
    uint64_t u64() {
        uint64_t low = u32();
        return low | (uint64_t)u32() << 32;
    }
    int32_t i32() { return (int32_t)u32(); }
    float f32() {
        uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    Vector3 vec() {
        float x = f32(), y = f32();
        return Vector3(x, y, f32());
    }
    Cell cell() {
        int32_t x = i32(), y = i32();
        return Cell(x, y, i32());
    }
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

uint32_t crcOf(const uint8_t* data, size_t size) { return (uint32_t)crc32_z(0, data, size); }

void writeHeader(ByteWriter& w, const SavedState& s, const Section* sections) {
    w.out.insert(w.out.end(), saveMagic, saveMagic + 8);
    w.u32(saveFormatVersion);
    w.u32((uint32_t)saveHeaderBytes);
    w.u64((uint64_t)s.savedAtSeconds);
    w.i32(s.gameTimeMs);
    const WorldIdentity& id = s.world;
    for (int32_t v : {id.sizeX, id.sizeZ, id.height, id.terrainLow, id.waterLevel, id.high}) w.i32(v);
    w.u32(id.checksum);
    for (int i = 0; i < sectionCount; i++) {
        w.u64(sections[i].storedBytes);
        w.u64(sections[i].decodedBytes);
        w.u32(sections[i].crc);
        w.u32(0);
    }
    w.u32(crcOf(w.out.data(), w.out.size()));
}

// Version 3's end of the state: the true world's changes and the work (see save_file.h).
void writeWork(ByteWriter& w, const SavedState& s) {
    w.u32((uint32_t)s.changes.size());
    for (const CellChange& c : s.changes) {
        w.cell(c.cell);
        w.i32(c.oldCode);
        w.i32(c.newCode);
    }
    for (const Stock& k : s.work.stock)
        for (int32_t v : {k.earth, k.stone, k.wood}) w.i32(v);
    w.u32((uint32_t)s.work.marks.size());
    for (const WorkMark& m : s.work.marks) {
        w.cell(m.cell);
        for (int32_t v : {m.side, m.placing, m.worker}) w.i32(v);
    }
    w.u32((uint32_t)s.work.units.size());
    for (const UnitWork& u : s.work.units) {
        w.i32(u.working);
        w.cell(u.mark);
        for (int32_t v : {u.hasMark, u.busy, u.busyEndMs}) w.i32(v);
    }
    for (const Camp& c : s.camps) {
        w.i32(c.present);
        w.cell(c.corner);
        w.cell(c.rally);
        w.i32(c.queued);
        w.i32(c.doneAtMs);
    }
}

// The state: the view, the tick, the units and the queued commands (see save_file.h).
void writeState(ByteWriter& w, const SavedState& s) {
    for (const Vector3* v : {&s.camera.eye, &s.camera.target, &s.camera.forward, &s.camera.right,
                             &s.camera.up, &s.viewMin, &s.viewOrigin})
        w.vec(*v);
    w.i32(s.tick);
    w.i32(s.tickTimeMs);
    w.u32((uint32_t)s.units.size());
    for (size_t k = 0; k < s.units.size(); k++) {
        const Unit& u = s.units[k];
        const int32_t selected = k < s.selected.size() ? s.selected[k] : 0;
        for (const Cell* c :
             {&u.position, &u.previousPosition, &u.boxSize, &u.patrolEnds[0], &u.patrolEnds[1]})
            w.cell(*c);
        for (int32_t v : {u.waypointIndex, u.pathLast, u.stepStartMs, u.stepEndMs, u.meshIndex, selected,
                          u.health, u.maxHealth, u.side, u.patrolling})
            w.i32(v);
        for (int32_t i = 0; i <= u.pathLast; i++) w.cell(u.waypoints[i]);
    }
    w.u32((uint32_t)s.commands.size());
    for (const SimCommand& c : s.commands) {
        for (int32_t v : {c.tick, c.side, (int32_t)c.kind}) w.i32(v);
        w.cell(c.target);
        w.u32((uint32_t)c.units.size());
        for (int32_t id : c.units) w.i32(id);
    }
    writeWork(w, s);
}

// Reads and checks the header; false with a message for anything a save of this version cannot hold.
bool readHeader(const uint8_t* bytes, size_t size, Header& h, std::string& message) {
    if (size == 0 || std::memcmp(bytes, saveMagic, size < 8 ? size : 8) != 0) {
        message = size == 0 ? "the file is empty" : "the file is not a save";
        return false;
    }
    if (size < 16) {
        message = "the file is cut short inside its header";
        return false;
    }
    ByteReader r{bytes + 8, size - 8, false};
    uint32_t version = r.u32(), headerBytes = r.u32();
    if (version > saveFormatVersion) {
        message = "the save was made by a newer version of the game (format " + std::to_string(version) +
                  "; this one reads up to " + std::to_string(saveFormatVersion) + ")";
        return false;
    }
    if (version < 1 || headerBytes != saveHeaderBytes) {
        message = "the save's header is damaged (format " + std::to_string(version) + ")";
        return false;
    }
    if (size < saveHeaderBytes) {
        message = "the file is cut short inside its header";
        return false;
    }
    ByteReader tail{bytes + saveHeaderBytes - 4, 4, false};
    if (tail.u32() != crcOf(bytes, saveHeaderBytes - 4)) {
        message = "the save's header is damaged (checksum)";
        return false;
    }
    h.version = version;
    h.summary.savedAtSeconds = (int64_t)r.u64();
    h.summary.gameTimeMs = r.i32();
    WorldIdentity& id = h.world;
    id.sizeX = r.i32();
    id.sizeZ = r.i32();
    id.height = r.i32();
    id.terrainLow = r.i32();
    id.waterLevel = r.i32();
    id.high = r.i32();
    id.checksum = r.u32();
    for (int i = 0; i < sectionCount; i++) {
        h.sections[i].storedBytes = r.u64();
        h.sections[i].decodedBytes = r.u64();
        h.sections[i].crc = r.u32();
        if (r.u32() != 0) r.failed = true;
    }
    uint64_t grid = saveGridBytes(id);
    const Section* s = h.sections;
    // Any game time is one: the clock wraps after 2^31 ms, as it does everywhere (geometry/game_time.h).
    bool sizesFit = !r.failed && grid != 0 &&
                    s[0].decodedBytes <= maxSaveStateBytes && s[0].storedBytes == s[0].decodedBytes;
    for (int i = 1; i < sectionCount && sizesFit; i++)
        sizesFit = s[i].decodedBytes == grid && s[i].storedBytes <= ZSTD_compressBound((size_t)grid);
    if (!sizesFit) {
        message = "the save's header holds impossible sizes";
        return false;
    }
    return true;
}

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool whole(const Vector3& v) { return finite(v) && v == floorOf(v); }

// A whole-numbered cell within lo..n+hi per axis of the world.
bool cellWithin(const Vector3& v, const WorldIdentity& id, float lo, float hi) {
    return whole(v) && v.x >= lo && v.y >= lo && v.z >= lo && v.x <= id.sizeX + hi && v.y <= id.height + hi &&
           v.z <= id.sizeZ + hi;
}

// The cell a checked whole-numbered vector names; anything else (an idle unit's unread waypoint 0 may hold
// any finite value) stands for cell (0, 0, 0).
Cell cellOf(const Vector3& v) {
    const float limit = 1 << 30;
    if (!whole(v) || !(std::fabs(v.x) < limit && std::fabs(v.y) < limit && std::fabs(v.z) < limit))
        return Cell{};
    return Cell((int32_t)v.x, (int32_t)v.y, (int32_t)v.z);
}

// A whole cell within lo..n+hi per axis of the world.
bool cellWithin(const Cell& c, const WorldIdentity& id, int32_t lo, int32_t hi) {
    return c.x >= lo && c.y >= lo && c.z >= lo && c.x <= id.sizeX + hi && c.y <= id.height + hi &&
           c.z <= id.sizeZ + hi;
}

// The numbers of a unit record that both versions check alike, after its cells have been read.
bool unitNumbersOk(const Unit& u) {
    const Cell& box = u.boxSize;
    return box.x >= 1 && box.y >= 1 && box.z >= 1 && box.x <= 16 && box.y <= 16 && box.z <= 16 &&
           u.pathLast >= 0 && u.pathLast < unitWaypointSlots && u.waypointIndex >= 0 &&
           u.waypointIndex <= u.pathLast && u.meshIndex >= 0 && u.meshIndex < unitMeshCount &&
           u.maxHealth >= 1 && u.health >= 0 && u.health <= u.maxHealth;
}

// A version-1 unit: cells as floats, no side (the player's) and no patrol.
bool readUnitV1(ByteReader& r, const WorldIdentity& id, Unit& u, int32_t& selected, std::string& message) {
    u = Unit{};
    const Vector3 position = r.vec(), previousPosition = r.vec(), boxSize = r.vec();
    u.waypointIndex = r.i32();
    u.pathLast = r.i32();
    u.stepStartMs = r.i32();
    u.stepEndMs = r.i32();
    u.meshIndex = r.i32();
    selected = r.i32();
    u.health = r.i32();
    u.maxHealth = r.i32();
    if (r.failed) return false;
    u.side = playerSide;
    // A unit that never stepped has previousPosition (0, 0, 0), so that one may lie on the border ring.
    bool ok = cellWithin(position, id, 1, 0) && cellWithin(previousPosition, id, 0, 1) && whole(boxSize);
    u.position = cellOf(position);
    u.previousPosition = cellOf(previousPosition);
    u.boxSize = cellOf(boxSize);
    ok = ok && unitNumbersOk(u);
    // An idle unit's waypoint 0 may be anything it was made with (zero for the starting units); one
    // outside the world and its ring stands for zero, as version 2 holds only those.
    for (int32_t i = 0; ok && i <= u.pathLast; i++) {
        const Vector3 waypoint = r.vec();
        ok = !r.failed && (u.pathLast == 0 ? finite(waypoint) : cellWithin(waypoint, id, 1, 0));
        u.waypoints[i] = u.pathLast > 0 || cellWithin(waypoint, id, 0, 1) ? cellOf(waypoint) : Cell{};
    }
    if (!ok && !r.failed) message = "a unit in the save is damaged";
    return ok;
}

// A version-2 unit. Patrol ends are kept after the patrol ends (the state hash reads them), so they are
// only bounded here; a patrolling unit's are checked against the world by checkSavedState.
bool readUnitV2(ByteReader& r, const WorldIdentity& id, Unit& u, int32_t& selected, std::string& message) {
    u = Unit{};
    for (Cell* c : {&u.position, &u.previousPosition, &u.boxSize, &u.patrolEnds[0], &u.patrolEnds[1]})
        *c = r.cell();
    for (int32_t* v : {&u.waypointIndex, &u.pathLast, &u.stepStartMs, &u.stepEndMs, &u.meshIndex, &selected,
                       &u.health, &u.maxHealth, &u.side, &u.patrolling})
        *v = r.i32();
    if (r.failed) return false;
    bool ok = cellWithin(u.position, id, 1, 0) && cellWithin(u.previousPosition, id, 0, 1) &&
              cellWithin(u.patrolEnds[0], id, 0, 1) && cellWithin(u.patrolEnds[1], id, 0, 1) &&
              unitNumbersOk(u) && u.side >= 0 && u.side < sideCount &&
              (u.patrolling == 0 || u.patrolling == -1);
    // An idle unit's waypoint 0 is where its last path began, or zero for a unit never sent.
    for (int32_t i = 0; ok && i <= u.pathLast; i++) {
        u.waypoints[i] = r.cell();
        ok = !r.failed && cellWithin(u.waypoints[i], id, u.pathLast == 0 ? 0 : 1, u.pathLast == 0 ? 1 : 0);
    }
    if (!ok && !r.failed) message = "a unit in the save is damaged";
    return ok;
}

// The queued commands of a version-2 state. What they name (their units, sides and ticks) is
// checkSavedState's, by the simulation's own rules; here only the sizes, so nothing large is made of a
// forged count.
bool readCommands(ByteReader& r, std::vector<SimCommand>& commands, std::string& message) {
    const uint32_t count = r.u32();
    if (!r.failed && count > maxSavedCommands) {
        message = "the save holds too many queued commands";
        return false;
    }
    if (!r.failed && count > r.left / 28) r.failed = true; // 28 bytes at least: one without units
    if (!r.failed) commands.resize(count);
    for (uint32_t i = 0; !r.failed && i < count; i++) {
        SimCommand& c = commands[i];
        c.tick = r.i32();
        c.side = r.i32();
        c.kind = (CommandKind)r.i32();
        c.target = r.cell();
        const uint32_t units = r.u32();
        if (!r.failed && (units > maxSavedUnits || units > r.left / 4)) r.failed = true;
        if (!r.failed) c.units.resize(units);
        for (uint32_t k = 0; !r.failed && k < units; k++) c.units[k] = r.i32();
    }
    return true;
}

bool truth(int32_t v) { return v == 0 || v == -1; }

// The changes of a version-3 state, each of an interior cell between two codes a cell may have.
bool readChanges(ByteReader& r, SavedState& s, std::string& message) {
    const uint32_t count = r.u32();
    if (!r.failed && count > maxSavedChanges) return message = "the save holds too many changes of the world", false;
    if (!r.failed && count > r.left / 20) r.failed = true;
    if (!r.failed) s.changes.resize(count);
    for (uint32_t i = 0; !r.failed && i < count; i++) {
        CellChange& c = s.changes[i];
        c.cell = r.cell();
        const int32_t from = r.i32(), to = r.i32();
        if (r.failed) break;
        if (!cellWithin(c.cell, s.world, 1, 0) || from == to || from < 0 || to < 0 || from > 255 || to > 255 ||
            !settableCode((uint8_t)from) || !settableCode((uint8_t)to))
            return message = "a change of the world in the save is damaged", false;
        c.oldCode = (uint8_t)from, c.newCode = (uint8_t)to;
    }
    return true;
}

// The work of a version-3 state: stocks, marks and the units' work, each in range and agreeing with one
// another (a claimed mark's worker claims it, of its side), so that the work goes on as it would have.
bool readWork(ByteReader& r, SavedState& s, std::string& message) {
    if (!readChanges(r, s, message)) return false;
    WorkState& work = s.work;
    bool ok = true;
    for (Stock& k : work.stock)
        for (int32_t* v : {&k.earth, &k.stone, &k.wood}) *v = r.i32(), ok = ok && *v >= 0 && *v <= maxStock;
    const uint32_t marks = r.u32();
    if (!r.failed && (marks > (uint32_t)(maxMarksPerSide * sideCount) || marks > r.left / 24)) r.failed = true;
    if (!r.failed) work.marks.resize(marks);
    const int32_t unitCount = (int32_t)s.units.size();
    for (uint32_t i = 0; !r.failed && i < marks; i++) {
        WorkMark& m = work.marks[i];
        m.cell = r.cell();
        m.side = r.i32(), m.placing = r.i32(), m.worker = r.i32();
        ok = ok && cellWithin(m.cell, s.world, 1, 0) && m.side >= 0 && m.side < sideCount &&
             (m.placing == 0 || m.placing == Earth || m.placing == Stone || m.placing == Trunk) &&
             m.worker >= 0 && m.worker <= unitCount;
    }
    const uint32_t units = r.u32();
    if (!r.failed && units != 0 && units != (uint32_t)unitCount + 1) ok = false;
    if (!r.failed && ok) work.units.resize(units);
    for (uint32_t i = 0; !r.failed && ok && i < units; i++) {
        UnitWork& u = work.units[i];
        u.working = r.i32();
        u.mark = r.cell();
        u.hasMark = r.i32(), u.busy = r.i32(), u.busyEndMs = r.i32();
        ok = truth(u.working) && truth(u.hasMark) && truth(u.busy) && (i > 0 || !u.working) &&
             (!u.busy || u.hasMark);
    }
    for (const WorkMark& m : work.marks) {
        if (!ok || r.failed || m.worker == 0) continue;
        const UnitWork* u = (size_t)m.worker < work.units.size() ? &work.units[(size_t)m.worker] : nullptr;
        ok = u && u->hasMark && u->mark == m.cell && s.units[(size_t)m.worker - 1].side == m.side;
    }
    for (Camp& c : s.camps) {
        c.present = r.i32();
        c.corner = r.cell();
        c.rally = r.cell();
        c.queued = r.i32();
        c.doneAtMs = r.i32();
        ok = ok && truth(c.present) && (!c.present || (cellWithin(c.corner, s.world, 1, 0) &&
                                                       cellWithin(c.corner + Cell(1, 1, 1), s.world, 1, 0) &&
                                                       cellWithin(c.rally, s.world, 0, 1) && c.queued >= 0 &&
                                                       c.queued <= maxTrainQueue));
    }
    if (!ok && !r.failed) message = "the work in the save is damaged";
    return ok || r.failed;
}

// The units of either version: a count, then each record.
bool readUnits(ByteReader& r, uint32_t version, const WorldIdentity& id, SavedState& s,
               std::string& message) {
    const uint32_t count = r.u32();
    if (!r.failed && count > maxSavedUnits) {
        message = "the save holds too many units";
        return false;
    }
    // Each unit takes at least 80 bytes (an idle one of version 1), so a forged count cannot make a large
    // roster of a small section.
    if (!r.failed && count > r.left / 80) r.failed = true;
    std::vector<Unit> units;
    std::vector<int32_t> selected;
    if (!r.failed) units.resize(count), selected.resize(count);
    for (uint32_t i = 0; !r.failed && i < count; i++) {
        const bool ok = version == 1 ? readUnitV1(r, id, units[i], selected[i], message)
                                     : readUnitV2(r, id, units[i], selected[i], message);
        if (!ok && !r.failed) return false;
        selected[i] = selected[i] ? -1 : 0; // the view's truth value, whatever a file holds
    }
    s.units.swap(units);
    s.selected.swap(selected);
    return true;
}

// A tick of a version-1 save: none were counted, so they start again at 0, on the last whole tick at
// or before the saved time, where every step of that game began. The remainder is taken upwards from
// the one C++ gives, so that a time past the clock's wrap (negative) also has its tick before it.
void startTicksOfVersion1(SavedState& s) {
    s.tick = 0;
    s.tickTimeMs = s.gameTimeMs - (s.gameTimeMs % tickMs + tickMs) % tickMs;
}

bool readState(const uint8_t* bytes, size_t size, uint32_t version, SavedState& s, std::string& message) {
    ByteReader r{bytes, size, false};
    for (Vector3* v : {&s.camera.eye, &s.camera.target, &s.camera.forward, &s.camera.right, &s.camera.up,
                       &s.viewMin, &s.viewOrigin})
        *v = r.vec();
    // The camera and the view box are checked as the writer checks them, so that every view the game
    // allows loads (the box may reach below the world) and no other does.
    if (!r.failed && !checkSavedView(s, message)) return false;
    if (version == 1) {
        for (int i = 0; i < 5; i++) r.i32(); // the graphics settings, which the game never used
        startTicksOfVersion1(s);
    } else {
        s.tick = r.i32();
        s.tickTimeMs = r.i32();
    }
    if (!readUnits(r, version, s.world, s, message)) return false;
    if (version >= 2 && !r.failed && !readCommands(r, s.commands, message)) return false;
    if (version >= 3 && !r.failed && !readWork(r, s, message)) return false;
    if (r.failed || r.left != 0) {
        message = "the save's state section has the wrong length";
        return false;
    }
    return true;
}

// Writes the bytes of codes[i] XOR unseen[i] that are not zero, for i in [from, to), into `cells` (a fresh
// grid, all zero) at offset `at` + i, and adds their weights to `sum`. Returns whether a code is above 10,
// one no world holds.
bool storeBytes(const uint8_t* codes, const uint8_t* unseen, size_t from, size_t to, uint8_t* cells, size_t at,
                uint64_t& sum) {
    bool unknown = false;
    for (size_t k = from; k < to; k++) {
        const uint8_t stored = codes[k] ^ unseen[k];
        unknown |= codes[k] > 10;
        if (stored) cells[at + k] = stored, sum += stored * cellWeight((ptrdiff_t)(at + k));
    }
    return unknown;
}

// storeBytes of the `n` bytes, skipping the zero ones: their pages stay unbacked. Sixty-four bytes are
// compared before any is written, since nearly every such run of a save stores nothing; the codes are
// checked only in runs that store something, as an unseen code is 0 or 7 and so every unknown code (11
// or more) stores a byte. Returns whether a code is unknown.
bool storeNonZero(const uint8_t* codes, const uint8_t* unseen, size_t n, uint8_t* cells, size_t at,
                  uint64_t& sum) {
    bool unknown = false;
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        uint64_t differ = 0;
        for (size_t k = i; k < i + 64; k += 8) {
            uint64_t w, u;
            std::memcpy(&w, codes + k, 8);
            std::memcpy(&u, unseen + k, 8);
            differ |= w ^ u;
        }
        if (differ) unknown |= storeBytes(codes, unseen, i, i + 64, cells, at, sum);
    }
    return storeBytes(codes, unseen, i, n, cells, at, sum) || unknown;
}

// Where one grid section is decoded to: a fresh grid, and what its cells are XORed with: the unseen
// codes of an inner plane x (1..sizeX) for the known world, laid out as a plane, or a plane of zeros.
struct GridSink {
    const World& sizes;
    const uint8_t* unseenPlane; // the known world's inner planes; zeros for the visit counts
    const uint8_t* zeroPlane;   // the ring planes x = 0 and sizeX + 1, whose unseen code is Air, and the visits
    BlockGrid& grid;
    uint64_t sum;         // World's weighted sum of what was written
    bool unknown;         // a decoded code is one no world holds; the known world only ever holds the
                          // true world's codes (0..10) and Fog, and this is read for it alone
};

// Stores grid bytes [at, at + n) of a decoded piece, plane by plane.
void sinkPiece(GridSink& sink, const uint8_t* codes, size_t at, size_t n) {
    const size_t plane = (size_t)sink.grid.strideX;
    while (n > 0) {
        const size_t x = at / plane, within = at % plane, run = std::min(n, plane - within);
        const bool ring = x == 0 || x == (size_t)sink.sizes.sizeX + 1;
        sink.unknown |= storeNonZero(codes, (ring ? sink.zeroPlane : sink.unseenPlane) + within, run,
                                     sink.grid.cells, at, sink.sum);
        codes += run, at += run, n -= run;
    }
}

// Decompresses one zstd frame of exactly the grid's bytes a few planes at a time into the sink, each
// piece through `piece` (room for planesAtOnce planes); anything else is refused.
bool inflateGrid(ZSTD_DCtx* context, const uint8_t* stored, size_t storedBytes, GridSink& sink,
                 uint8_t* piece) {
    const size_t total = sink.grid.byteCount, pieceBytes = planesAtOnce * (size_t)sink.grid.strideX;
    unsigned long long content = ZSTD_getFrameContentSize(stored, storedBytes);
    if (content != total || ZSTD_findFrameCompressedSize(stored, storedBytes) != storedBytes) return false;
    if (ZSTD_isError(ZSTD_DCtx_reset(context, ZSTD_reset_session_only))) return false;
    ZSTD_inBuffer in = {stored, storedBytes, 0};
    size_t done = 0, left = 1; // left: zstd's hint, 0 once the frame has ended
    while (left != 0) {
        ZSTD_outBuffer out = {piece, std::min(pieceBytes, total - done), 0};
        do {
            const size_t inBefore = in.pos, outBefore = out.pos;
            left = ZSTD_decompressStream(context, &out, &in);
            if (ZSTD_isError(left)) return false;
            if (left != 0 && in.pos == inBefore && out.pos == outBefore) return false; // cut short
        } while (left != 0 && out.pos < out.size);
        sinkPiece(sink, piece, done, out.pos);
        done += out.pos;
        // Everything announced is out, but the frame's end (a checksum) may still follow: it must end
        // without adding a byte.
        if (left != 0 && done == total) {
            uint8_t spare;
            ZSTD_outBuffer extra = {&spare, 1, 0};
            do {
                const size_t inBefore = in.pos;
                left = ZSTD_decompressStream(context, &extra, &in);
                if (ZSTD_isError(left) || extra.pos != 0 || (left != 0 && in.pos == inBefore)) return false;
            } while (left != 0);
        }
    }
    return done == total && in.pos == in.size;
}

// The unseen codes of an inner plane x (1..sizeX), laid out as a plane of the grid.
std::vector<uint8_t> unseenPlaneOf(const World& sizes) {
    std::vector<uint8_t> plane;
    for (int z = 0; z <= sizes.sizeZ + 1; z++)
        for (int y = 0; y <= sizes.height + 1; y++) plane.push_back(unseenCode(sizes, 1, y, z));
    return plane;
}

// Both grid sections, starting at `at`, into fresh grids of `loaded`; false with the message.
bool inflateGrids(const uint8_t* at, const Header& h, SavedGame& loaded, std::string& message) {
    World sizes{}; // the sizes only: it owns no grid
    sizes.sizeX = h.world.sizeX, sizes.sizeZ = h.world.sizeZ, sizes.height = h.world.height;
    createGrid(loaded.known.grid, sizes, GridPages::Small);
    createGrid(loaded.visits.grid, sizes, GridPages::Small);
    if (!loaded.known.grid.cells || !loaded.visits.grid.cells) {
        message = "not enough memory to load the save";
        return false;
    }
    std::vector<uint8_t> unseen, zeros;
    std::unique_ptr<uint8_t[]> piece;
    try {
        unseen = unseenPlaneOf(sizes);
        zeros.assign(unseen.size(), 0);
        piece.reset(new uint8_t[planesAtOnce * (size_t)loaded.known.grid.strideX]);
    } catch (const std::bad_alloc&) {
        message = "not enough memory to load the save";
        return false;
    }
    GridSink sinks[2] = {{sizes, unseen.data(), zeros.data(), loaded.known.grid, 0, false},
                         {sizes, zeros.data(), zeros.data(), loaded.visits.grid, 0, false}};
    ZSTD_DCtx* context = ZSTD_createDCtx();
    static const char* const names[2] = {"known world", "visit counts"};
    bool ok = context != nullptr;
    if (!ok) message = "not enough memory to load the save";
    for (int i = 0; i < 2 && ok; i++) {
        const Section& s = h.sections[i + 1];
        ok = inflateGrid(context, at, (size_t)s.storedBytes, sinks[i], piece.get());
        if (!ok) message = std::string("the save's ") + names[i] + " section does not decompress";
        at += s.storedBytes;
    }
    ZSTD_freeDCtx(context);
    if (ok && sinks[0].unknown) {
        message = "the save's known world holds unknown block codes";
        ok = false;
    }
    loaded.knownSum = sinks[0].sum;
    loaded.viewerSum = sinks[1].sum;
    return ok;
}

} // namespace

uint32_t worldChecksum(const BlockGrid& grid) { return grid.cells ? crcOf(grid.cells, grid.byteCount) : 0; }

uint64_t saveGridBytes(const WorldIdentity& world) {
    for (int32_t n : {world.sizeX, world.sizeZ, world.height})
        if (n < 1 || n > maxWorldSize) return 0;
    uint64_t bytes = (uint64_t)(world.sizeX + 2) * (uint64_t)(world.sizeZ + 2) * (uint64_t)(world.height + 2);
    return bytes <= maxSaveGridBytes ? bytes : 0;
}

namespace {

// One zstd frame of a known grid read in its stored form: a few planes at a time are decoded into a
// small buffer and streamed into the compressor, whose frame records the content size as a one-shot
// frame would. `frame` has room for ZSTD_compressBound of the grid. Returns the frame's length, or a
// zstd error code.
size_t compressKnownWorld(const World& world, uint8_t* frame, size_t room) {
    const size_t plane = (size_t)world.knownGrid.strideX;
    std::unique_ptr<uint8_t[]> codes(new uint8_t[planesAtOnce * plane]); // bad_alloc goes to the caller
    ZSTD_CCtx* context = ZSTD_createCCtx();
    if (!context) return (size_t)-ZSTD_error_memory_allocation; // zstd's form of that error
    size_t result = ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, zstdLevel);
    if (!ZSTD_isError(result)) result = ZSTD_CCtx_setPledgedSrcSize(context, world.knownGrid.byteCount);
    ZSTD_outBuffer out = {frame, room, 0};
    for (int x = 0; x <= world.sizeX + 1 && !ZSTD_isError(result); x += planesAtOnce) {
        const int last = std::min(x + planesAtOnce - 1, world.sizeX + 1);
        readKnownColumns(world, x, last, 0, world.sizeZ + 1, codes.get());
        ZSTD_inBuffer in = {codes.get(), (size_t)(last - x + 1) * plane, 0};
        const ZSTD_EndDirective mode = last == world.sizeX + 1 ? ZSTD_e_end : ZSTD_e_continue;
        do result = ZSTD_compressStream2(context, &out, &in, mode);
        while (!ZSTD_isError(result) && (mode == ZSTD_e_end ? result != 0 : in.pos < in.size));
    }
    ZSTD_freeCCtx(context);
    return ZSTD_isError(result) ? result : out.pos;
}

// encodeSave with the known grid either given as codes in place or read from the world.
bool encodeGrids(const SavedState& state, const uint8_t* knownCells, const World* knownWorld,
                 const uint8_t* visitCells, std::vector<uint8_t>& bytes, std::string& message) {
    uint64_t grid = saveGridBytes(state.world);
    if (grid == 0 || (!knownCells && !knownWorld) || !visitCells) {
        message = "the world is too large to save";
        return false;
    }
    for (const Unit& u : state.units)
        if (u.pathLast < 0 || u.pathLast >= unitWaypointSlots) {
            message = "a unit's path does not fit its waypoints";
            return false;
        }
    try {
        std::vector<uint8_t> body;
        ByteWriter w{body};
        writeState(w, state);
        Section sections[sectionCount] = {
            {body.size(), body.size(), crcOf(body.data(), body.size())}, {}, {}};
        const uint8_t* grids[2] = {knownCells, visitCells};
        // The bound is some 44 MB for the game's world while a frame takes some 30 KB: an uninitialised
        // buffer costs only the pages zstd writes, where a vector's zero fill would touch them all.
        size_t bound = ZSTD_compressBound((size_t)grid);
        std::unique_ptr<uint8_t[]> frame(new uint8_t[bound]);
        for (int i = 0; i < 2; i++) {
            size_t stored = i == 0 && !knownCells
                                ? compressKnownWorld(*knownWorld, frame.get(), bound)
                                : ZSTD_compress(frame.get(), bound, grids[i], (size_t)grid, zstdLevel);
            if (ZSTD_isError(stored)) {
                message = std::string("cannot compress the save: ") + ZSTD_getErrorName(stored);
                return false;
            }
            body.insert(body.end(), frame.get(), frame.get() + stored);
            sections[i + 1] = {stored, grid, crcOf(frame.get(), stored)};
        }
        std::vector<uint8_t> out;
        out.reserve(saveHeaderBytes + body.size());
        ByteWriter h{out};
        writeHeader(h, state, sections);
        out.insert(out.end(), body.begin(), body.end());
        bytes.swap(out);
    } catch (const std::bad_alloc&) {
        message = "not enough memory to save";
        return false;
    }
    return true;
}

} // namespace

bool encodeSave(const SavedState& state, const uint8_t* knownCells, const uint8_t* visitCells,
                std::vector<uint8_t>& bytes, std::string& message) {
    return encodeGrids(state, knownCells, nullptr, visitCells, bytes, message);
}

bool encodeWorldSave(const SavedState& state, const World& world, std::vector<uint8_t>& bytes,
                     std::string& message) {
    const bool fits = gridFitsWorld(world, world.knownGrid) && world.sizeX == state.world.sizeX &&
                      world.sizeZ == state.world.sizeZ && world.height == state.world.height;
    if (!fits) {
        message = "the world is too large to save";
        return false;
    }
    return encodeGrids(state, nullptr, &world, world.visitGrid.cells, bytes, message);
}

bool decodeSaveSummary(const uint8_t* bytes, size_t size, SaveSummary& summary, std::string& message) {
    Header h;
    if (!readHeader(bytes, size, h, message)) return false;
    summary = h.summary;
    return true;
}

bool decodeSaveLength(const uint8_t* bytes, size_t size, uint64_t& fileBytes, std::string& message) {
    Header h;
    if (!readHeader(bytes, size, h, message)) return false;
    fileBytes = saveHeaderBytes;
    for (const Section& s : h.sections) fileBytes += s.storedBytes;
    return true;
}

bool decodeSave(const uint8_t* bytes, size_t size, const WorldIdentity* expected, SavedGame& game,
                std::string& message) {
    Header h;
    if (!readHeader(bytes, size, h, message)) return false;
    uint64_t total = saveHeaderBytes;
    for (const Section& s : h.sections) total += s.storedBytes;
    if (size < total) {
        message =
            "the save is cut short (" + std::to_string(size) + " of " + std::to_string(total) + " bytes)";
        return false;
    }
    if (size > total) {
        message = "the save has " + std::to_string(size - total) + " bytes too many";
        return false;
    }
    const WorldIdentity& id = h.world;
    if (expected &&
        (id.sizeX != expected->sizeX || id.sizeZ != expected->sizeZ || id.height != expected->height ||
         id.terrainLow != expected->terrainLow || id.waterLevel != expected->waterLevel ||
         id.high != expected->high || id.checksum != expected->checksum)) {
        message = "the save belongs to another world";
        return false;
    }
    const uint8_t* at = bytes + saveHeaderBytes;
    static const char* const sectionNames[sectionCount] = {"state", "known world", "visit counts"};
    for (int i = 0; i < sectionCount; i++) {
        if (crcOf(at, (size_t)h.sections[i].storedBytes) != h.sections[i].crc) {
            message = std::string("the save's ") + sectionNames[i] + " section is damaged (checksum)";
            return false;
        }
        at += h.sections[i].storedBytes;
    }
    SavedGame loaded;
    loaded.state.world = id;
    loaded.state.savedAtSeconds = h.summary.savedAtSeconds;
    loaded.state.gameTimeMs = h.summary.gameTimeMs;
    at = bytes + saveHeaderBytes;
    if (!readState(at, (size_t)h.sections[0].storedBytes, h.version, loaded.state, message)) return false;
    at += h.sections[0].storedBytes;
    if (!inflateGrids(at, h, loaded, message)) return false;
    game = std::move(loaded);
    return true;
}
