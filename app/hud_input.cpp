// app/hud_input.cpp — presses, releases and hotkeys of the heads-up display.
#include "app/hud_input.h"

#include <SDL.h>
#include <algorithm>
#include <cstdlib>

#include "app/bound_keys.h"
#include "app/game_state.h"
#include "app/orders.h"
#include "sim/order_targets.h"
#include "ui/command_card.h"

// ---------------------------------------------------------------------------------------------------
// Where things are
// ---------------------------------------------------------------------------------------------------

namespace {

int32_t selectedCount(const UnitRoster& roster, const Selection& selection) {
    int32_t n = 0;
    for (int32_t i = 1; i <= roster.last; ++i) n += isSelected(selection, i);
    return n;
}

// The roster index of the unit whose portrait is column `column` (0 the rightmost); 0 for none.
int32_t unitOfPortrait(const UnitRoster& roster, const Selection& selection, int32_t column) {
    for (int32_t i = 1; i <= roster.last; ++i)
        if (isSelected(selection, i) && column-- == 0) return i;
    return 0;
}

uint32_t realNow(const HudState& hud) { return hud.realTicks ? hud.realTicks() : SDL_GetTicks(); }

// The world column under (x, y) on the minimap; false off it.
bool minimapColumnAt(const Game& game, int32_t x, int32_t y, int32_t& column, int32_t& row) {
    float u, v;
    if (!minimapSpotAt(minimapQuad(game), x + 0.5f, y + 0.5f, u, v)) return false;
    // The model spans world 0..1024 (two units of 512 cells) in x and z, whatever the world's size.
    column = (int32_t)(u * 1024);
    row = (int32_t)(v * 1024);
    return true;
}

bool orderArmed(const Game& game) { return game.orders.moveArmed || game.orders.patrolArmed; }

// The order armed by a button, to world cell target; disarms it.
void giveArmedOrder(Game& game, const Cell& target) {
    const bool patrol = game.orders.patrolArmed != 0;
    disarmMoveOrder(game);
    if (patrol)
        orderPatrol(game, target);
    else
        orderMove(game, target);
}

// ---------------------------------------------------------------------------------------------------
// Presses
// ---------------------------------------------------------------------------------------------------

// Whether a press at (x, y) now is the second of a double press on the portrait pressed last, which
// selecting that unit alone may have moved to another column or taken away from under the pointer.
bool secondPortraitPress(const Game& game, int32_t x, int32_t y) {
    const HudState& hud = game.hud;
    if (hud.lastPortraitUnit < 1 || hud.lastPortraitUnit > game.sim.roster.last) return false;
    if (realNow(hud) - hud.lastPortraitTicks > doubleClickMs) return false;
    return std::abs(x - hud.lastPortraitX) <= (int32_t)dragSlopPixels &&
           std::abs(y - hud.lastPortraitY) <= (int32_t)dragSlopPixels;
}

// Selects the unit alone; the second press of a pair centres the view box on it.
void pressPortraitUnit(Game& game, int32_t unit, int32_t x, int32_t y) {
    HudState& hud = game.hud;
    const uint32_t now = realNow(hud);
    const bool second = hud.lastPortraitUnit == unit && now - hud.lastPortraitTicks <= doubleClickMs;
    clearSelection(game.view.selection);
    setSelected(game.view.selection, unit, -1);
    if (second) {
        const Unit& u = game.sim.roster.slots[unit];
        centreViewOn(game, (float)u.position.x, (float)u.position.z);
        hud.lastPortraitUnit = 0; // a third press starts a new pair
    } else {
        hud.lastPortraitUnit = unit;
        hud.lastPortraitTicks = now;
        hud.lastPortraitX = x;
        hud.lastPortraitY = y;
    }
}

void pressMinimap(Game& game, int32_t button, int32_t x, int32_t y) {
    int32_t column, row;
    if (!minimapColumnAt(game, x, y, column, row)) return;
    // The model's edge columns 0 and 1024 lie on the world's border: the nearest interior ones stand in.
    const Cell top = columnTopCell(game.sim.world, std::max(1, std::min(column, game.sim.world.sizeX)),
                                   std::max(1, std::min(row, game.sim.world.sizeZ)));
    if (top.x < 0) return; // no world
    if (button == SDL_BUTTON_RIGHT) {
        disarmMoveOrder(game);
        orderMove(game, top);
    } else if (button == SDL_BUTTON_LEFT && orderArmed(game)) {
        giveArmedOrder(game, top);
    } else if (button == SDL_BUTTON_LEFT) {
        centreViewOn(game, (float)column, (float)row);
        game.hud.minimapDrag = -1;
    }
}

bool pressOverHud(Game& game, const InputEvent& in) {
    HudState& hud = game.hud;
    const HudTarget target = hudTargetUnder(game, (int32_t)in.x, (int32_t)in.y);
    const bool left = in.button == SDL_BUTTON_LEFT;
    const int32_t x = (int32_t)in.x, y = (int32_t)in.y;
    if (left && !orderArmed(game) && secondPortraitPress(game, x, y)) {
        hud.heldButtons |= 1u << (in.button & 31);
        pressPortraitUnit(game, hud.lastPortraitUnit, x, y);
        return true;
    }
    if (target.part == HudPart::None) return false; // the world's, an armed order's click included
    hud.heldButtons |= 1u << (in.button & 31);
    if (target.part == HudPart::Portrait || target.part == HudPart::HealthBar) {
        const int32_t unit = unitOfPortrait(game.sim.roster, game.view.selection, target.index);
        if (left && unit) pressPortraitUnit(game, unit, x, y);
    } else if (target.part == HudPart::Button) {
        if (left) pressCommand(game, target.index);
    } else if (target.part == HudPart::Minimap) {
        pressMinimap(game, in.button, (int32_t)in.x, (int32_t)in.y);
    }
    return true;
}

bool releaseOverHud(Game& game, const InputEvent& in) {
    HudState& hud = game.hud;
    const uint32_t bit = 1u << (in.button & 31);
    if (in.button == SDL_BUTTON_LEFT) hud.minimapDrag = 0;
    if (hud.heldButtons & bit) {
        hud.heldButtons &= ~bit;
        return true;
    }
    // A drag the world started ends wherever it is let go.
    if (game.view.dragStart.x != -1 || game.orders.screenDrag || game.view.panDragActive) return false;
    return hudTargetUnder(game, (int32_t)in.x, (int32_t)in.y).part != HudPart::None;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

MinimapPlace minimapPlace(const Settings& settings) {
    return MinimapPlace{settings.minimapCorner, (float)settings.hudScale / 100};
}

ScreenQuad minimapQuad(const Game& game) {
    return minimapScreenQuad(game.view.camera, game.settings.screenWidth, game.settings.screenHeight,
                             minimapPlace(game.settings));
}

// The camp's card takes the buttons' place as a selected unit's would; its portrait slot stays empty.
HudTarget hudTargetUnder(const Game& game, int32_t x, int32_t y) {
    const int32_t count = selectedCount(game.sim.roster, game.view.selection);
    HudTarget target = hudTargetAt(x, y, game.settings.screenWidth, game.settings.screenHeight,
                                   count ? count : campCardShown(game) ? 1 : 0, minimapQuad(game),
                                   game.settings.hudScale);
    if (!count && (target.part == HudPart::Portrait || target.part == HudPart::HealthBar)) target = {HudPart::None, 0};
    return target;
}

void endHudPresses(HudState& hud) {
    hud.heldButtons = 0;
    hud.minimapDrag = 0;
}

CardPage shownPage(const Game& game) {
    if (campCardShown(game)) return CardPage::Camp;
    return game.orders.build.cardShown ? CardPage::Build : CardPage::Units;
}

void pressCommand(Game& game, int32_t slot) {
    const CardPage page = shownPage(game);
    const CommandButton& button = commandButton(slot, page);
    if (!button.available || (page != CardPage::Camp && selectedCount(game.sim.roster, game.view.selection) == 0))
        return;
    BuildState& build = game.orders.build;
    switch (button.command) {
    case Command::Build:
        disarmMoveOrder(game);
        build.cardShown = -1;
        break;
    case Command::Back:
        disarmMoveOrder(game);
        build.cardShown = 0;
        break;
    case Command::Train:
        orderTrain(game);
        break;
    case Command::Dig:
        armWorkTool(game, CommandKind::Dig);
        break;
    case Command::Earth:
        armWorkTool(game, CommandKind::PlaceEarth);
        break;
    case Command::Stone:
        armWorkTool(game, CommandKind::PlaceStone);
        break;
    case Command::Wood:
        armWorkTool(game, CommandKind::PlaceWood);
        break;
    case Command::Move:
        armMoveOrder(game);
        break;
    case Command::Patrol:
        armPatrolOrder(game);
        break;
    case Command::Stop:
        disarmMoveOrder(game);
        orderStop(game);
        break;
    default:
        break;
    }
}

bool applyHudInput(Game& game, const InputEvent& in) {
    HudState& hud = game.hud;
    switch (in.kind) {
    case InputKind::Motion: {
        const HudTarget target = hudTargetUnder(game, (int32_t)in.x, (int32_t)in.y);
        hud.hoveredSlot = target.part == HudPart::Button ? target.index : 0;
        int32_t column, row;
        if (hud.minimapDrag && minimapColumnAt(game, (int32_t)in.x, (int32_t)in.y, column, row))
            centreViewOn(game, (float)column, (float)row);
        return false;
    }
    case InputKind::ButtonDown:
        return pressOverHud(game, in);
    case InputKind::ButtonUp:
        return releaseOverHud(game, in);
    case InputKind::KeyDown: {
        const KeyBinding pressed = pressedBinding(in.key, in.modifiers);
        const int32_t slot = commandSlotOfKey(game.settings.keys, pressed.key, pressed.modifiers, shownPage(game));
        if (slot) pressCommand(game, slot);
        return false; // a key down also snaps the view origin, as every key does
    }
    case InputKind::Exposed: // the pointer gone from the window leaves no tooltip behind
        if (in.pointerFocus < 0) hud.hoveredSlot = 0;
        return false;
    default:
        return false;
    }
}
