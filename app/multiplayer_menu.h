// app/multiplayer_menu.h — the main menu's "Multiplayer": host a network lobby or join one.
#pragma once

#include "app/net_play.h"

struct Game;

// Shows Host, Join and Back; Host asks for the port (47150 at first), Join for the address
// (ADDRESS[:PORT]). True with `request` filled in once one is given; false on Back or Escape. A bad
// port or address is said under the field's title and asked again.
bool runMultiplayerMenu(Game& game, NetRequest& request);
