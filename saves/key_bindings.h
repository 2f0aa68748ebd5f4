// saves/key_bindings.h — the game's actions and the key bound to each, with the names the settings file
// and the Key Mapping list show.
//
// A binding is an SDL key symbol with the modifiers that must be held with it, so the camera's turns can
// keep Ctrl + arrow while the arrows alone pan. No two actions share a binding: binding a key that
// another action has swaps the two. Key 0 is no key at all ("none"): an action left without one.
#pragma once

#include <cstdint>
#include <string>

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

enum KeyAction : int32_t {
    PanLeft,
    PanRight,
    PanUp,
    PanDown,
    RaiseView,
    LowerView,
    TiltUp,
    TiltDown,
    OrbitLeft,
    OrbitRight,
    ZoomIn,
    ZoomOut,
    MoveCommand,
    StopCommand,
    PatrolCommand,
    QuickSave,
    QuickLoad,
    OpenOptions,
    PauseGame,
    SelectAll,
    CentreSelection,
    NextIdleUnit,
    FollowUnit,
    BuildCommand,
    DigCommand,
    EarthCommand,
    StoneCommand,
    WoodCommand,
    BuildBack,
    TrainCommand,
    keyActionCount
};

enum KeyModifier : int32_t { NoModifier = 0, CtrlModifier = 1, ShiftModifier = 2, AltModifier = 4 };

struct KeyBinding {
    int32_t key;       // SDL key symbol (SDLK_*), 1..SDLK_LAST - 1; 0 for none
    int32_t modifiers; // KeyModifier bits that must be held
};

struct KeyBindings {
    KeyBinding of[keyActionCount]; // indexed by KeyAction
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The keys of the game as it stands: arrows pan, Page Up / Down raise and lower, Ctrl + arrows tilt and
// orbit, Ctrl + Page Up / Down zoom, M, S and P give the commands, F5 and F9 save and load quickly,
// Escape opens the options, Pause stops and resumes game time, Ctrl + A selects all the player's units,
// Space centres the view on the selection, '.' selects the next idle unit, F follows the selected unit,
// B opens the build card, on which D digs, E, R and W place earth, stone (rock) and wood and Backspace
// goes back, and T trains a worker at the camp.
KeyBindings defaultKeyBindings();

// The file's name of an action ("pan_left") and the menu's ("Pan left").
const char* keyActionName(KeyAction action);
const char* keyActionLabel(KeyAction action);
// The action of a file name; keyActionCount for none.
KeyAction keyActionNamed(const std::string& name);

// "ctrl+page up", "f5", "m"; a key without a name is written as its symbol number, "code 300"; no key
// as "none".
std::string keyBindingText(const KeyBinding& binding);

// Reads keyBindingText's form (case and spaces around '+' do not matter), or a bare symbol number of two
// or three digits. False for anything else, leaving `binding` as it was.
bool parseKeyBinding(const std::string& text, KeyBinding& binding);

// True for a key that is only a modifier (Shift, Ctrl, Alt, the lock keys, Meta and Super): its own
// press carries its own modifier bit, so a binding of it alone never matches a press.
bool isModifierKey(int32_t key);

// Whether a press can ever give the binding: a key that is not a modifier alone. "none" counts as
// reachable for every action but Options, which must always open (the menus are the way out).
bool bindingReachable(KeyAction action, const KeyBinding& binding);

// Binds the action to the key; an action that had that key gets the action's old one. Nothing changes
// when either would then have a binding no press gives (Options its Escape to an action without a key).
void bindKey(KeyBindings& bindings, KeyAction action, const KeyBinding& binding);

// The action bound to the key with exactly these modifiers; keyActionCount for none, and for key 0.
KeyAction actionOfKey(const KeyBindings& bindings, const KeyBinding& binding);
