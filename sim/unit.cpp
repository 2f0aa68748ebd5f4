// sim/unit.cpp — the roster and the two starting units.
#include "sim/unit.h"

#include <cstdlib>

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

void resizeRoster(UnitRoster& roster, int32_t last) {
    std::free(roster.slots);
    std::free(roster.seen);
    roster.slots = nullptr;
    roster.last = -1;
    roster.seen = nullptr;
    roster.seenCount = 0;
    if (last < 0) return;
    roster.slots = (Unit*)std::calloc((size_t)last + 1, sizeof(Unit));
    if (!roster.slots) return;
    roster.last = last;
    // About 30 KB a slot in fresh zero pages, which cost memory only once a unit walks.
    roster.seen = (SeenSet*)std::calloc((size_t)last + 2, sizeof(SeenSet));
    if (roster.seen) roster.seenCount = last + 2;
}

Cell unitEyeCell(const Unit& unit) {
    return Cell(unit.position.x, unit.position.y + unit.boxSize.y - 1, unit.position.z);
}

bool unitInView(const Unit& unit, const Vector3& viewMin, const Vector3& viewMax) {
    const Vector3 p = cellVector(unit.position);
    if (p.x > viewMax.x || p.y > viewMax.y || p.z > viewMax.z) return false;
    Vector3 rel = p - viewMin;
    return rel.x >= 0 && rel.y >= 0 && rel.z >= 0;
}

float healthFraction(const Unit& unit) {
    if (unit.maxHealth <= 0) return 0;
    float f = (float)unit.health / (float)unit.maxHealth;
    return f < 0 ? 0 : (f > 1 ? 1 : f);
}

void setUpStartingUnits(UnitRoster& roster, World& world, SightTree& sightTree) {
    resizeRoster(roster, 2);
    if (roster.last < 2) return;
    Unit* units = roster.slots;
    units[1].position = Cell(504, 19, 520);
    units[2].position = Cell(520, 25, 504);
    // The vision goes in at what the next two steps make the eye cells, so that the first step's
    // visionRemove takes away exactly what was added here.
    visionAdd(world, sightTree, sightRoot, units[1].position, unitSightRadius);
    visionAdd(world, sightTree, sightRoot, units[2].position, unitSightRadius);
    for (int i = 1; i <= 2; ++i) {
        units[i].position.y -= 1;
        units[i].boxSize = Cell(1, 2, 1);
        units[i].maxHealth = 100;
    }
    units[1].health = 90;
    units[2].health = 80;
}
