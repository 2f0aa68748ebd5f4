// saves/mission_file.h — the mission file: a text file of keyword lines that describes a mission, read
// into a MissionDefinition. The format is written down in docs/missions.md.
#pragma once

#include <cstddef>
#include <string>

#include "sim/mission_start.h"

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

constexpr size_t maxMissionFileBytes = 1 << 20; // a mission is a page or two; more is not a mission
constexpr size_t maxMissionLineBytes = 2000;
constexpr int32_t maxMissionUnits = 1000;
constexpr int32_t maxMissionWorldSize = 4096; // per axis across; the height at most 255

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// Reads the mission from its text. On a fault `mission` is left untouched and `message` says in one
// line where and why: "line 12: unknown keyword "wen"". Words of the kinds that wait for later parts of
// the game are refused as "not yet supported".
bool parseMission(const std::string& text, MissionDefinition& mission, std::string& message);

// parseMission of the file at `path`; a file that cannot be read (readFileBounded's message: "cannot
// read PATH: ..."), or is larger than maxMissionFileBytes, is refused with its name.
bool readMissionFile(const std::string& path, MissionDefinition& mission, std::string& message);
