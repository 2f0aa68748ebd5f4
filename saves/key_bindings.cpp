// saves/key_bindings.cpp — action names, key names and the swap rule.
#include "saves/key_bindings.h"

#include <SDL_keysym.h>

#include <cctype>
#include <cstdlib>

namespace {

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct ActionInfo {
    const char* name;  // in the settings file
    const char* label; // in the Key Mapping list
    KeyBinding binding;
};

// Rows stand in KeyAction order, since the enum's value indexes the table: a row moved here alone
// gives its name and default key to another action. A missing last row would still compile and
// leave null names for keyActionNamed to compare with.
const ActionInfo actionInfo[keyActionCount] = {
    {"pan_left", "Pan left", {SDLK_LEFT, NoModifier}},
    {"pan_right", "Pan right", {SDLK_RIGHT, NoModifier}},
    {"pan_up", "Pan up", {SDLK_UP, NoModifier}},
    {"pan_down", "Pan down", {SDLK_DOWN, NoModifier}},
    {"raise_view", "Raise view", {SDLK_PAGEUP, NoModifier}},
    {"lower_view", "Lower view", {SDLK_PAGEDOWN, NoModifier}},
    {"tilt_up", "Tilt up", {SDLK_DOWN, CtrlModifier}}, // Down lifts the view towards level
    {"tilt_down", "Tilt down", {SDLK_UP, CtrlModifier}},
    {"orbit_left", "Orbit left", {SDLK_LEFT, CtrlModifier}},
    {"orbit_right", "Orbit right", {SDLK_RIGHT, CtrlModifier}},
    {"zoom_in", "Zoom in", {SDLK_PAGEUP, CtrlModifier}},
    {"zoom_out", "Zoom out", {SDLK_PAGEDOWN, CtrlModifier}},
    {"move", "Move", {SDLK_m, NoModifier}},
    {"stop", "Stop", {SDLK_s, NoModifier}},
    {"patrol", "Patrol", {SDLK_p, NoModifier}},
    {"quick_save", "Quick save", {SDLK_F5, NoModifier}},
    {"quick_load", "Quick load", {SDLK_F9, NoModifier}},
    {"options", "Options", {SDLK_ESCAPE, NoModifier}},
    {"pause", "Pause", {SDLK_PAUSE, NoModifier}},
    {"select_all", "Select all units", {SDLK_a, CtrlModifier}},
    {"centre_selection", "Centre on selection", {SDLK_SPACE, NoModifier}},
    {"next_idle", "Next idle unit", {SDLK_PERIOD, NoModifier}},
    {"follow", "Follow unit", {SDLK_f, NoModifier}},
    {"build", "Build card", {SDLK_b, NoModifier}},
    {"dig", "Dig", {SDLK_d, NoModifier}},
    {"place_earth", "Place earth", {SDLK_e, NoModifier}},
    {"place_stone", "Place stone", {SDLK_r, NoModifier}},
    {"place_wood", "Place wood", {SDLK_w, NoModifier}},
    {"build_back", "Build card back", {SDLK_BACKSPACE, NoModifier}},
    {"train", "Train worker", {SDLK_t, NoModifier}},
};

// The names are in lower case because parseKeyBinding lowers the text before it compares.
struct KeyName {
    int32_t key;
    const char* name;
};

// Keys with names of more than their one character; letters, digits and punctuation name themselves.
const KeyName keyNames[] = {
    {SDLK_BACKSPACE, "backspace"},
    {SDLK_TAB, "tab"},
    {SDLK_RETURN, "return"},
    {SDLK_PAUSE, "pause"},
    {SDLK_ESCAPE, "escape"},
    {SDLK_SPACE, "space"},
    {SDLK_DELETE, "delete"},
    {SDLK_KP0, "keypad 0"},
    {SDLK_KP1, "keypad 1"},
    {SDLK_KP2, "keypad 2"},
    {SDLK_KP3, "keypad 3"},
    {SDLK_KP4, "keypad 4"},
    {SDLK_KP5, "keypad 5"},
    {SDLK_KP6, "keypad 6"},
    {SDLK_KP7, "keypad 7"},
    {SDLK_KP8, "keypad 8"},
    {SDLK_KP9, "keypad 9"},
    {SDLK_KP_PERIOD, "keypad ."},
    {SDLK_KP_DIVIDE, "keypad /"},
    {SDLK_KP_MULTIPLY, "keypad *"},
    {SDLK_KP_MINUS, "keypad -"},
    {SDLK_KP_PLUS, "keypad +"},
    {SDLK_KP_ENTER, "keypad enter"},
    {SDLK_KP_EQUALS, "keypad ="},
    {SDLK_UP, "up"},
    {SDLK_DOWN, "down"},
    {SDLK_RIGHT, "right"},
    {SDLK_LEFT, "left"},
    {SDLK_INSERT, "insert"},
    {SDLK_HOME, "home"},
    {SDLK_END, "end"},
    {SDLK_PAGEUP, "page up"},
    {SDLK_PAGEDOWN, "page down"},
    {SDLK_F1, "f1"},
    {SDLK_F2, "f2"},
    {SDLK_F3, "f3"},
    {SDLK_F4, "f4"},
    {SDLK_F5, "f5"},
    {SDLK_F6, "f6"},
    {SDLK_F7, "f7"},
    {SDLK_F8, "f8"},
    {SDLK_F9, "f9"},
    {SDLK_F10, "f10"},
    {SDLK_F11, "f11"},
    {SDLK_F12, "f12"},
    {SDLK_F13, "f13"},
    {SDLK_F14, "f14"},
    {SDLK_F15, "f15"},
};

struct ModifierName {
    int32_t bit;
    const char* prefix;
};
// This order is the order of the prefixes in written text: Ctrl and Alt together (1 + 4 = 5) give
// "ctrl+alt+". Reading takes them in any order.
const ModifierName modifierNames[] = {{CtrlModifier, "ctrl"}, {ShiftModifier, "shift"}, {AltModifier, "alt"}};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

bool sameBinding(const KeyBinding& a, const KeyBinding& b) {
    // The modifiers must match exactly, so Ctrl + Left and Left alone are two bindings and can
    // serve two actions.
    return a.key == b.key && a.modifiers == b.modifiers;
}

// Printable one-character keys: SDL's symbol is the character itself (lower case for letters).
bool namesItself(int32_t key) { return key > 32 && key < 127 && !(key >= 'A' && key <= 'Z'); }

std::string lowered(const std::string& text) {
    std::string out;
    // The cast to unsigned char is needed: std::tolower is undefined for the negative values a
    // plain char can have.
    for (char c : text) out += (char)std::tolower((unsigned char)c);
    return out;
}

std::string trimmed(const std::string& text) {
    // Blank or empty text leaves begin at npos and gives "". Otherwise both ends are inclusive,
    // hence the + 1: "  f5 " has begin 2 and end 3, so two characters are kept.
    size_t begin = text.find_first_not_of(" \t"), end = text.find_last_not_of(" \t");
    return begin == std::string::npos ? "" : text.substr(begin, end - begin + 1);
}

} // namespace

KeyBindings defaultKeyBindings() {
    KeyBindings b;
    for (int i = 0; i < keyActionCount; i++) b.of[i] = actionInfo[i].binding;
    return b;
}

const char* keyActionName(KeyAction action) {
    // keyActionCount, the answer for "no such action", is out of range here and gives an empty
    // string, never a null pointer.
    return action >= 0 && action < keyActionCount ? actionInfo[action].name : "";
}

const char* keyActionLabel(KeyAction action) {
    return action >= 0 && action < keyActionCount ? actionInfo[action].label : "";
}

KeyAction keyActionNamed(const std::string& name) {
    for (int i = 0; i < keyActionCount; i++)
        if (name == actionInfo[i].name) return (KeyAction)i;
    return keyActionCount;
}

std::string keyBindingText(const KeyBinding& binding) {
    // Tested before the modifiers, which are dropped: parseKeyBinding takes "none" only without a
    // prefix, so "ctrl+none" could not be read back.
    if (binding.key == 0) return "none";
    std::string text;
    for (const ModifierName& m : modifierNames)
        if (binding.modifiers & m.bit) text += std::string(m.prefix) + "+";
    // The test leaves out space (32) and delete (127), which have no visible character; keyNames
    // spells them.
    if (namesItself(binding.key)) return text + (char)binding.key;
    for (const KeyName& k : keyNames)
        if (k.key == binding.key) return text + k.name;
    return text + "code " + std::to_string(binding.key);
}

bool parseKeyBinding(const std::string& text, KeyBinding& binding) {
    std::string rest = lowered(trimmed(text));
    int32_t modifiers = 0;
    // Modifier prefixes first; what follows the last one is the key, which may itself be "+".
    for (bool more = true; more;) {
        // Each pass strips what prefixes it can, and another pass follows if it found one, so
        // their order is free. "alt+ctrl+m" loses "alt+" in the first pass and "ctrl+" in the
        // second; the third finds nothing and leaves "m".
        more = false;
        for (const ModifierName& m : modifierNames) {
            std::string prefix = m.prefix;
            if (rest.compare(0, prefix.size(), prefix) != 0) continue;
            std::string after = trimmed(rest.substr(prefix.size()));
            // A prefix counts only with a '+' and something after it. "ctrl++" leaves "+" as the
            // key, while "ctrl+" stays whole, matches no key and is refused.
            if (after.size() < 2 || after[0] != '+') continue;
            // A repeated prefix sets the same bit again, so "ctrl+ctrl+m" reads as "ctrl+m".
            modifiers |= m.bit;
            rest = trimmed(after.substr(1));
            more = true;
        }
    }
    if (rest == "none" && modifiers == 0) {
        binding = {0, 0};
        return true;
    }
    // 0 means nothing has matched yet; the steps below fill it in turn, and a 0 left at the end is
    // the failure.
    int32_t key = 0;
    if (rest.size() == 1 && namesItself((unsigned char)rest[0])) key = (unsigned char)rest[0];
    for (const KeyName& k : keyNames)
        if (rest == k.name) key = k.key;
    // A symbol number: "code 300", or bare when it has two or three digits (one digit is the digit key).
    std::string number = rest.compare(0, 5, "code ") == 0 ? trimmed(rest.substr(5))
                         : rest.size() > 1                ? rest
                                                          : "";
    // Tried only when no character or name matched, so "5" is the digit key and "code 5" is symbol
    // 5. Three digits at most keep atoi far from overflow, and a leading zero is refused.
    if (key == 0 && !number.empty() && number.size() <= 3 && number[0] != '0' &&
        number.find_first_not_of("0123456789") == std::string::npos) {
        int32_t n = std::atoi(number.c_str());
        if (n >= 1 && n < SDLK_LAST) key = n;
    }
    if (key == 0) return false;
    binding = {key, modifiers};
    return true;
}

// Relies on SDL numbering the lock and modifier keys in one unbroken run from SDLK_NUMLOCK to
// SDLK_COMPOSE.
bool isModifierKey(int32_t key) { return key >= SDLK_NUMLOCK && key <= SDLK_COMPOSE; }

bool bindingReachable(KeyAction action, const KeyBinding& binding) {
    if (binding.key == 0) return action != OpenOptions;
    return !isModifierKey(binding.key);
}

void bindKey(KeyBindings& bindings, KeyAction action, const KeyBinding& binding) {
    if (action < 0 || action >= keyActionCount) return;
    // No holder is found for key 0, so clearing an action swaps nothing, and several actions may
    // be without a key at once.
    KeyAction holder = actionOfKey(bindings, binding);
    // Both refusals come before the first write, so a swap happens whole or not at all. Giving
    // Escape to an action without a key stops here, as Options would be left with "none".
    if (holder != keyActionCount && !bindingReachable(holder, bindings.of[action])) return;
    if (!bindingReachable(action, binding)) return;
    // The holder must take the old binding before the next line overwrites it: Move (M) bound to D
    // gives Dig M, then Move D. `binding` must not refer to an entry of `bindings`, which this
    // line may change.
    if (holder != keyActionCount) bindings.of[holder] = bindings.of[action];
    bindings.of[action] = binding;
}

KeyAction actionOfKey(const KeyBindings& bindings, const KeyBinding& binding) {
    if (binding.key == 0) return keyActionCount; // "none" is no key: an unknown key's press binds nothing
    // bindKey keeps the bindings distinct, so the first match is the only one; in a table filled
    // otherwise, the lowest action with the key wins.
    for (int i = 0; i < keyActionCount; i++)
        if (sameBinding(bindings.of[i], binding)) return (KeyAction)i;
    return keyActionCount;
}
