// saves/replay_file.cpp — encoding and checking the replay format, and the replays folder.
#include "saves/replay_file.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "saves/byte_cursor.h"
#include "saves/file_store.h"

namespace {

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

const uint8_t replayMagic[8] = {'N', 'H', 'r', 'p', 'l', 'a', 'y', 0x1a}; // 0x1a catches text mangling
// Eight four-byte fields make 32 bytes and the first id brings it to 36. readCommands takes the id
// off again, since a command may name no units.
constexpr size_t commandFixedBytes = 36;   // ranAt, tick, side, kind, x, y, z, unit count, first id
constexpr size_t checkpointBytes = 12;     // tick, hash
// 4 + 4 + 8 + 4 + 8 for the start and two counts of 4 give 36.
constexpr size_t payloadFixedBytes = 36;   // kind, start tick, start hash, end tick, save size, two counts
const char* const replayPrefix = "replay-";
const char* const replaySuffix = ".replay";

using Cursor = ByteCursor;

// ---------------------------------------------------------------------------------------------------
// Decoding
// ---------------------------------------------------------------------------------------------------

// One command, its ticks within the match and not before the command ahead of it.
bool readCommand(Cursor& c, const Replay& r, int32_t previous, ReplayCommand& out, std::string& message) {
    // The reads follow the order in which encodeReplay puts the fields; changing one side alone
    // shifts every field after it.
    out.ranAt = readI32(c);
    SimCommand& s = out.command;
    s.tick = readI32(c);
    s.side = readI32(c);
    s.kind = (CommandKind)readI32(c);
    s.target.x = readI32(c);
    s.target.y = readI32(c);
    s.target.z = readI32(c);
    const uint32_t count = (uint32_t)readLittle(c, 4);
    if (c.failed) return message = "a command is cut short", false;
    // The start tick itself is excluded, the end tick is not, and equal ticks pass because one
    // tick may take several commands. With a match from 100 to 160, ranAt may be 101 to 160; after
    // a command at 120, another 120 passes and 119 is refused. The stamped tick, side and kind are
    // taken as they stand.
    if (out.ranAt <= r.startTick || out.ranAt > r.endTick || out.ranAt < previous)
        return message = "a command's tick lies outside the match or before the one ahead of it", false;
    // Tested before the resize, so a damaged count cannot ask for memory the file does not back:
    // with 10 bytes left, a count of 3 needs 12 and is refused.
    if (count > maxReplayCommandUnits || (uint64_t)count * 4 > c.left)
        return message = "a command names more units than the file holds", false;
    s.units.resize(count);
    for (uint32_t i = 0; i < count; i++) s.units[i] = readI32(c);
    return true;
}

bool readCommands(Cursor& c, Replay& r, std::string& message) {
    const uint32_t count = (uint32_t)readLittle(c, 4);
    // A lower bound of 32 bytes per command, enough to limit the resize: 320 bytes left admit at
    // most 10 commands. Ids and checkpoints also lie in those bytes, so this cannot be an
    // equality. The product is taken in 64 bits because a 32-bit one could wrap.
    if (c.failed || (uint64_t)count * (commandFixedBytes - 4) > c.left)
        return message = "more commands than the file holds", false;
    r.commands.resize(count);
    int32_t previous = r.startTick;
    for (ReplayCommand& command : r.commands) {
        if (!readCommand(c, r, previous, command, message)) return false;
        previous = command.ranAt;
    }
    return true;
}

bool readCheckpoints(Cursor& c, Replay& r, std::string& message) {
    const uint32_t count = (uint32_t)readLittle(c, 4);
    // Checkpoints come last and have a fixed size, so they must use up the payload exactly: 3 of
    // them need 36 bytes, and a 37th is refused as left over.
    if (c.failed || (uint64_t)count * checkpointBytes != c.left)
        return message = "the checkpoints do not fill the rest of the file", false;
    r.checkpoints.resize(count);
    int32_t previous = r.startTick;
    for (ReplayCheckpoint& p : r.checkpoints) {
        p.tick = readI32(c);
        p.hash = readLittle(c, 8);
        // Strictly rising, unlike the commands: a tick has at most one checkpoint.
        // everyCommandTickChecked relies on this order.
        if (p.tick <= previous || p.tick > r.endTick)
            return message = "a checkpoint's tick lies outside the match or out of order", false;
        previous = p.tick;
    }
    return true;
}

// From version 2 on, every tick that ran a command was checked: both lists rise, so one walk over them.
bool everyCommandTickChecked(const Replay& r) {
    size_t p = 0;
    for (const ReplayCommand& command : r.commands) {
        while (p < r.checkpoints.size() && r.checkpoints[p].tick < command.ranAt) p++;
        // A match leaves p where it is, so further commands of the same tick find the same
        // checkpoint. Commands at 5, 5, 9 pass against checkpoints 5, 9, 20; without the 9, p
        // stops at 20 and the replay is refused.
        if (p == r.checkpoints.size() || r.checkpoints[p].tick != command.ranAt) return false;
    }
    return true;
}

// The payload after its checksum has held: the start, then the commands, then the checkpoints.
bool readPayload(Cursor& c, Replay& r, std::string& message) {
    const int32_t kind = readI32(c);
    r.startTick = readI32(c);
    r.startHash = readLittle(c, 8);
    r.endTick = readI32(c);
    const uint64_t saveBytes = readLittle(c, 8);
    if (c.failed) return message = "the start is cut short", false;
    // Compared as a plain integer, so that only a known kind is ever cast to ReplayStart.
    if (kind != (int32_t)ReplayStart::StartWorld && kind != (int32_t)ReplayStart::Save)
        return message = "an unknown kind of start", false;
    r.start = (ReplayStart)kind;
    // Both ticks are known to be non-negative and in order after this, so the subtraction on the
    // next line cannot overflow. Equal ticks pass: a match in which no tick ran.
    if (r.startTick < 0 || r.endTick < r.startTick) return message = "the match ends before it begins", false;
    if (r.endTick - r.startTick > maxReplayTicks) return message = "the match is longer than a day", false;
    // A save start needs bytes and a start world must have none. The size is held against what is
    // left before the copy below reads that far.
    if ((r.start == ReplayStart::Save) != (saveBytes > 0) || saveBytes > c.left)
        return message = "the start's save does not match its kind or the file", false;
    // The save is copied in one piece past the read functions, so the cursor's position and
    // remaining count must be moved together by hand.
    r.save.assign(c.at, c.at + saveBytes);
    c.at += saveBytes;
    c.left -= (size_t)saveBytes;
    // Commands must be read first, as they lie first; both readers need startTick and endTick set
    // already.
    if (!readCommands(c, r, message) || !readCheckpoints(c, r, message)) return false;
    if (r.version >= 2 && !everyCommandTickChecked(r))
        return message = "a command's tick has no checkpoint", false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

uint32_t replayPayloadChecksum(const uint8_t* payload, size_t size) {
    return (uint32_t)crc32_z(0, payload, size);
}

void encodeReplay(const Replay& replay, std::vector<uint8_t>& bytes) {
    // The payload is built apart because the header ahead of it holds its size and checksum.
    std::vector<uint8_t> p;
    p.reserve(payloadFixedBytes + replay.save.size() + replay.commands.size() * commandFixedBytes +
              replay.checkpoints.size() * checkpointBytes);
    putI32(p, (int32_t)replay.start);
    putI32(p, replay.startTick);
    putLittle(p, replay.startHash, 8);
    putI32(p, replay.endTick);
    putLittle(p, replay.save.size(), 8);
    p.insert(p.end(), replay.save.begin(), replay.save.end());
    putLittle(p, replay.commands.size(), 4);
    // Written in the order given, without checks; decodeReplay refuses a replay whose ticks are
    // out of order.
    for (const ReplayCommand& c : replay.commands) {
        const SimCommand& s = c.command;
        for (int32_t v : {c.ranAt, s.tick, s.side, (int32_t)s.kind, s.target.x, s.target.y, s.target.z})
            putI32(p, v);
        putLittle(p, s.units.size(), 4);
        for (int32_t id : s.units) putI32(p, id);
    }
    putLittle(p, replay.checkpoints.size(), 4);
    for (const ReplayCheckpoint& c : replay.checkpoints) {
        putI32(p, c.tick);
        putLittle(p, c.hash, 8);
    }
    bytes.assign(replayMagic, replayMagic + sizeof replayMagic);
    // The replay's own version, not the newest, so a version 1 replay is written back as version
    // 1.
    putLittle(bytes, replay.version, 4);
    putLittle(bytes, p.size(), 8);
    putLittle(bytes, replayPayloadChecksum(p.data(), p.size()), 4);
    bytes.insert(bytes.end(), p.begin(), p.end());
}

bool decodeReplay(const uint8_t* bytes, size_t size, Replay& replay, std::string& message) {
    if (!bytes || size < replayHeaderBytes || std::memcmp(bytes, replayMagic, sizeof replayMagic) != 0)
        return message = "not a replay file", false;
    // The 16 bytes after the magic are exactly the 4 + 8 + 4 read here, so these reads cannot run
    // short.
    Cursor header{bytes + sizeof replayMagic, replayHeaderBytes - sizeof replayMagic, false};
    const uint32_t version = (uint32_t)readLittle(header, 4);
    const uint64_t payloadBytes = readLittle(header, 8);
    const uint32_t checksum = (uint32_t)readLittle(header, 4);
    if (version < oldestReplayFormatVersion || version > replayFormatVersion)
        return message = "replay format version " + std::to_string(version) + " is not known", false;
    // The size is at least the header's by now, so the subtraction cannot wrap.
    if (payloadBytes != size - replayHeaderBytes || size > maxReplayBytes)
        return message = "the file's size is not the one its header gives", false;
    const uint8_t* payload = bytes + replayHeaderBytes;
    if (replayPayloadChecksum(payload, (size_t)payloadBytes) != checksum)
        return message = "the file is damaged (checksum)", false;
    // Decoded into a local and moved out only on success, which keeps the caller's replay
    // untouched on a fault.
    Replay read;
    read.version = version;
    Cursor c{payload, (size_t)payloadBytes, false};
    if (!readPayload(c, read, message)) return false;
    replay = std::move(read);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// The folder
// ---------------------------------------------------------------------------------------------------

namespace {

// Exactly writeReplayFile's names, "replay-" 8 digits "-" 6 digits "-" 2 digits ".replay": the folder's
// other files are never counted or removed.
bool isReplayName(const std::string& name) {
    const char* shape = "replay-########-######-##.replay";
    if (name.size() != std::strlen(shape)) return false;
    // A '#' in the shape stands for one digit; every other character must match itself.
    for (size_t i = 0; i < name.size(); i++)
        if (shape[i] == '#' ? (name[i] < '0' || name[i] > '9') : name[i] != shape[i]) return false;
    return true;
}

} // namespace

std::vector<std::string> listReplayNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir))
        if (isReplayName(entry->d_name)) names.push_back(entry->d_name);
    closedir(dir);
    // readdir promises no order. The digits have fixed widths, so sorting by name sorts by date,
    // then by number.
    std::sort(names.begin(), names.end());
    return names;
}

// The date's name for the file; a name already taken (two matches ended within a second) gets the
// next number.
bool writeReplayFile(const std::string& folder, int64_t nowSeconds, const std::vector<uint8_t>& bytes,
                     std::string& path, std::string& message) {
    if (!makeFolders(folder, message)) return false;
    const time_t now = (time_t)nowSeconds;
    std::tm utc{};
    gmtime_r(&now, &utc);
    char date[32];
    std::strftime(date, sizeof date, "%Y%m%d-%H%M%S", &utc);
    struct stat seen;
    // Stops at 99 because isReplayName accepts exactly two digits here.
    for (int n = 0; n < 100; n++) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%s-%02d%s", replayPrefix, date, n, replaySuffix);
        path = folder + "/" + name;
        // lstat does not follow links, so a link that leads nowhere still counts as a taken name.
        if (lstat(path.c_str(), &seen) == 0) continue;
        if (!writeFileAtomically(path, bytes.data(), bytes.size(), message)) return false;
        const std::vector<std::string> names = listReplayNames(folder);
        // Listed after the write, so the new file counts among those kept. Of 23 names, 0, 1 and 2
        // go; adding on the left avoids an unsigned wrap when there are fewer than keptReplays. A
        // failed unlink does not fail the write.
        for (size_t i = 0; i + keptReplays < names.size(); i++) unlink((folder + "/" + names[i]).c_str());
        return true;
    }
    message = "a hundred replays are dated this second already";
    return false;
}
