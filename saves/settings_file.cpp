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

// Truth and SwapFlag accept and print the same words but store "on" differently: -1 for Truth, 1
// for SwapFlag.
enum ValueKind { Truth, SwapFlag, Volume, WindowSide };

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

// This table drives both parsing and writing, and its order is the order in the written file. A
// new plain setting needs a row here and a default in defaultSettings.
const Field fields[] = {
    {"swap_control", SwapFlag, nullptr, &GraphicsSettings::swapControl, nullptr},
    {"smooth_terrain", Truth, nullptr, &GraphicsSettings::smoothTerrain, nullptr},
    {"hide_fog", Truth, nullptr, &GraphicsSettings::hideFog, nullptr},
    {"full_screen", Truth, nullptr, &GraphicsSettings::fullScreen, nullptr},
    {"invert_colours", Truth, nullptr, &GraphicsSettings::invertColours, nullptr},
    {"window_width", WindowSide, &StoredSettings::windowWidth, nullptr, nullptr},
    {"window_height", WindowSide, &StoredSettings::windowHeight, nullptr, nullptr},
    {"effects_volume", Volume, nullptr, nullptr, &SoundSettings::effectsVolume},
    {"ambience_volume", Volume, nullptr, nullptr, &SoundSettings::ambienceVolume},
    {"mute", Truth, nullptr, nullptr, &SoundSettings::muted},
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
            // "Yes" therefore stores -1 for smooth_terrain but 1 for swap_control.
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
    }
    return false;
}

std::string valueText(ValueKind kind, int32_t value) {
    // Any value other than 0 is written as on, so both 1 and -1 survive a round trip through
    // readValue.
    if (kind == Truth || kind == SwapFlag) return value ? "on" : "off";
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
    }
    return "";
}

} // namespace

StoredSettings defaultSettings() {
    StoredSettings s;
    // The values follow the order of GraphicsSettings: only the second, smoothTerrain, starts
    // switched on.
    s.graphics = {0, -1, 0, 0, 0};
    s.windowWidth = 800;
    s.windowHeight = 600;
    s.keys = defaultKeyBindings();
    s.sound = defaultSoundSettings;
    return s;
}

// Parsing starts from the defaults, so a setting absent from the text keeps its default. When a
// key appears twice, the later line wins.
StoredSettings parseSettings(const std::string& text, std::vector<std::string>& messages) {
    StoredSettings s = defaultSettings();
    const StoredSettings defaults = s;
    size_t at = 0;
    for (int lineNumber = 1; at < text.size(); lineNumber++) {
        size_t end = text.find('\n', at);
        // A last line without a newline ends at the text's end; at then passes the size and the
        // loop stops.
        if (end == std::string::npos) end = text.size();
        std::string raw = text.substr(at, end - at);
        at = end + 1;
        while (!raw.empty() && raw.back() == '\r')
            raw.pop_back(); // a kept line is written back with \n alone
        std::string line = trimmed(raw);
        std::string where = "settings.ini line " + std::to_string(lineNumber) + ": ";
        // The title is dropped here because serialiseSettings writes it afresh; keeping it would
        // add another copy with every load and save.
        if (line.empty() || line == fileTitle) continue;
        if (line[0] == '#' || line[0] == ';' || line[0] == '[') {
            // The untrimmed line is kept, so its indentation survives, but it is written back
            // after all the settings and not in its old place.
            s.keptLines.push_back(raw);
            continue;
        }
        size_t equals = line.find('=');
        if (equals == std::string::npos) {
            messages.push_back(where + "not a key = value line; left out");
            continue;
        }
        // Only the first equals sign splits the line, so "key.x = a = b" gives the value "a = b".
        // The key is lowered but the value keeps its case, both for parseKeyBinding and for the
        // messages.
        std::string key = lowered(trimmed(line.substr(0, equals))), value = trimmed(line.substr(equals + 1));
        bool known = false;
        for (const Field& f : fields) {
            if (key != f.name) continue;
            known = true;
            int32_t& slot = fieldOf(s, f);
            if (!readValue(f.kind, value, slot)) {
                // The default replaces even a good value from an earlier line: "mute = on"
                // followed by "mute = maybe" ends at the default.
                slot = fieldOf(defaults, f);
                messages.push_back(where + f.name + " = " + value + " is not " + expected(f.kind) +
                                   "; using " + valueText(f.kind, slot));
            }
        }
        if (!known && key.compare(0, keyPrefix.size(), keyPrefix) == 0) {
            KeyAction action = keyActionNamed(key.substr(keyPrefix.size()));
            // keyActionCount stands for no such action. The line then stays unknown and is kept
            // below, so a binding this program does not know is not lost.
            if (action != keyActionCount) {
                known = true;
                if (!parseKeyBinding(value, s.keys.of[action])) {
                    s.keys.of[action] = defaults.keys.of[action];
                    messages.push_back(where + key + " = " + value + " is not a key; using " +
                                       keyBindingText(s.keys.of[action]));
                }
            }
        }
        if (!known) s.keptLines.push_back(raw);
    }
    // Two actions on one key cannot both work: the defaults hold no such pair, so they are the fallback.
    for (int a = 0; a < keyActionCount; a++)
        for (int b = a + 1; b < keyActionCount; b++)
            if (s.keys.of[a].key == s.keys.of[b].key && s.keys.of[a].modifiers == s.keys.of[b].modifiers) {
                // The message is built before the keys are reset, since it names the binding the
                // two actions share.
                messages.push_back("settings.ini: " + std::string(keyActionName((KeyAction)a)) + " and " +
                                   keyActionName((KeyAction)b) + " share " + keyBindingText(s.keys.of[a]) +
                                   "; using the default keys");
                // All bindings go back together: restoring just these two could make one of them
                // collide with a third action's changed key. As every pair is then settled, the
                // search ends at the first clash with one message.
                s.keys = defaults.keys;
                return s;
            }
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
        // A missing file is normal, as on a first start, so the defaults come back without a
        // message; other read failures are reported.
        if (!missing) messages.push_back(why + "; using the default settings");
        return defaultSettings();
    }
    return parseSettings(std::string(bytes.begin(), bytes.end()), messages);
}

bool saveSettingsFile(const std::string& path, const StoredSettings& settings, std::string& message) {
    std::string text = serialiseSettings(settings), why;
    size_t slash = path.rfind('/');
    // The folder is made only when the path names one: "a/b/settings.ini" needs "a/b", while a
    // bare name or a file directly under the root has nothing to create.
    bool ok = (slash == std::string::npos || slash == 0 || makeFolders(path.substr(0, slash), why)) &&
              writeFileAtomically(path, (const uint8_t*)text.data(), text.size(), why);
    if (!ok) message = "cannot save the settings: " + why;
    return ok;
}
