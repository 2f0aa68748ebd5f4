// What the running game asks its sound for: a footstep for each unit that stepped, from its side of the
// window; the water in view and its side; the menus' ticks and choices. The requests are read
// from the mixer's queue as the game made them, with the device held paused.
#include "app/game_sounds.h"
#include "app/menu_loop.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "audio/game_audio.h"
#include "sim/movement.h"
#include "sim/path_finding.h"
#include "tests/app/game_fixture.h"
#include "tests/sim/unit_world_fixture.h"
#include "world/world_mesh.h"

namespace {

constexpr int ground = 4; // the walkable layer of the small flat world

// Looking along +z from (8, 5, -20), level: the world's low x lies on the right of the window, its high x
// on the left, and everything at z below -20 behind the eye.
Camera lookingAlongZ() {
    Camera c;
    initCamera(c);
    c.eye = Vector3(8, 5, -20);
    c.target = Vector3(8, 5, 8);
    return c;
}

class GameSoundsTest : public GameTest {
  protected:
    void SetUp() override {
        // A device that plays nowhere, paused at once: its thread then leaves the mixer to this one.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(audioStart(settings.sound));
        SDL_PauseAudio(1);
        unsetenv("SDL_AUDIODRIVER");
        audioMenuClosed();
        drain();
        settings.screenWidth = 800;
        settings.screenHeight = 600;
        camera = lookingAlongZ();
    }
    // SDL_Quit too: starting audio brought up SDL's session-bus link, which only SDL_Quit takes down.
    void TearDown() override {
        audioShutdown();
        SDL_Quit();
    }

    // Takes every queued request, as the audio thread would at its next buffer.
    void drain() {
        std::vector<int16_t> out(2 * 256);
        mixerRender(audioMixer, out.data(), 256);
        seen = audioMixer.written.load();
    }
    // The requests queued since the last drain.
    std::vector<PlayRequest> requests() {
        std::vector<PlayRequest> made;
        for (uint32_t i = seen; i != audioMixer.written.load(); ++i)
            made.push_back(audioMixer.queue[i & (mixerQueueSize - 1)]);
        drain();
        return made;
    }

    // A 16 x 16 x 10 flat world owned by the game, with `count` idle units standing on it.
    void useWalkWorld(int count) {
        makeFlatWorld(game.sim.world, 16, 16, 10, ground - 1);
        game.sim.sightTree = ensureSightTree();
        useUnits(unitRoster, count);
    }
    void walk(int32_t unit, const Cell& from, const Cell& to) {
        Unit& u = unitRoster.slots[unit];
        u.position = from;
        CellPath path{nullptr, -1};
        findPath(path, game.sim.pathSearch, game.sim.world, u, to);
        ASSERT_TRUE(assignPath(u, path, frameClock.nowMs));
        freePath(path);
    }
    // The steps due at the clock's time, heard as a tick's events would have them heard.
    int32_t stepUnitsHeard() {
        std::vector<int32_t> stepped;
        const int32_t moved =
            stepUnits(unitRoster, game.sim.world, game.sim.sightTree, frameClock.nowMs, &stepped);
        std::vector<SimEvent> events;
        for (int32_t id : stepped)
            events.push_back(
                {SimEventKind::UnitStepped, id, unitRoster.slots[id].position, 0, 0, 0, Refusal::None});
        hearUnitSteps(game, events);
        return moved;
    }

    uint32_t seen = 0;
};

bool isFootstep(const PlayRequest& r) {
    return r.sound >= soundFootstep && r.sound < soundFootstep + footstepVariants;
}

} // namespace

// Unit 1 walks on the window's right, unit 2 on its left; a unit that did not step this call is not
// heard, and one behind the eye is heard from nowhere.
TEST_F(GameSoundsTest, EachStepIsHeardFromItsUnitsSide) {
    useWalkWorld(3);
    unitRoster.slots[3].position = Cell(8, ground, 8); // idle throughout
    frameClock.nowMs = 1000;
    walk(1, Cell(2, ground, 4), Cell(2, ground, 12));
    EXPECT_EQ(stepUnitsHeard(), -1);
    std::vector<PlayRequest> heard = requests();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(isFootstep(heard[0]));
    EXPECT_GT(heard[0].pan, 0.2f) << "low x is on the right";
    EXPECT_GT(heard[0].level, 0.0f);

    EXPECT_EQ(stepUnitsHeard(), 0) << "the step has not ended";
    EXPECT_TRUE(requests().empty());

    walk(2, Cell(14, ground, 4), Cell(14, ground, 12));
    frameClock.nowMs += stepMs;
    EXPECT_EQ(stepUnitsHeard(), -1);
    heard = requests();
    ASSERT_EQ(heard.size(), 2u) << "both walkers, not the idle one";
    EXPECT_GT(heard[0].pan, 0.2f);
    EXPECT_LT(heard[1].pan, -0.2f);

    camera.eye = Vector3(8, 5, 30); // past both, still looking along +z
    frameClock.nowMs += stepMs;
    EXPECT_EQ(stepUnitsHeard(), -1);
    EXPECT_TRUE(requests().empty()) << "units behind the eye";
}

TEST_F(GameSoundsTest, TheLakeIsHeardWhileTheMeshShowsWaterAndFromItsSide) {
    struct Case {
        std::vector<FaceRecord> records;
        int32_t inView;
        float panFrom, panTo;
    };
    auto cell = [](int x, int y, int z, uint8_t code) { return FaceRecord{x, y, z, 0, code, FacePlusY, 1}; };
    const Case cases[] = {
        {{}, 0, 0, 0},
        {{cell(2, 3, 8, Grass), cell(14, 3, 8, Fog)}, 0, 0, 0},
        {{cell(2, 3, 8, Grass), cell(1, 3, 8, Water), cell(2, 3, 9, Water)}, -1, 0.2f, 0.8f},
        {{cell(14, 3, 8, Water), cell(6, 3, 8, Grass)}, -1, -0.8f, -0.2f},
        {{cell(2, 3, 8, Water), cell(13, 3, 8, Water)}, -1, -0.05f, 0.05f},
        {{cell(8, 3, -30, Water)}, -1, 0, 0}, // behind the eye: there, but from no side
    };
    for (const Case& c : cases) {
        WorldMesh mesh = {};
        std::vector<FaceRecord> records = c.records;
        mesh.faceRecords = records.data();
        mesh.faceRecordCount = (int32_t)records.size();
        const LakeView lake = lakeInView(mesh, camera, 800, 600);
        EXPECT_EQ(lake.inView, c.inView) << records.size();
        EXPECT_GE(lake.pan, c.panFrom) << records.size();
        EXPECT_LE(lake.pan, c.panTo) << records.size();
    }

    // The frame's call: the water of the game's own mesh, the wind from the eye's height over its target.
    std::vector<FaceRecord> lake = {cell(14, 3, 8, Water)};
    FaceRecord* const own = worldMesh.faceRecords;
    const int32_t ownCount = worldMesh.faceRecordCount;
    worldMesh.faceRecords = lake.data();
    worldMesh.faceRecordCount = 1;
    camera.eye.y = camera.target.y + 100;
    updateAmbience(game);
    worldMesh.faceRecords = own; // the mesh frees its own records, not the vector's
    worldMesh.faceRecordCount = ownCount;
    EXPECT_GT(audioMixer.controls.ambienceLevel[ambienceWater].load(), 0.0f);
    EXPECT_LT(audioMixer.controls.ambiencePan[ambienceWater].load(), 0.0f);
    EXPECT_GT(audioMixer.controls.ambienceLevel[ambienceWind].load(), 0.5f);
    camera.eye.y = camera.target.y;
    updateAmbience(game);
    EXPECT_EQ(audioMixer.controls.ambienceLevel[ambienceWater].load(), 0.0f);
    EXPECT_EQ(audioMixer.controls.ambienceLevel[ambienceWind].load(), 0.0f);
}

// A tick when the double frame or the pointed item moves, the choice sound on a choice, and nothing for
// a motion within one item or off every item, or a key the menu ignores.
TEST_F(GameSoundsTest, MenuInputsAreHeard) {
    const MenuList list{{"Title", "One", "Two", "Three"}};
    MenuState menu = openMenu(list, 1, 800, 600, 0, 0);
    uint32_t inTwo[2] = {0, 0}, alsoInTwo[2] = {0, 0}, inThree[2] = {0, 0};
    for (uint32_t y = 0; y < 600; y += 2)
        for (uint32_t x = 0; x < 800; x += 2) {
            const int32_t item = menuItemAt(menu.layout, list, x, y);
            if (item == 2 && !inTwo[0]) inTwo[0] = x, inTwo[1] = y;
            if (item == 2) alsoInTwo[0] = x, alsoInTwo[1] = y;
            if (item == 3 && !inThree[0]) inThree[0] = x, inThree[1] = y;
        }
    ASSERT_TRUE(inTwo[0] && inThree[0]);
    auto key = [](int32_t symbol) { return InputEvent{InputKind::KeyDown, symbol, 0, 0, 0, 0, 0, 0, 0}; };
    auto motion = [](const uint32_t(&at)[2]) {
        return InputEvent{InputKind::Motion, 0, 0, at[0], at[1], 0, 0, 0, 0};
    };
    const uint32_t nowhere[2] = {1, 1};
    struct Step {
        InputEvent in;
        int32_t sound; // -1: none
    } steps[] = {
        {key(SDLK_DOWN), soundMenuMove},
        {key(SDLK_UP), soundMenuMove},
        {key(SDLK_a), -1},
        {motion(inTwo), soundMenuMove},
        {motion(alsoInTwo), -1},
        {motion(nowhere), -1},
        {motion(inThree), soundMenuMove},
        {key(SDLK_RETURN), soundMenuChoice},
    };
    audioMenuOpened();
    for (const Step& s : steps) {
        menuApplyInputHeard(menu, s.in);
        const std::vector<PlayRequest> heard = requests();
        if (s.sound < 0) {
            EXPECT_TRUE(heard.empty()) << (int)s.in.kind << " " << s.in.key;
        } else {
            ASSERT_EQ(heard.size(), 1u) << (int)s.in.kind << " " << s.in.key;
            EXPECT_EQ(heard[0].sound, s.sound);
        }
    }
    audioMenuClosed();
}
