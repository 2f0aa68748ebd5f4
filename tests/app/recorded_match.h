// tests/app/recorded_match.h — a match on the start world, played through the game's own tick and
// recorded as it plays, for the tests of replays.
#pragma once

#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/replay_recording.h"
#include "app/save_game.h"
#include "app/startup.h"
#include "saves/save_file.h"
#include "sim/order_targets.h"
#include "tests/app/game_fixture.h"

inline uint32_t recordedMatchTicks = 0; // the fixture's clock, moved by the tests
inline uint32_t readRecordedMatchTicks() { return recordedMatchTicks; }

// The start world of "New", its units' walks ordered as a player would: unit 1 sent east, unit 2 on a
// patrol, unit 1 stopped on its way and sent on. Each tick is the game's own runNextTick.
class RecordedMatch : public GameTest {
  protected:
    void SetUp() override {
        frameClock.tickSource = readRecordedMatchTicks;
        startWorldMaking(game.making, game.sim.world, game.sim.sightTree);
        setUpGame(game);
    }

    void order(int32_t tick, CommandKind kind, int32_t unit, int x, int z) {
        game.commands.push_back({tick, playerSide, kind, {unit}, columnTopCell(game.sim.world, x, z)});
    }

    void playTicks(int32_t count) {
        for (int32_t i = 0; i < count; ++i) runNextTick(game);
    }

    // The moves and patrols of the match, stamped from tick `from` on.
    void playOrders(int32_t from) {
        order(from + 2, CommandKind::Move, 1, 514, 520);
        order(from + 5, CommandKind::Patrol, 2, 520, 512);
        order(from + 8, CommandKind::Stop, 1, 0, 0); // on its way
        playTicks(30);
        order(from + 38, CommandKind::Move, 1, 506, 526);
        playTicks(40);
    }

    // F5 and F9 in one: the game encoded as a save, decoded and taken in, then the new match's
    // recording, as loadGameNamed does.
    void loadOwnSave() {
        std::vector<uint8_t> bytes;
        SavedGame saved;
        std::string message;
        ASSERT_TRUE(encodeWorldSave(savedStateOf(game, 0), game.sim.world, bytes, message)) << message;
        ASSERT_TRUE(decodeSave(bytes.data(), bytes.size(), nullptr, saved, message)) << message;
        ASSERT_TRUE(applySavedGame(game, saved, message)) << message;
        beginReplayFromLoad(game); // no saves folder: the first match's replay is dropped, not written
    }
};
