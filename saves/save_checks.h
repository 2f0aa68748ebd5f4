// saves/save_checks.h — what a saved state may hold, checked alike before a save is written and before
// a loaded one is handed to the game: the writer writes only what its loader accepts, the loader
// accepts every state the game can reach, and an accepted save plays.
//
// The file format's own checks (decodeSave) keep every number in range for the grids and the arrays;
// these go further, to what the game itself keeps true: a camera with a right-angled frame near the
// world, the view box where the view's clamp can put it, units standing on ground of the true world,
// walking paths of neighbouring cells, and the viewer counts of what the units see.
#pragma once

#include <cstdint>
#include <string>

#include "render/camera.h"
#include "saves/save_file.h"
#include "sim/grid.h"

// ---------------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------------

constexpr float cameraFrameTolerance = 0.01f; // in lengths and dot products of the camera's unit vectors
constexpr float maxCameraReach = 4096;        // cells from the view box's corner, per coordinate
constexpr int32_t maxSavedTickLagMs = 60000;  // game ms from the last tick run to the save's time

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The camera and the view box, which need nothing beyond the save's world sizes: the camera's eye and
// target finite and within maxCameraReach, forward and up of unit length and at right angles, right
// their cross product (forward x up), each within cameraFrameTolerance; the view origin within
// viewOriginRange of the world and the view box's corner one that viewBoxMinFor gives an origin in that
// range (the origin's own, or the one before a move the frame had not clamped yet). decodeSave
// runs it on every file. False with a one-line reason.
bool checkSavedView(const SavedState& state, std::string& message);

// checkSavedView, then the tick (its game time at most maxSavedTickLagMs before the save's), then the
// units against the true world (whose sizes must be the state's): each one's cell walkable
// (cellWalkable), its side one of the sides, a patrolling one's two patrol ends walkable, and no two
// idle units in one cell; a walking unit where its path says (position is waypoint waypointIndex), every
// waypoint still to come walkable (those walked may have changed since) and each a neighbour of the one
// before (one of the eight horizontal directions, at
// most one level up or down), its last step from a neighbouring cell; and its sight in the viewer
// counts: the cells from its eye straight down to its feet, as far as the eye's sight goes, seen (known
// as the true world has them) with a count above 0, unless 256 units or more may have wrapped a count;
// last, each queued command stamped for a tick after the saved one and one the simulation would carry
// out (commandRefusal). `knownCodes` and `visitCounts` are laid out like the world's grids; `knownCodes`
// null reads the known world's own grid (knownAt), as a save of the running game does. False with a
// one-line reason.
bool checkSavedState(const SavedState& state, const World& trueWorld, const uint8_t* knownCodes,
                     const uint8_t* visitCounts, std::string& message);

// The camera with its frame made exact: forward of unit length, up made unit and at right angles to it,
// right = forward x up. For a camera that passed checkSavedView, whose frame is close to that already;
// one within 1e-4 of exact (the drift of the game's own turns) is returned as it is, to the bit.
Camera normalisedCamera(const Camera& camera);
