// saves/mission_file.cpp — the mission file's parser: one keyword per line, checked as it is read.
#include "saves/mission_file.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "saves/file_store.h"
#include "sim/commands.h"

namespace {

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

// One line being read: its words, where each begins (for the free text after them), and the first fault.
struct LineReader {
    // One reader serves the whole file: the number runs on from line to line, while the text,
    // words and fault are set anew for each.
    int32_t number;   // 1-based line of the file
    std::string text; // the line, without its end
    std::vector<std::string> words;
    std::vector<size_t> starts; // offset of each word in text
    std::string fault;          // empty while the line is good
};

// Words of the mission's later kinds: known, so that a file naming them is told why it is refused.
const char* const laterKeywords[] = {"cells", "camp", "stock", "opponent"};
// These lists are looked at only after the supported words, and change nothing but the message: a
// listed word is refused just as an unknown one is.
const char* const laterTriggers[] = {"destroyed", "dug", "placed", "stock"};
const char* const laterActions[] = {"give", "start"};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

void splitWords(LineReader& r) {
    // The reader still holds the previous line's words.
    r.words.clear();
    r.starts.clear();
    size_t i = 0;
    while (i < r.text.size()) {
        while (i < r.text.size() && (r.text[i] == ' ' || r.text[i] == '\t')) ++i;
        // Blanks at the line's end stop here instead of adding an empty word. No word is ever
        // empty, which lets other functions look at a word's first character without a test.
        if (i >= r.text.size()) break;
        const size_t begin = i;
        while (i < r.text.size() && r.text[i] != ' ' && r.text[i] != '\t') ++i;
        r.words.push_back(r.text.substr(begin, i - begin));
        // The offset lets restText go back to the line as written: "unit 0  5" has its words at 0,
        // 5 and 8.
        r.starts.push_back(begin);
    }
}

bool fail(LineReader& r, const std::string& why) {
    // The first reason is kept, so a precise one from a helper is not replaced by a later one. The
    // result is always false, so that callers can fail and return in one statement.
    if (r.fault.empty()) r.fault = why;
    return false;
}

bool listed(const std::string& word, const char* const* list, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (word == list[i]) return true;
    return false;
}

// Word `at` as a whole decimal number within lo..hi.
bool number(LineReader& r, size_t at, int64_t lo, int64_t hi, int32_t& out) {
    // Callers may ask for a word past the line's end; it is reported here, so not every caller has
    // to count words first.
    if (at >= r.words.size()) return fail(r, "a number is missing");
    const std::string& w = r.words[at];
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(w.c_str(), &end, 10);
    // strtoll alone would take "+5", and would stop quietly at the x of "12x"; the tests of the
    // first character and of *end refuse both. A lone "-" fails too, because *end is then the '-'
    // itself, and errno tells of a value too large for long long.
    if (w.empty() || *end != 0 || errno != 0 || !(w[0] == '-' || (w[0] >= '0' && w[0] <= '9')))
        return fail(r, "bad number \"" + w + "\"");
    if (v < lo || v > hi)
        return fail(r, "number " + w + " outside " + std::to_string(lo) + ".." + std::to_string(hi));
    // The cast loses nothing as long as lo and hi fit in 32 bits, which every caller has to see
    // to. On failure `out` is left alone.
    out = (int32_t)v;
    return true;
}

// The free text from word `at` to the line's end; it may not be empty.
bool restText(LineReader& r, size_t at, std::string& out) {
    if (at >= r.words.size()) return fail(r, "text is missing");
    // Cut from the line and not joined from the words, so spacing inside the text is kept. It
    // begins with a word, so trimming the end can never empty it.
    out = r.text.substr(r.starts[at]);
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
    return true;
}

bool wordCount(LineReader& r, size_t count) {
    // `count` includes the keyword, hence the - 1: "world" asks for 7 words and the message says 6
    // values. The line must have at least one word.
    if (r.words.size() < count)
        return fail(r, "\"" + r.words[0] + "\" needs " + std::to_string(count - 1) + " values");
    if (r.words.size() > count) return fail(r, "unexpected \"" + r.words[count] + "\"");
    return true;
}

struct FileReader {
    // The mission is built up here and handed to the caller only when the whole file has passed.
    MissionDefinition mission{};
    int32_t worldGiven = 0; // truth value: the world line has been read, so boxes can be checked
};

bool side(LineReader& r, size_t at, int32_t& out) {
    int32_t v;
    // The wide range lets a plain wrong side through to the next test, so -1 is reported as
    // "unknown side -1" and not as a number out of range.
    if (!number(r, at, -1000000, 1000000, v)) return false;
    if (v < 0 || v >= sideCount) return fail(r, "unknown side " + r.words[at]);
    out = v;
    return true;
}

// Six numbers from word `at`: two corners, put in order, inside the world's interior.
bool box(FileReader& f, LineReader& r, size_t at, MissionBox& out) {
    // The world's size is needed for the check below, so the world line must stand above every
    // line with a box.
    if (!f.worldGiven) return fail(r, "a box before the world line");
    int32_t v[6];
    // As with sides, these limits are only wide bounds that keep the coordinates small; whether
    // the box fits is told by boxInWorld below.
    for (int i = 0; i < 6; ++i)
        if (!number(r, at + i, -1000000, 1000000, v[i])) return false;
    // Each axis is ordered by itself, so any two opposite corners will do: 9 4 2 and 3 6 8 become
    // min 3 4 2 and max 9 6 8.
    out.min = Cell(v[0] < v[3] ? v[0] : v[3], v[1] < v[4] ? v[1] : v[4], v[2] < v[5] ? v[2] : v[5]);
    out.max = Cell(v[0] < v[3] ? v[3] : v[0], v[1] < v[4] ? v[4] : v[1], v[2] < v[5] ? v[5] : v[2]);
    const MissionWorld& w = f.mission.world;
    if (!boxInWorld(out, w.sizeX, w.height, w.sizeZ)) return fail(r, "box outside the world");
    return true;
}

int32_t findObjective(const FileReader& f, const std::string& name) {
    // Rules and actions keep an objective as its index in this list, so entries may only be added
    // at the end, never moved or removed.
    const auto& list = f.mission.rules.objectives;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name) return (int32_t)i;
    return -1;
}

bool objectiveNamed(FileReader& f, LineReader& r, size_t at, int32_t& out) {
    if (at >= r.words.size()) return fail(r, "an objective's name is missing");
    // Only objectives read so far are found: an objective's line must come before the rules and
    // actions that name it.
    out = findObjective(f, r.words[at]);
    return out >= 0 || fail(r, "unknown objective \"" + r.words[at] + "\"");
}

bool readWorld(FileReader& f, LineReader& r) {
    if (f.worldGiven) return fail(r, "a second world line");
    if (!wordCount(r, 7)) return false;
    MissionWorld& w = f.mission.world;
    // The order matters, as later limits use earlier values: the height bounds the three levels,
    // and low is the least value of high. With height 40 and low 10, high must be 10..40. The file
    // gives sizeX, sizeZ and then height.
    if (!number(r, 1, 16, maxMissionWorldSize, w.sizeX) || !number(r, 2, 16, maxMissionWorldSize, w.sizeZ) ||
        !number(r, 3, 8, 255, w.height) || !number(r, 4, 1, w.height, w.low) ||
        !number(r, 5, 1, w.height, w.waterLevel) || !number(r, 6, w.low, w.height, w.high))
        return false;
    f.worldGiven = -1;
    return true;
}

bool readUnit(FileReader& f, LineReader& r) {
    if (!f.worldGiven) return fail(r, "a unit before the world line");
    if (!wordCount(r, 5)) return false;
    if ((int32_t)f.mission.units.size() >= maxMissionUnits) return fail(r, "more than 1000 units");
    MissionUnit u{};
    int32_t x, y, z;
    if (!side(r, 1, u.side) || !number(r, 2, -1000000, 1000000, x) || !number(r, 3, -1000000, 1000000, y) ||
        !number(r, 4, -1000000, 1000000, z))
        return false;
    u.cell = Cell(x, y, z);
    const MissionWorld& w = f.mission.world;
    // Two cells tall: the head must be inside the world too.
    if (!boxInWorld({u.cell, Cell(x, y + 1, z)}, w.sizeX, w.height, w.sizeZ))
        return fail(r, "unit outside the world");
    // The place in this list is the unit's number in rules, counted from 1: the third unit line is
    // unit 3.
    f.mission.units.push_back(u);
    return true;
}

// objective NAME shown|hidden [optional] TEXT
bool readObjective(FileReader& f, LineReader& r) {
    if (r.words.size() < 4) return fail(r, "\"objective\" needs a name, shown or hidden, and its text");
    MissionObjective o{};
    o.name = r.words[1];
    // Names must be unique, since a lookup by name gives the first match and could never reach a
    // second one.
    if (findObjective(f, o.name) >= 0) return fail(r, "a second objective \"" + o.name + "\"");
    if (r.words[2] == "shown")
        o.shown = ObjectiveShown::Shown;
    else if (r.words[2] == "hidden")
        o.shown = ObjectiveShown::Hidden;
    else
        return fail(r, "\"" + r.words[2] + "\" is neither shown nor hidden");
    size_t textAt = 3;
    // The word right after shown or hidden is taken as the flag, so an objective's text cannot
    // begin with "optional". With nothing after the flag, restText reports the missing text.
    if (r.words[3] == "optional") {
        o.optional = -1;
        textAt = 4;
    }
    if (!restText(r, textAt, o.text)) return false;
    f.mission.rules.objectives.push_back(o);
    return true;
}

// rule when TRIGGER ...: the rule's actions follow on "do" lines.
bool readTrigger(FileReader& f, LineReader& r) {
    if (r.words.size() < 3 || r.words[1] != "when") return fail(r, "\"rule\" needs \"when\" and a trigger");
    MissionRule rule{};
    const std::string& kind = r.words[2];
    if (kind == "tick") {
        rule.when = TriggerKind::TickReached;
        if (!wordCount(r, 4) || !number(r, 3, 1, 24 * 60 * 60 * 20, rule.tick)) return false;
    } else if (kind == "enter") {
        // rule when enter SIDE box [COUNT | all] | rule when enter unit ID box
        rule.when = TriggerKind::UnitsInBox;
        // Without a count, one unit of the side in the box is enough; 0 stands for "all".
        rule.count = 1;
        // The fourth word tells the two forms apart, because the length cannot: a unit's form has
        // 11 words, and so has a side's form with a count.
        if (r.words.size() > 3 && r.words[3] == "unit") {
            if (!wordCount(r, 11)) return false;
            if (!number(r, 4, 1, maxMissionUnits, rule.unit)) return false;
            // Checked against the units read so far, so the unit's line must stand above the rule.
            // This also keeps the index below within the list.
            if (rule.unit > (int32_t)f.mission.units.size()) return fail(r, "unknown unit " + r.words[4]);
            // The rule names no side in this form; it takes the unit's own.
            rule.side = f.mission.units[(size_t)rule.unit - 1].side;
            if (!box(f, r, 5, rule.box)) return false;
        } else {
            if (r.words.size() != 10 && r.words.size() != 11)
                return fail(r, "\"enter\" needs a side, a box and perhaps a count");
            if (!side(r, 3, rule.side) || !box(f, r, 4, rule.box)) return false;
            if (r.words.size() == 11) {
                if (r.words[10] == "all")
                    rule.count = 0;
                else if (!number(r, 10, 1, maxMissionUnits, rule.count))
                    return false;
            }
        }
    } else if (kind == "gone") {
        rule.when = TriggerKind::SideGone;
        if (!wordCount(r, 4) || !side(r, 3, rule.side)) return false;
    } else if (kind == "seen") {
        rule.when = TriggerKind::BoxSeen;
        if (!wordCount(r, 10) || !side(r, 3, rule.side) || !box(f, r, 4, rule.box)) return false;
        if (rule.side != playerSide)
            return fail(r, "\"seen\" by a side other than the player's is not yet supported");
        // Both corners belong to the box, hence each + 1: from 1 1 1 to 4 2 8 is 4 * 2 * 8 = 64
        // cells. The cast on the first factor makes the whole product 64-bit.
        const int64_t cells = (int64_t)(rule.box.max.x - rule.box.min.x + 1) *
                              (rule.box.max.y - rule.box.min.y + 1) * (rule.box.max.z - rule.box.min.z + 1);
        if (cells > maxSeenBoxCells) return fail(r, "a \"seen\" box of more than 65536 cells");
    } else if (kind == "done") {
        rule.when = TriggerKind::ObjectiveDone;
        if (!wordCount(r, 4) || !objectiveNamed(f, r, 3, rule.objective)) return false;
    } else if (listed(kind, laterTriggers, sizeof laterTriggers / sizeof *laterTriggers)) {
        return fail(r, "trigger \"" + kind + "\" is not yet supported");
    } else {
        return fail(r, "unknown trigger \"" + kind + "\"");
    }
    // Reached only when a branch has accepted the line. From here on this is the last rule, the
    // one that following "do" lines add to.
    f.mission.rules.rules.push_back(rule);
    return true;
}

// do ACTION ...: one action of the last rule.
bool readAction(FileReader& f, LineReader& r) {
    // An action belongs to the latest rule above it, even with other lines, such as a unit's, in
    // between.
    if (f.mission.rules.rules.empty()) return fail(r, "\"do\" before any rule");
    if (r.words.size() < 2) return fail(r, "\"do\" needs an action");
    MissionAction a{};
    const std::string& kind = r.words[1];
    if (kind == "message") {
        a.kind = ActionKind::ShowMessage;
        std::string text;
        if (!restText(r, 2, text)) return false;
        // The action keeps the message's index, so the size is taken before the push: the first
        // message gets 0.
        a.text = (int32_t)f.mission.rules.messages.size();
        f.mission.rules.messages.push_back(text);
    } else if (kind == "add" || kind == "complete" || kind == "fail") {
        a.kind = kind == "add"        ? ActionKind::AddObjective
                 : kind == "complete" ? ActionKind::CompleteObjective
                                      : ActionKind::FailObjective;
        if (!wordCount(r, 3) || !objectiveNamed(f, r, 2, a.objective)) return false;
    } else if (kind == "reveal") {
        a.kind = ActionKind::RevealBox;
        if (!wordCount(r, 8) || !box(f, r, 2, a.box)) return false;
    } else if (kind == "win" || kind == "lose") {
        a.kind = kind == "win" ? ActionKind::Win : ActionKind::Lose;
        if (!wordCount(r, 2)) return false;
    } else if (listed(kind, laterActions, sizeof laterActions / sizeof *laterActions)) {
        return fail(r, "action \"" + kind + "\" is not yet supported");
    } else {
        return fail(r, "unknown action \"" + kind + "\"");
    }
    f.mission.rules.rules.back().actions.push_back(a);
    return true;
}

// solution FILE TICK HASH: the hash in 16 hexadecimal digits.
bool readSolution(FileReader& f, LineReader& r) {
    if (!wordCount(r, 4)) return false;
    const std::string& name = r.words[1];
    // The name must be a plain one in a single folder: a '/' anywhere or a leading '.' is refused,
    // which covers "..", too.
    if (name.find('/') != std::string::npos || name[0] == '.')
        return fail(r, "the solution's file name \"" + name + "\" names another folder");
    if (!number(r, 2, 1, 24 * 60 * 60 * 20, f.mission.solutionTick)) return false;
    const std::string& hex = r.words[3];
    // Sixteen hexadecimal digits are exactly 64 bits, so after this test strtoull below can
    // neither overflow nor stop early.
    if (hex.size() != 16 || hex.find_first_not_of("0123456789abcdef") != std::string::npos)
        return fail(r, "bad hash \"" + hex + "\": 16 lower-case hexadecimal digits");
    f.mission.solution = name;
    f.mission.solutionHash = std::strtoull(hex.c_str(), nullptr, 16);
    return true;
}

bool readLine(FileReader& f, LineReader& r) {
    const std::string& key = r.words[0];
    MissionDefinition& m = f.mission;
    if (key == "title") {
        // restText never gives an empty title, so a title that is not empty proves that one was
        // read.
        if (!m.title.empty()) return fail(r, "a second title");
        return restText(r, 1, m.title);
    }
    if (key == "briefing") {
        std::string line;
        if (!restText(r, 1, line)) return false;
        // Each briefing line adds one line to the text, joined with a newline. A bare "briefing"
        // is a fault, so an empty line cannot be made this way.
        m.briefing += (m.briefing.empty() ? "" : "\n") + line;
        return true;
    }
    if (key == "world") return readWorld(f, r);
    if (key == "unit") return readUnit(f, r);
    if (key == "objective") return readObjective(f, r);
    if (key == "rule") return readTrigger(f, r);
    if (key == "do") return readAction(f, r);
    if (key == "solution") return readSolution(f, r);
    if (listed(key, laterKeywords, sizeof laterKeywords / sizeof *laterKeywords))
        return fail(r, "\"" + key + "\" is not yet supported");
    return fail(r, "unknown keyword \"" + key + "\"");
}

// What a file must hold as a whole, checked after its last line.
bool wholeFileFault(const FileReader& f, std::string& why) {
    // `why` must come in empty: the loop over the rules uses it to keep the first reason found. A
    // solution line is not asked for.
    const MissionDefinition& m = f.mission;
    if (m.title.empty())
        why = "no title";
    else if (!f.worldGiven)
        why = "no world line";
    else if (m.units.empty())
        why = "no unit";
    else if (m.rules.rules.empty())
        why = "no rule";
    // Known only at the end, because a rule's actions follow on later lines.
    for (const MissionRule& rule : m.rules.rules)
        if (why.empty() && rule.actions.empty()) why = "a rule without a \"do\" line";
    return !why.empty();
}

} // namespace

bool parseMission(const std::string& text, MissionDefinition& mission, std::string& message) {
    if (text.size() > maxMissionFileBytes) {
        message = "the mission is larger than 1 MiB";
        return false;
    }
    FileReader f;
    LineReader r{};
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // A last line without a newline ends with the text; `at` then passes the size and the loop
        // stops. A newline at the very end starts no further line.
        if (end == std::string::npos) end = text.size();
        r.number += 1;
        r.text = text.substr(at, end - at);
        at = end + 1;
        // Files with CR LF line ends read the same, and the CR does not count towards the line's
        // length.
        if (!r.text.empty() && r.text.back() == '\r') r.text.pop_back();
        r.fault.clear();
        if (r.text.size() > maxMissionLineBytes)
            fail(r, "a line longer than 2000 bytes");
        else if (r.text.find('\0') != std::string::npos)
            fail(r, "a zero byte");
        else {
            splitWords(r);
            // Blank lines and comments still count in the line number. '#' opens a comment only as
            // the first character after blanks; later in a line it is ordinary text.
            if (r.words.empty() || r.words[0][0] == '#') continue;
            // The result is not needed: every refusal goes through fail, so r.fault tells.
            readLine(f, r);
        }
        if (!r.fault.empty()) {
            message = "line " + std::to_string(r.number) + ": " + r.fault;
            return false;
        }
    }
    std::string why;
    if (wholeFileFault(f, why)) {
        message = "the mission has " + why;
        return false;
    }
    // The only write to the caller's mission, so after a failure it still holds what it held
    // before.
    mission = f.mission;
    return true;
}

// Read as every file of the game is read: a FIFO or a device is refused at once, never waited on.
bool readMissionFile(const std::string& path, MissionDefinition& mission, std::string& message) {
    std::vector<uint8_t> bytes;
    bool missing = false;
    // A missing file is a failure like any other here, so `missing` is not looked at, and the
    // message goes on as it came.
    if (!readFileBounded(path, maxMissionFileBytes, bytes, missing, message)) return false;
    // Built from the two iterators, the string keeps any zero bytes, so the parser can refuse them
    // by line instead of the text ending early.
    if (!parseMission(std::string(bytes.begin(), bytes.end()), mission, message)) {
        message = "the mission \"" + path + "\": " + message;
        return false;
    }
    return true;
}
