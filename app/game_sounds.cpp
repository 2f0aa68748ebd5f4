// app/game_sounds.cpp — the game's events and frames turned into calls of audio/.
#include "app/game_sounds.h"

#include <vector>

#include "app/build_orders.h"
#include "app/game_state.h"
#include "app/menu_loop.h"
#include "audio/game_audio.h"
#include "audio/placement.h"
#include "audio/sound_bank.h"
#include "sim/grid.h"
#include "world/world_mesh.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

void applySoundSettings(const Game& game) { audioApplySettings(game.settings.sound); }

void startGameSound(const Game& game) { audioStart(game.settings.sound); }

void stopGameSound() { audioShutdown(); }

void hearUnitSteps(const Game& game, const std::vector<SimEvent>& events) {
    const Settings& s = game.settings;
    for (const SimEvent& e : events) {
        if (e.kind != SimEventKind::UnitStepped) continue;
        // Halfway up the body's first cell, where it stands once the step is done.
        const Vector3 body = cellVector(e.cell) - game.view.viewBox.min + Vector3(0.5f, 1, 0.5f);
        const WindowPoint at = windowPointOf(game.view.camera, body, s.screenWidth, s.screenHeight);
        audioUnitStepped(at.x, at.y, s.screenWidth, s.screenHeight);
    }
}

int32_t workSoundOf(uint8_t from, uint8_t to) {
    if (from == to) return -1;
    if (to == Air) {
        switch (from) {
        case Earth:
        case Grass:
            return soundDigEarth;
        case Stone:
            return soundDigStone;
        case Trunk:
            return soundDigWood;
        case Leaves:
            return soundDigLeaves;
        default:
            return -1;
        }
    }
    return from == Air || from == Water ? soundPlace : -1;
}

// A tick's changes are the last entries of the change list, in the events' order: the old code of a
// cell is that of its latest entry.
void hearWorkEvents(const Game& game, const std::vector<SimEvent>& events) {
    const Settings& s = game.settings;
    const std::vector<CellChange>& changes = game.sim.worldChanges;
    for (const SimEvent& e : events) {
        if (playersLackOfStock(game.sim, e, game.localSide)) audioNoStock();
        if (e.kind != SimEventKind::CellChanged && e.kind != SimEventKind::UnitTrained) continue;
        int32_t sound = e.kind == SimEventKind::UnitTrained ? (int32_t)soundTrained : -1;
        for (size_t k = changes.size(); sound < 0 && k-- > 0;)
            if (changes[k].cell == e.cell) {
                sound = workSoundOf(changes[k].oldCode, changes[k].newCode);
                break;
            }
        if (sound < 0) continue;
        const Vector3 middle = cellVector(e.cell) - game.view.viewBox.min + Vector3(0.5f, 0.5f, 0.5f);
        const WindowPoint at = windowPointOf(game.view.camera, middle, s.screenWidth, s.screenHeight);
        audioWorldSound(sound, at.x, at.y, s.screenWidth, s.screenHeight);
    }
}

// Water records come as one run in the mesh's drawing order, but nothing here relies on it. The mean
// column is of the cells ahead of the eye only: one behind it has no column to count.
LakeView lakeInView(const WorldMesh& mesh, const Camera& camera, int32_t width, int32_t height) {
    LakeView lake = {0, 0.0f};
    const WindowProjection projection = windowProjection(camera, width, height);
    double columns = 0;
    int32_t ahead = 0;
    for (int32_t i = 0; i < mesh.faceRecordCount; ++i) {
        const FaceRecord& r = mesh.faceRecords[i];
        if (r.code != Water) continue;
        lake.inView = -1;
        const Vector3 middle((float)r.cellX + 0.5f, (float)r.cellY + 0.5f, (float)r.cellZ + 0.5f);
        const WindowPoint at = projectToWindow(projection, middle);
        if (!at.inFront) continue;
        columns += at.x;
        ++ahead;
    }
    if (ahead) lake.pan = screenPan((float)(columns / ahead), width);
    return lake;
}

void updateAmbience(const Game& game) {
    const Camera& camera = game.view.camera;
    const LakeView lake =
        lakeInView(game.worldMesh, camera, game.settings.screenWidth, game.settings.screenHeight);
    audioUpdateAmbience(lake.inView, lake.pan, camera.eye.y - camera.target.y);
}

// The list is made anew for each showing, so every label tells the setting as it is now.
void runSoundMenu(Game& game) {
    int32_t item = soundItemEffects;
    for (;;) {
        MenuList list{soundMenuEntries(game.settings.sound)};
        list.steppedItems = 1u << soundItemEffects | 1u << soundItemAmbience;
        const MenuOutcome outcome = runMenuForOutcome(game, list, item);
        item = outcome.item;
        if (item == -1) {
            game.run.quitRequested = -1;
            return;
        }
        if (outcome.action != MenuAction::Choose)
            stepSoundVolume(game.settings.sound, item, outcome.action == MenuAction::Lower ? -1 : 1);
        else if (!applySoundMenuChoice(game.settings.sound, item))
            return;
        applySoundSettings(game);
    }
}
