// sim/cell.h — a world cell as whole numbers: what the simulation's positions, waypoints and path nodes
// are, so that no rule depends on floating-point rounding. Floats are for drawing and the camera only.
#pragma once

#include <cstdint>
#include <string>

#include "geometry/vector3.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct Cell {
    int32_t x, y, z; // cell indices, position order (y up); the grids' ring is 0 and n + 1

    Cell() = default; // trivial, so that records of cells stay plain bytes; Cell{} is (0, 0, 0)
    Cell(int32_t cx, int32_t cy, int32_t cz) : x(cx), y(cy), z(cz) {}
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// A truth value as Vector3's comparison gives it: -1 when equal, else 0.
inline int operator==(const Cell& a, const Cell& b) {
    return (a.x == b.x && a.y == b.y && a.z == b.z) ? -1 : 0;
}
inline Cell operator+(const Cell& a, const Cell& b) { return Cell(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Cell operator-(const Cell& a, const Cell& b) { return Cell(a.x - b.x, a.y - b.y, a.z - b.z); }

// The cell as the drawing's and the camera's coordinates: exact for every cell of a world (|v| < 2^24).
// No rule of the simulation calls it: the floats it gives go to drawing, picking and the camera only.
inline Vector3 cellVector(const Cell& c) { return Vector3((float)c.x, (float)c.y, (float)c.z); }

// "(x, y, z)", for messages.
inline std::string toText(const Cell& c) {
    return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.z) + ")";
}
