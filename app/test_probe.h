// app/test_probe.h — what the frame just shown holds, told to end-to-end tests through an X window
// property, so that they wait for the state they need instead of for a guessed time.
//
// Off unless the environment holds NAMEHERE_TEST_PROBE=1: a player's game never writes the property.
// When on, each call after a swap replaces the property _NAMEHERE_TEST_REPORT (type STRING) on the
// game's window with one line of space-separated name=value fields:
//   frame=<frames shown since start> screen=menu|game w=<width> h=<height> full=<fullScreen>
//   swap=<swapControl> cap=<frames a second the loop is held to, 0 for none> smooth=<smoothTerrain> fog=<hideFog> invert=<invertColours>
//   edge=<edgeScrollWindowed> mouse=<x>,<y>
//   driver=<SDL's video driver, x11 for a real window>
// (the settings' stored values, the pointer's last position and what drew the frame)
// then for a menu: title=<title, spaces as _> made=<1 once the start world's helper has done all its work
//   and the game's frame was drawn out of sight once, else 0>
//   current=<keyboard choice> hovered=<item under the pointer>
//   note=<the trouble told under the title, spaces as _, or -> items=<the items' labels, | between,
//   spaces as _>
// and for the game: time=<game ms> dt=<last frame's ms> paused=<1 while the player holds game time still,
//   else 0> tick=<the match's ticks run> view=<view box min corner>
//   distance=<eye to target> forward=<camera forward> hovered=<hovered cell> unit=<hovered unit>
//   drag=<0 or 1> armed=<1 while a move, patrol or build tool waits for its click, else 0>
//   tip=<command button whose tooltip shows, 0 for none> outside=<1 while the pointer is out of the window>
//   follow=<id of the unit the view follows, 0 for none>
//   marker=<game ms since the last order's markers were set, -1 for none>
//   stock=<the player's earth,stone,wood> marks=<the player's work marks> card=<0 the units' card, 1 the
//   build card, 2 the camp's> tool=<the armed work tool's command kind, 0 for none> camp=<the player's
//   camp's lowest corner cell, or -> rally=<its rally point, or -> queue=<workers queued there>
//   selected=<indices, comma-separated, or -> moving=<indices of units on a path, its last step too, or ->
//   units=<each unit's cell, ; between>; in a network match also turn=<the last turn run, -1 before
//   the first> turnhash=<its state hash, 16 hex digits> delay=<input delay in turns> desync=<the turn
//   whose hashes differed, or -1> seats=<seats still in the match> netline=<the network's line under
//   the heads-up text, spaces as _, or ->.
// Vectors are x,y,z. Everything reported is what the frame just shown was drawn from: the frame loop
// draws, swaps and only then handles the next events.
#pragma once

#include <cstdint>

#include "ui/menu.h"

struct Game;

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// After the swap of a game frame.
void reportGameFrame(const Game& game);

// After the swap of a menu screen, with the menu's own state.
void reportMenuFrame(const Game& game, const MenuList& list, int32_t current, int32_t hovered);

// Whether the probe is on: the tests' own switches (NAMEHERE_TEST_...) are read only then, so no
// player's environment can reach them.
bool probeOn();
