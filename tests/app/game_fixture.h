// tests/app/game_fixture.h — a game record owned by one test, with short names for its fields.
#pragma once

#include <gtest/gtest.h>

#include "app/game_state.h"
#include "units/unit_meshes.h"

// Each test gets a fresh record as initGame leaves it; what it owns and any textures it made
// (in the test window's context) are freed when the test ends. The names stand for the fields the
// shell's code reads, so that a test reads like the code it checks.
class GameTest : public testing::Test {
  protected:
    GameTest() { initGame(game); }
    ~GameTest() override {
        deleteVideoTextures(game.textures); // no GL call while every name is 0, as without a window
        releaseGame(game);
    }

    // Unit id's selection flag in the view, as a field a test can set and read.
    int32_t& selectedOf(int32_t id) {
        setSelected(game.view.selection, id, selectedFlag(game.view.selection, id));
        return game.view.selection.flags[(size_t)id];
    }

    Game game;
    RunFlags& run = game.run;
    Settings& settings = game.settings;
    InputState& input = game.input;
    int32_t (&keyTable)[keyTableSize] = game.input.keyTable;
    View& view = game.view;
    Camera& camera = game.view.camera;
    ViewBox& viewBox = game.view.viewBox;
    Vector3& viewOrigin = game.view.viewOrigin;
    Vector3& hoveredCell = game.view.hoveredCell;
    int32_t& hoveredUnit = game.view.hoveredUnit;
    Vector3& dragStart = game.view.dragStart;
    int32_t& panDragActive = game.view.panDragActive;
    FrameClock& frameClock = game.clock;
    UnitRoster& unitRoster = game.sim.roster;
    UnitMeshes& unitMeshes = game.unitMeshes;
    WorldMesh& worldMesh = game.worldMesh;
    VideoTextures& textures = game.textures;
};
