// saves/settings_file.cpp — reading and writing settings.ini.
#include "saves/settings_file.h"

#include <cctype>
#include <cstdlib>

#include "saves/file_store.h"

namespace {

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

const char* const fileTitle = "# namehere settings: key = value; unknown keys are kept";
const std::string keyPrefix = "key.";

enum ValueKind { Truth, SwapFlag, Volume, WindowSide, FrameCap, HudScale, Corner };

// The words of the two Layout settings, by value: scales in percent, corners by number.
struct Word {
    int32_t value;
    const char* text;
};
const Word scaleWords[] = {{100, "1x"}, {150, "1.5x"}, {200, "2x"}};
const Word cornerWords[] = {{0, "bottom right"}, {1, "bottom left"}, {2, "top right"}, {3, "top left"}};

template <size_t N> bool readWord(const Word (&words)[N], const std::string& text, int32_t& value) {
    for (const Word& w : words)
        if (text == w.text) {
            value = w.value;
            return true;
        }
    return false;
}

template <size_t N> std::string wordOf(const Word (&words)[N], int32_t value) {
    for (const Word& w : words)
        if (w.value == value) return w.text;
    return words[0].text;
}

template <size_t N> std::string wordList(const Word (&words)[N]) {
    std::string list;
    for (size_t i = 0; i < N; i++)
        list += std::string(i == 0 ? "" : i + 1 == N ? " or " : ", ") + words[i].text;
    return list;
}

// One plain setting: its name in the file, what it holds and where it lives in the record.
struct Field {
    // The parser lowers each key before comparing it with this name, so a name in the table must
    // be lower case or it would never match.
    const char* name;
    ValueKind kind;
    // Exactly one of the three member pointers is set in a row; fieldOf picks the first that is
    // not null and relies on this.
    int32_t StoredSettings::*scalar;          // a field of the record itself, or
    int32_t GraphicsSettings::*graphic; // of its graphics, or
    int32_t SoundSettings::*sound;      // of its sound settings
};

const Field fields[] = {
    {"swap_control", SwapFlag, nullptr, &GraphicsSettings::swapControl, nullptr},
    {"smooth_terrain", Truth, nullptr, &GraphicsSettings::smoothTerrain, nullptr},
    {"hide_fog", Truth, nullptr, &GraphicsSettings::hideFog, nullptr},
    {"full_screen", Truth, nullptr, &GraphicsSettings::fullScreen, nullptr},
    {"invert_colours", Truth, nullptr, &GraphicsSettings::invertColours, nullptr},
    {"window_width", WindowSide, &StoredSettings::windowWidth, nullptr, nullptr},
    {"window_height", WindowSide, &StoredSettings::windowHeight, nullptr, nullptr},
    {"frame_cap", FrameCap, &StoredSettings::frameCap, nullptr, nullptr},
    {"edge_scroll_in_window", Truth, &StoredSettings::edgeScrollWindowed, nullptr, nullptr},
    {"effects_volume", Volume, nullptr, nullptr, &SoundSettings::effectsVolume},
    {"ambience_volume", Volume, nullptr, nullptr, &SoundSettings::ambienceVolume},
    {"mute", Truth, nullptr, nullptr, &SoundSettings::muted},
    {"hud_scale", HudScale, &StoredSettings::hudScale, nullptr, nullptr},
    {"minimap_corner", Corner, &StoredSettings::minimapCorner, nullptr, nullptr},
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

int32_t& fieldOf(StoredSettings& s, const Field& f) {
    if (f.scalar) return s.*(f.scalar);
    if (f.graphic) return s.graphics.*(f.graphic);
    // The sound pointer is used without a test, so a row with all three pointers null would be
    // undefined behaviour here.
    return s.sound.*(f.sound);
}

// Casting const away is harmless because the value is only read and returned as a copy.
int32_t fieldOf(const StoredSettings& s, const Field& f) { return fieldOf(const_cast<StoredSettings&>(s), f); }

std::string trimmed(const std::string& text) {
    // If the text is all blanks, both searches give npos; begin is tested before either is used in
    // arithmetic.
    size_t begin = text.find_first_not_of(" \t\r"), end = text.find_last_not_of(" \t\r");
    return begin == std::string::npos ? "" : text.substr(begin, end - begin + 1);
}

std::string lowered(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 become where char is signed.
    for (char& c : text) c = (char)std::tolower((unsigned char)c);
    return text;
}

// A whole number lo..hi written in decimal, at most nine digits so it cannot overflow.
bool readWhole(const std::string& text, int32_t lo, int32_t hi, int32_t& value) {
    // Signs, inner blanks and decimal points are refused along with anything too long; leading
    // zeros pass, so "007" reads as 7. The largest accepted text, 999999999, fits an int32_t.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    int32_t v = std::atoi(text.c_str());
    if (v < lo || v > hi) return false;
    value = v;
    return true;
}

bool readValue(ValueKind kind, const std::string& raw, int32_t& value) {
    std::string text = lowered(raw);
    switch (kind) {
    case Truth:
    case SwapFlag:
        if (text == "on" || text == "true" || text == "yes" || text == "1") {
            value = kind == SwapFlag ? 1 : -1;
            return true;
        }
        if (text == "off" || text == "false" || text == "no" || text == "0") {
            value = 0;
            return true;
        }
        return false;
    case Volume:
        return readWhole(text, 0, 100, value);
    case WindowSide:
        return readWhole(text, minWindowSide, maxWindowSide, value);
    case FrameCap:
        if (text == "display" || text == "unlimited") {
            value = text == "display" ? 0 : -1;
            return true;
        }
        return readWhole(text, minFrameCap, maxFrameCap, value);
    case HudScale:
        return readWord(scaleWords, text, value);
    case Corner:
        return readWord(cornerWords, text, value);
    }
    return false;
}

std::string valueText(ValueKind kind, int32_t value) {
    if (kind == Truth || kind == SwapFlag) return value ? "on" : "off";
    if (kind == FrameCap && value <= 0) return value == 0 ? "display" : "unlimited";
    if (kind == HudScale) return wordOf(scaleWords, value);
    if (kind == Corner) return wordOf(cornerWords, value);
    return std::to_string(value);
}

std::string expected(ValueKind kind) {
    switch (kind) {
    case Truth:
    case SwapFlag:
        return "on or off";
    case Volume:
        return "a whole number from 0 to 100";
    case WindowSide:
        return "a whole number from " + std::to_string(minWindowSide) + " to " +
               std::to_string(maxWindowSide);
    case FrameCap:
        return "display, unlimited or a whole number from " + std::to_string(minFrameCap) + " to " +
               std::to_string(maxFrameCap);
    case HudScale:
        return wordList(scaleWords);
    case Corner:
        return wordList(cornerWords);
    }
    return "";
}

// The bytes of a file quoted in a message: control bytes (a NUL among them) as \xNN, so that none cuts
// the line or moves the terminal's cursor, and at most 40 of them, so that one long line stays one line.
std::string quoted(const std::string& text) {
    const size_t shown = 40;
    std::string out;
    for (size_t i = 0; i < text.size() && i < shown; i++) {
        const unsigned char c = (unsigned char)text[i];
        if (c >= 32 && c != 127) {
            out += (char)c;
            continue;
        }
        const char* digits = "0123456789abcdef";
        out += std::string("\\x") + digits[c >> 4] + digits[c & 15];
    }
    return text.size() > shown ? out + "..." : out;
}

// The messages of one reading: the first maxSettingsMessages as they come, the rest only counted, so that
// a million bad lines neither flood the terminal nor fill the memory.
struct MessageList {
    std::vector<std::string>& out;
    size_t counted; // messages added so far
    void add(const std::string& message) {
        if (counted++ < maxSettingsMessages) out.push_back(message);
    }
    void finish() {
        if (counted > maxSettingsMessages)
            out.push_back("... and " + std::to_string(counted - maxSettingsMessages) + " more");
    }
};

// The binding of `loser` yields to the one of `winner` on the same key. Its default if that is free; for
// any action but Options no key when it is not (taking it from its holder would undo a line that works);
// Options takes Escape back regardless, and the holder yields in the next round.
void yieldBinding(KeyBindings& keys, KeyAction loser, KeyAction winner, const int32_t lineOf[],
                  const KeyBindings& defaults, MessageList& messages) {
    const std::string where =
        lineOf[loser] ? "settings.ini line " + std::to_string(lineOf[loser]) + ": " : "settings.ini: ";
    const KeyBinding taken = keys.of[loser], fallback = defaults.of[loser];
    keys.of[loser] = KeyBinding{0, 0};
    const KeyAction holder = actionOfKey(keys, fallback);
    std::string outcome;
    if (holder == keyActionCount || loser == OpenOptions) {
        keys.of[loser] = fallback;
        outcome = "using " + keyBindingText(fallback);
    } else {
        outcome = std::string(keyActionName(loser)) + " has no key, since " + keyBindingText(fallback) +
                  " is " + keyActionName(holder) + "'s";
    }
    messages.add(where + keyPrefix + keyActionName(loser) + " = " + keyBindingText(taken) + " is " +
                 keyActionName(winner) + "'s key too; " + outcome);
}

// Two actions on one key cannot both work. lineOf holds the line that set each binding, 0 for a default
// the file left alone. Each round settles one pair: the later binding yields. Every round takes one line
// out of play (Options' own return to Escape makes a file's line yield next), so it ends.
bool settleSharedKeys(KeyBindings& keys, int32_t lineOf[], const KeyBindings& defaults, MessageList& messages) {
    bool settled = false;
    for (int round = 0; round <= 2 * keyActionCount; round++) {
        int a = 0, b = 0;
        for (a = 0; a < keyActionCount; a++) {
            for (b = a + 1; b < keyActionCount; b++)
                if (keys.of[a].key && keys.of[a].key == keys.of[b].key &&
                    keys.of[a].modifiers == keys.of[b].modifiers)
                    break;
            if (b < keyActionCount) break;
        }
        if (a == keyActionCount) break;
        const bool aYields = lineOf[b] == 0 || (lineOf[a] != 0 && lineOf[a] > lineOf[b]);
        const KeyAction loser = (KeyAction)(aYields ? a : b), winner = (KeyAction)(aYields ? b : a);
        yieldBinding(keys, loser, winner, lineOf, defaults, messages);
        lineOf[loser] = 0;
        settled = true;
    }
    return settled;
}

// One `key.` line: the binding, or the default with a message when no press could give it; true when
// the line's own binding was taken.
bool readBindingLine(StoredSettings& s, const StoredSettings& defaults, KeyAction action,
                     const std::string& value, const std::string& where, MessageList& messages) {
    const KeyBinding fallback = defaults.keys.of[action];
    KeyBinding binding = fallback;
    const std::string key = keyPrefix + keyActionName(action);
    s.keys.of[action] = fallback;
    if (!parseKeyBinding(value, binding)) {
        messages.add(where + key + " = " + quoted(value) + " is not a key; using " + keyBindingText(fallback));
        return false;
    }
    if (!bindingReachable(action, binding)) {
        messages.add(where + key + " = " + quoted(value) +
                     (binding.key ? " is a modifier alone, which no press gives" : " leaves the menus shut") +
                     "; using " + keyBindingText(fallback));
        return false;
    }
    s.keys.of[action] = binding;
    return true;
}

// One `name = value` line of a plain setting; false when the name is none of them.
bool readFieldLine(StoredSettings& s, const StoredSettings& defaults, const std::string& key,
                   const std::string& value, const std::string& where, MessageList& messages) {
    for (const Field& f : fields) {
        if (key != f.name) continue;
        int32_t& slot = fieldOf(s, f);
        if (!readValue(f.kind, value, slot)) {
            slot = fieldOf(defaults, f);
            messages.add(where + f.name + " = " + quoted(value) + " is not " + expected(f.kind) + "; using " +
                         valueText(f.kind, slot));
        }
        return true;
    }
    return false;
}

} // namespace

StoredSettings defaultSettings() {
    StoredSettings s;
    s.graphics = {0, -1, 0, 0, 0};
    s.windowWidth = 800;
    s.windowHeight = 600;
    s.frameCap = 0;
    s.edgeScrollWindowed = 0;
    s.keys = defaultKeyBindings();
    s.sound = defaultSoundSettings;
    s.hudScale = 100;
    s.minimapCorner = 1; // bottom left, where the minimap has always been
    s.leaveFileAsIs = 0;
    return s;
}

StoredSettings parseSettings(const std::string& text, std::vector<std::string>& messages) {
    StoredSettings s = defaultSettings();
    const StoredSettings defaults = s;
    MessageList said{messages, 0};
    int32_t lineOf[keyActionCount] = {}; // the line that set each binding; 0 for its default
    size_t at = 0;
    for (int lineNumber = 1; at < text.size(); lineNumber++) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string raw = text.substr(at, end - at);
        at = end + 1;
        while (!raw.empty() && raw.back() == '\r')
            raw.pop_back(); // a kept line is written back with \n alone
        while (raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3); // an editor's byte-order mark
        std::string line = trimmed(raw);
        std::string where = "settings.ini line " + std::to_string(lineNumber) + ": ";
        if (line.empty() || line == fileTitle) continue;
        if (line[0] == '#' || line[0] == ';' || line[0] == '[') {
            s.keptLines.push_back(raw);
            continue;
        }
        size_t equals = line.find('=');
        if (equals == std::string::npos) {
            said.add(where + "\"" + quoted(line) + "\" is not a key = value line; kept as it is");
            s.keptLines.push_back(raw);
            continue;
        }
        std::string key = lowered(trimmed(line.substr(0, equals))), value = trimmed(line.substr(equals + 1));
        if (readFieldLine(s, defaults, key, value, where, said)) continue;
        const KeyAction action = key.compare(0, keyPrefix.size(), keyPrefix) == 0
                                     ? keyActionNamed(key.substr(keyPrefix.size()))
                                     : keyActionCount;
        if (action == keyActionCount) {
            s.keptLines.push_back(raw);
            continue;
        }
        lineOf[action] = readBindingLine(s, defaults, action, value, where, said) ? lineNumber : 0;
    }
    if (settleSharedKeys(s.keys, lineOf, defaults.keys, said)) s.leaveFileAsIs = -1;
    said.finish();
    return s;
}

// The output reads back through parseSettings: title, table settings, key bindings, then the kept
// lines, which would otherwise vanish at the first save.
std::string serialiseSettings(const StoredSettings& settings) {
    std::string text = std::string(fileTitle) + "\n";
    for (const Field& f : fields)
        text += std::string(f.name) + " = " + valueText(f.kind, fieldOf(settings, f)) + "\n";
    for (int a = 0; a < keyActionCount; a++)
        text += keyPrefix + keyActionName((KeyAction)a) + " = " + keyBindingText(settings.keys.of[a]) + "\n";
    for (const std::string& line : settings.keptLines) text += line + "\n";
    return text;
}

StoredSettings loadSettingsFile(const std::string& path, std::vector<std::string>& messages) {
    std::vector<uint8_t> bytes;
    bool missing = false;
    std::string why;
    if (!readFileBounded(path, maxSettingsBytes, bytes, missing, why)) {
        StoredSettings s = defaultSettings();
        if (missing) return s;
        s.leaveFileAsIs = -1;
        messages.push_back(why + "; using the default settings, the game's own, and leaving the file as it " +
                           "is: changes made in this run are not kept");
        return s;
    }
    StoredSettings s = parseSettings(std::string(bytes.begin(), bytes.end()), messages);
    if (s.leaveFileAsIs)
        messages.push_back(path + " is left as it is, so that none of its keys is lost: mend the keys named " +
                           "above; changes made in this run are not kept");
    return s;
}

const char* const settingsSaveTrouble = "cannot save the settings";

bool saveSettingsFile(const std::string& path, const StoredSettings& settings, std::string& message) {
    std::string text = serialiseSettings(settings), why;
    size_t slash = path.rfind('/');
    bool ok = (slash == std::string::npos || slash == 0 || makeFolders(path.substr(0, slash), why)) &&
              writeFileAtomically(path, (const uint8_t*)text.data(), text.size(), why);
    if (!ok) message = std::string(settingsSaveTrouble) + ": " + why;
    return ok;
}
