// app/unit_orders.h — the command card's orders to the selected units: move, stop and patrol, the order
// armed by a button and waiting for its click, and the patrols' walks back and forth.
//
// For the lead: a thin set of orderMove, orderStop and orderPatrol and the armed state, written beside
// the box-selection and nearest-cell work of another branch, which brings functions of these names;
// keep theirs and move the patrols and the armed command over to them when the two meet.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/vector3.h"
#include "ui/command_card.h"
#include "world/grid.h"

struct Game;

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct PatrolRoute {
    Vector3 from;   // world cell where the unit stood when the patrol was given
    Vector3 to;     // world cell it walks to next
    int32_t active; // truth value
};

struct UnitOrders {
    Command armed;                    // Move or Patrol waiting for a left click; None
    std::vector<PatrolRoute> patrols; // by roster index; grown as units are given patrols
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Every selected unit, in index order, walks towards world cell target by the shortest route, giving
// up any patrol; one with no route keeps the orders it had.
void orderMove(Game& game, const Vector3& target);

// Every selected unit finishes the step it is in and halts there, patrol and all; the selection stays.
void orderStop(Game& game);

// Every selected unit walks to target, back to where it stands now, and again, until another order;
// one with no route there keeps the orders it had and gets no patrol.
void orderPatrol(Game& game, const Vector3& target);

// Ends every patrol of the selected units (a right-click order replaces it).
void cancelSelectedPatrols(Game& game);

// Once per frame after the units stepped: a patrolling unit that has come to rest turns round and
// walks to the other end; one that cannot reach it any more ends its patrol.
void continuePatrols(Game& game);

// The world cell on top of the true world's column (x, z): above its highest solid block, or layer 1
// of a column with none; x and z are brought into the interior first.
Vector3 columnTopCell(const World& world, int32_t x, int32_t z);
