// app/hud_input.h — the heads-up display as a solid part of the screen: presses and releases over the
// portraits, health bars, command buttons and minimap act there and never reach the world, and the
// command card's hotkeys.
#pragma once

#include <cstdint>

#include "app/settings.h"
#include "ui/command_card.h"
#include "ui/hud_layout.h"
#include "ui/input_event.h"

struct Game;

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

constexpr uint32_t doubleClickMs = 400; // real time between two presses of one portrait

struct HudState {
    int32_t hoveredSlot;        // command button under the pointer, 1..5; 0 for none
    uint32_t heldButtons;       // bit 1 << (button & 31) for each mouse button whose press the HUD took
    int32_t minimapDrag;        // truth value: the left button went down on the minimap and is held
    int32_t lastPortraitUnit;   // roster index of the unit whose portrait was pressed last; 0 for none
    uint32_t lastPortraitTicks; // real ms of that press, from realTicks
    int32_t lastPortraitX;      // window pixel of that press, from the left
    int32_t lastPortraitY;      // window pixel of that press, from the top
    uint32_t (*realTicks)();    // the real-time counter: null for SDL_GetTicks, or a test's own
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Where the player's Layout settings put the minimap: their corner, the heads-up display's scale.
MinimapPlace minimapPlace(const Settings& settings);

// Where the camera shows the minimap now, in the game's window.
ScreenQuad minimapQuad(const Game& game);

// The heads-up part under window pixel (x, y) of the game as it stands.
HudTarget hudTargetUnder(const Game& game, int32_t x, int32_t y);

// Takes what belongs to the heads-up display and returns true for it, the world then seeing nothing:
// - pointer motion updates the hovered button, and drags the view box while the minimap is held;
// - a press over a portrait or bar selects that unit alone, a second one within doubleClickMs of real
//   time centres the view box on it: on its portrait wherever that now stands, or at the first press's
//   pixel (within dragSlopPixels) even though the portraits moved or went from under it; over a button carries out its command; on the minimap, left moves
//   the view box there (and keeps moving it while held), right sends the selected units to that
//   column; any other button over the display does nothing;
// - with Move or Patrol armed, a left press on the minimap gives that order to the column there (on the
//   ground, orders.cpp gives it);
// - a release is taken when its press was, or when it comes over the display with no world drag to end;
// - a command's hotkey carries it out.
// Everything else goes on to the world, and so do motion and keys, which are never taken.
bool applyHudInput(Game& game, const InputEvent& in);

// Forgets the presses the display took and the minimap drag, as when the window is made again or a menu
// opens: the releases that would end them go elsewhere or nowhere.
void endHudPresses(HudState& hud);

// What a command button of the page shown does (with any unit selected): Move and Patrol arm their
// order, Stop halts the selected units after their step, Build shows the build page, whose Dig, Earth,
// Stone and Wood arm their tool and Back shows the units' page again; Attack does nothing yet. The
// slot is the button's, 1..5.
void pressCommand(Game& game, int32_t slot);

// The command card's page the game shows.
CardPage shownPage(const Game& game);
