// sim/unit.h — the unit record and the roster that holds every unit.
//
// Slot 0 of the roster exists but is never a unit: every loop over units runs from 1 to the roster's
// last index, and a unit index of -1 means none. A slot's index is the unit's id, which commands name:
// the roster is sized once per match (set-up or load) and never shrinks, so an id keeps its unit.
#pragma once

#include <cstdint>

#include "geometry/vector3.h"
#include "sim/cell.h"
#include "sim/grid.h"
#include "sim/vision.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

constexpr int32_t unitWaypointSlots = 1024; // waypoints 0..1023; no path longer than 1023 moves is kept
constexpr float unitSightRadius = 20;       // cells, for every vision walk of a unit

struct Unit {
    Cell position;                     // world cell of the unit's lowest cell; during a step its destination
    Cell waypoints[unitWaypointSlots]; // 0: where the path began; 1..pathLast: the cells to enter
    int32_t waypointIndex;             // the waypoint moved to last; 0 for a new path
    int32_t pathLast;                  // last waypoint of the path; 0 while idle
    Cell previousPosition;             // position before the current step began
    int32_t stepStartMs;               // game ms at which the current step began
    int32_t stepEndMs;                 // game ms at which it is complete and the next may begin
    Cell boxSize;                      // extent in cells along x, y (height), z
    int32_t meshIndex;                 // into UnitMeshes::meshes; 0 for every unit
    int32_t side;                      // the owner, 0..sideCount - 1: only it may command the unit
    int32_t health;                    // points
    int32_t maxHealth;                 // points; positive for every unit the game makes
    int32_t patrolling;                // truth value: walking between patrolEnds until another order
    Cell patrolEnds[2];                // world cells: where the patrol began, where it was sent
    int32_t walkGoesOn;                // truth value: the path was cut to the waypoints; at its end the
                                       // unit plans on to walkGoal (continueLongWalks)
    Cell walkGoal;                     // the cut path's own end; (0, 0, 0) unless walkGoesOn
};

// `seen` is scratch that spares each step a full vision walk: it is made with the slots, rebuilt by
// the first step of each unit, and never saved or hashed. Without it (memory that could not be had, a
// roster filled by hand) steps walk in full.
struct UnitRoster {
    Unit* slots;  // owned; slots[0] is never a unit
    int32_t last; // last slot index, the bound of every loop over units; -1 with no slots
    SeenSet* seen =
        nullptr;           // owned; what each slot's vision saw at its last step, and the moves' scratch last
    int32_t seenCount = 0; // sets in seen: last + 2, or 0 without them
};

constexpr int32_t unitMeshCount = 1; // meshIndex values 0..unitMeshCount - 1; mesh 0: the unit body

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Discards every slot and makes slots 0..last anew, every field zero, with their seen sets (none valid);
// last -1 leaves none.
void resizeRoster(UnitRoster& roster, int32_t last);

// The cell the unit sees from: the top cell of its box.
Cell unitEyeCell(const Unit& unit);

// Whether the unit's current cell lies in the box viewMin..viewMax (world cells, both corners included).
// A walking unit counts where it is going, not where it is drawn.
bool unitInView(const Unit& unit, const Vector3& viewMin, const Vector3& viewMax);

// health / maxHealth, kept within 0..1; 0 for a unit without positive maxHealth, so a bar drawn from it
// never gets an infinite or not-a-number end.
float healthFraction(const Unit& unit);

// Places units 1 and 2 in (504, 18, 520) and (520, 24, 504) with box (1, 2, 1) and health 90 and 80 of
// 100, adding their vision at their eye cells. Needs the sight tree and the explored world. A roster
// that cannot be allocated stays empty, and no vision is added.
void setUpStartingUnits(UnitRoster& roster, World& world, SightTree& sightTree);
