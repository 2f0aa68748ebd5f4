// tests/saves/key_bindings_test.cpp — the default keys, key names both ways and the swap rule.
#include "saves/key_bindings.h"

#include <SDL_keysym.h>
#include <gtest/gtest.h>

namespace {

TEST(KeyBindings, DefaultsAreTheGamesKeysEachOnce) {
    KeyBindings keys = defaultKeyBindings();
    struct Case {
        KeyAction action;
        const char* text;
    } cases[] = {
        {PanLeft, "left"},          {PanRight, "right"},      {PanUp, "up"},
        {PanDown, "down"},          {RaiseView, "page up"},   {LowerView, "page down"},
        {TiltUp, "ctrl+down"},      {TiltDown, "ctrl+up"},    {OrbitLeft, "ctrl+left"},
        {OrbitRight, "ctrl+right"}, {ZoomIn, "ctrl+page up"}, {ZoomOut, "ctrl+page down"},
        {MoveCommand, "m"},         {StopCommand, "s"},       {PatrolCommand, "p"},
        {QuickSave, "f5"},          {QuickLoad, "f9"},        {OpenOptions, "escape"},
        {PauseGame, "pause"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyBindingText(keys.of[c.action]), c.text) << keyActionName(c.action);
    // If two actions shared a key, the lookup could return only one of them and the other would
    // fail here. The names must also lead back to their own actions.
    for (int a = 0; a < keyActionCount; a++) {
        EXPECT_EQ(actionOfKey(keys, keys.of[a]), a) << keyActionName((KeyAction)a) << " shares its key";
        EXPECT_EQ(keyActionNamed(keyActionName((KeyAction)a)), a);
        EXPECT_STRNE(keyActionLabel((KeyAction)a), "");
    }
    // keyActionCount is one past the last action and doubles as the answer for "no such action".
    EXPECT_EQ(keyActionNamed("pan_sideways"), keyActionCount);
}

TEST(KeyBindings, NamesReadBackAsTheirKeys) {
    // Symbol 0 is left out because it stands for no key. All others below SDLK_LAST must survive
    // the round trip, including those without a familiar name, with no modifier, single ones and
    // combinations.
    for (int32_t key = 1; key < SDLK_LAST; key++)
        for (int32_t modifiers : {0, 1, 2, 3, 7}) {
            KeyBinding binding{key, modifiers}, back{0, 0};
            std::string text = keyBindingText(binding);
            ASSERT_TRUE(parseKeyBinding(text, back)) << text;
            EXPECT_EQ(back.key, key) << text;
            EXPECT_EQ(back.modifiers, modifiers) << text;
        }
}

TEST(KeyBindings, ReadsWhatPeopleWriteAndRefusesTheRest) {
    // A single digit is the key with that character, while a longer number is a symbol: "273" is
    // the up arrow, but "00" is symbol 0 and refused. In "ctrl++" the last plus is the key itself.
    // The twenty nines exceed 64 bits, so the number must be refused, not wrapped into a valid
    // one.
    struct Case {
        const char* text;
        int32_t key; // 0: refused
        int32_t modifiers;
    } cases[] = {
        {"Ctrl + Page Up", SDLK_PAGEUP, CtrlModifier},
        {"  F5 ", SDLK_F5, 0},
        {"ctrl++", SDLK_PLUS, CtrlModifier},
        {"shift+ctrl+a", SDLK_a, CtrlModifier | ShiftModifier},
        {"A", SDLK_a, 0},
        {"keypad +", SDLK_KP_PLUS, 0},
        {"alt+keypad enter", SDLK_KP_ENTER, AltModifier},
        {"273", SDLK_UP, 0},
        {"code 300", SDLK_NUMLOCK, 0},
        {"code 0", 0, 0},
        {"=", SDLK_EQUALS, 0},
        {"", 0, 0},
        {"ctrl+", 0, 0},
        {"ctrl", 0, 0},
        {"page sideways", 0, 0},
        {"999", 0, 0},
        {"0", SDLK_0, 0}, // the digit key, not symbol 0
        {"00", 0, 0},
        {"99999999999999999999", 0, 0},
        {"\xff\xfe", 0, 0},
    };
    for (const Case& c : cases) {
        // No case expects -5, so it shows both that a success wrote the binding and that a refusal
        // did not.
        KeyBinding binding{-5, -5};
        bool ok = parseKeyBinding(c.text, binding);
        EXPECT_EQ(ok, c.key != 0) << '"' << c.text << '"';
        if (c.key) {
            EXPECT_EQ(binding.key, c.key) << c.text;
            EXPECT_EQ(binding.modifiers, c.modifiers) << c.text;
        } else {
            EXPECT_EQ(binding.key, -5) << "a refused text leaves the binding: " << c.text;
        }
    }
}

TEST(KeyBindings, BindingATakenKeySwapsTheTwo) {
    KeyBindings keys = defaultKeyBindings();
    bindKey(keys, QuickSave, KeyBinding{SDLK_F9, 0});
    EXPECT_EQ(keyBindingText(keys.of[QuickSave]), "f9");
    // Quick load receives the key that quick save gave up, so neither action ends up without one.
    EXPECT_EQ(keyBindingText(keys.of[QuickLoad]), "f5");

    // Ctrl + Left belongs to the orbit; Left alone stays with the pan.
    bindKey(keys, PanUp, KeyBinding{SDLK_LEFT, CtrlModifier});
    EXPECT_EQ(keyBindingText(keys.of[PanUp]), "ctrl+left");
    // The owner of a key is found by symbol and modifiers together: the orbit, which held Ctrl +
    // Left, gets the pan's old Up.
    EXPECT_EQ(keyBindingText(keys.of[OrbitLeft]), "up");
    EXPECT_EQ(keyBindingText(keys.of[PanLeft]), "left");

    KeyBindings before = keys;
    // An action given its own key must not swap with itself, and an action number beyond either
    // end must be ignored, since it would index outside the array.
    bindKey(keys, MoveCommand, keys.of[MoveCommand]);
    bindKey(keys, keyActionCount, KeyBinding{SDLK_x, 0});
    bindKey(keys, (KeyAction)-1, KeyBinding{SDLK_x, 0});
    for (int a = 0; a < keyActionCount; a++) EXPECT_EQ(keys.of[a].key, before.of[a].key) << a;

    bindKey(keys, StopCommand, KeyBinding{SDLK_x, 0}); // a free key: nobody else changes
    EXPECT_EQ(keys.of[StopCommand].key, SDLK_x);
    for (int a = 0; a < keyActionCount; a++) {
        if (a == StopCommand) continue;
        EXPECT_EQ(keys.of[a].key, before.of[a].key) << a;
    }
}

} // namespace

// Options must always open: neither a modifier alone nor no key is ever its binding, by a swap or
// otherwise; an action without a key ("none") matches no press, not even an unknown key's symbol 0.
TEST(KeyBindings, NothingLeavesTheOptionsUnreachable) {
    KeyBindings keys = defaultKeyBindings();
    // Written directly, past bindKey, to set up an action without a key for the steps below.
    keys.of[MoveCommand] = KeyBinding{0, 0};
    EXPECT_EQ(keyBindingText(keys.of[MoveCommand]), "none");
    // The pressed key equals Move's stored binding field for field, yet it must not match.
    EXPECT_EQ(actionOfKey(keys, KeyBinding{0, 0}), keyActionCount);
    KeyBinding none{SDLK_x, 0};
    ASSERT_TRUE(parseKeyBinding("none", none));
    EXPECT_EQ(none.key, 0);

    bindKey(keys, MoveCommand, KeyBinding{SDLK_ESCAPE, 0}); // Options would get Move's none
    EXPECT_EQ(keys.of[OpenOptions].key, SDLK_ESCAPE);
    // The whole swap is refused, not just the half that harms Options: Move does not get Escape
    // either.
    EXPECT_EQ(keys.of[MoveCommand].key, 0);
    bindKey(keys, OpenOptions, KeyBinding{SDLK_LSHIFT, 0});
    EXPECT_EQ(keys.of[OpenOptions].key, SDLK_ESCAPE);
    bindKey(keys, OpenOptions, KeyBinding{SDLK_m, 0}); // a swap that leaves both reachable goes ahead
    EXPECT_EQ(keys.of[OpenOptions].key, SDLK_m);
    // Move gave up M at the start of this test, so the key is free and Move simply stays without
    // one.
    EXPECT_EQ(keys.of[MoveCommand].key, 0);
    struct Case {
        KeyAction action;
        KeyBinding binding;
        bool reachable;
    } cases[] = {{OpenOptions, {0, 0}, false},         {OpenOptions, {SDLK_RCTRL, 0}, false},
                 {OpenOptions, {SDLK_NUMLOCK, 0}, false}, {MoveCommand, {0, 0}, true},
                 {MoveCommand, {SDLK_LALT, AltModifier}, false}, {OpenOptions, {SDLK_o, CtrlModifier}, true}};
    // The answer depends on the action: having no key is fine for Move but not for Options. A
    // modifier key alone is refused even for Move, while Ctrl with a letter is accepted for
    // Options.
    for (const Case& c : cases)
        EXPECT_EQ(bindingReachable(c.action, c.binding), c.reachable) << keyBindingText(c.binding);
}
