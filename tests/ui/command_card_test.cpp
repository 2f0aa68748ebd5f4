// The command card's buttons: which command sits in which slot, their hotkeys through the key bindings,
// and the one-line tooltips that name them.
#include "ui/command_card.h"

#include <SDL_keysym.h>
#include <gtest/gtest.h>

// The calls here name no page and get the units' page, the one whose slots hold Patrol to Move.
// Slots count from 1, so 0 is free to mean "no slot" in every lookup.
TEST(CommandCard, SlotsHoldTheirIconsCommandsAndHotkeys) {
    const KeyBindings keys = defaultKeyBindings();
    struct Case {
        int32_t slot;
        Command command;
        // The icon tiles fall as the slots rise: tile = 249 - slot, so slot 3 shows tile 246 and
        // slot 5 tile 244.
        int32_t icon;
        int32_t key;
        // Attack is the one unavailable row, yet its key still finds slot 3 and its tooltip still
        // reads. A slot found from a key therefore does not mean the command may run; that needs
        // the button's own flag.
        bool available;
        const char* tooltip;
    } cases[] = {
        {1, Command::Patrol, 248, SDLK_p, true, "Patrol (p): walk to a clicked cell and back, again and again"},
        {2, Command::Build, 247, SDLK_b, true, "Build (b): dig and place blocks"},
        {3, Command::Attack, 246, SDLK_a, false, "Attack (a): nothing to attack yet"},
        {4, Command::Stop, 245, SDLK_s, true, "Stop (s): halt once the step under way ends"},
        {5, Command::Move, 244, SDLK_m, true, "Move (m): click the ground to walk there"},
    };
    for (const Case& c : cases) {
        const CommandButton& b = commandButton(c.slot);
        EXPECT_EQ(b.command, c.command) << c.slot;
        EXPECT_EQ(b.iconTile, c.icon) << c.slot;
        EXPECT_EQ(b.available != 0, c.available) << c.slot;
        EXPECT_EQ(commandSlotOfKey(keys, c.key, NoModifier), c.slot) << c.slot;
        EXPECT_EQ(commandTooltip(c.slot, keys), c.tooltip);
        // No page is passed, so the answer is unambiguous only while a command sits on a single
        // page.
        EXPECT_EQ(slotOfCommand(c.command), c.slot);
    }
    // 0 and 6 lie just outside the range 1..5, while -1 and 1 << 30 would land far outside a table
    // if used as an index. Each must still yield a button that can be read, holding no command.
    for (int32_t slot : {0, 6, -1, 1 << 30}) {
        EXPECT_EQ(commandButton(slot).command, Command::None) << slot;
        EXPECT_EQ(commandTooltip(slot, keys), "") << slot;
    }
    EXPECT_EQ(slotOfCommand(Command::None), 0);
    // A held modifier makes another key; the arrows are no command.
    EXPECT_EQ(commandSlotOfKey(keys, SDLK_s, CtrlModifier), 0);
    EXPECT_EQ(commandSlotOfKey(keys, SDLK_UP, NoModifier), 0);
}

// The build page holds its own five in the same slots, and its hotkeys work only there: D is no
// command of the units' page, M none of the build page's.
TEST(CommandCard, TheBuildPageHoldsDigThePlacesAndBack) {
    const KeyBindings keys = defaultKeyBindings();
    struct Case {
        int32_t slot;
        Command command;
        int32_t key;
        const char* tooltip;
    } cases[] = {
        {1, Command::Back, SDLK_BACKSPACE, "Back (backspace): the units' commands"},
        {2, Command::Wood, SDLK_w, "Wood (w): click a face to place a wood block, drag for rows"},
        {3, Command::Stone, SDLK_r, "Stone (r): click a face to place a stone block, drag for rows"},
        {4, Command::Earth, SDLK_e, "Earth (e): click a face to place an earth block, drag for rows"},
        {5, Command::Dig, SDLK_d, "Dig (d): click or drag over blocks to dig them"},
    };
    for (const Case& c : cases) {
        const CommandButton& b = commandButton(c.slot, CardPage::Build);
        EXPECT_EQ(b.command, c.command) << c.slot;
        EXPECT_NE(b.available, 0) << c.slot;
        EXPECT_EQ(commandSlotOfKey(keys, c.key, NoModifier, CardPage::Build), c.slot) << c.slot;
        // The same key is tried on the other page and must find nothing there, so a lookup has to
        // be given the page now showing.
        EXPECT_EQ(commandSlotOfKey(keys, c.key, NoModifier, CardPage::Units), 0) << c.slot;
        EXPECT_EQ(commandTooltip(c.slot, keys, CardPage::Build), c.tooltip);
        EXPECT_EQ(slotOfCommand(c.command), c.slot);
    }
    EXPECT_EQ(commandSlotOfKey(keys, SDLK_m, NoModifier, CardPage::Build), 0);
    // The upper bound of five slots holds on this page too.
    EXPECT_EQ(commandButton(6, CardPage::Build).command, Command::None);
}

// The slot stays 4 throughout; only the way to reach it changes, because both the key lookup and
// the tooltip read the bindings they are passed.
TEST(CommandCard, RebindingAKeyMovesTheHotkeyAndItsTooltip) {
    KeyBindings keys = defaultKeyBindings();
    // The new binding replaces the old one: plain S finds no slot afterwards.
    bindKey(keys, StopCommand, KeyBinding{SDLK_h, ShiftModifier});
    EXPECT_EQ(commandSlotOfKey(keys, SDLK_h, ShiftModifier), 4);
    EXPECT_EQ(commandSlotOfKey(keys, SDLK_s, NoModifier), 0);
    // The modifier is written before the key's name, joined by a plus sign.
    EXPECT_EQ(commandTooltip(4, keys), "Stop (shift+h): halt once the step under way ends");
}
