// tests/e2e/replay_session.h — a game whose replays are looked at: where it keeps them and its saves,
// orders given with real input from the start view, game time waited on, and the executable's
// --verify-replay run on a file.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/start_world.h"
#include "tests/support/file_text.h"

struct VerifyRun {
    int status;      // the exit status, -1 for a signal or no end within two minutes
    std::string err; // what it said on stderr
};

class ReplaySession : public GameSession {
  protected:
    std::string replaysFolder() const { return server.filesFolder + "/data/namehere/replays"; }
    std::string savesFolder() const { return server.filesFolder + "/data/namehere/saves"; }

    void mouseTo(Pixel at) { pointAt(at.x, at.y); }
    // Unit 1 selected by a click and sent to `target` by a right click, from the start view.
    void sendUnitOne(const Vector3& target) {
        mouseTo(bodyPixel(unitOne));
        xdotool(server, "click 1");
        await([](const FrameReport& r) { return r.text("selected") == "1"; }, "unit 1 selected");
        mouseToCell(target);
        xdotool(server, "click 3");
    }

    void key(const std::string& keys) { xdotool(server, "key --delay 120 " + keys); }
    void mouseToCell(const Vector3& cell) { mouseTo(topFacePixel((int)cell.x, (int)cell.y, (int)cell.z)); }

    // A frame drawn once `ms` more of game time has passed.
    void playFor(int ms) {
        const double from = drawn().number("time");
        await([&](const FrameReport& r) { return r.number("time") >= from + ms; }, "game time going on");
    }

    // The executable's --verify-replay on a file: its exit status and what it said on stderr.
    VerifyRun verify(const std::string& path) {
        const std::string errPath = testing::TempDir() + "verify_" + std::to_string(getpid()) + ".txt";
        const pid_t pid =
            startCommand(server, {gameExecutable(), "--verify-replay", path}, {}, nullptr, errPath);
        VerifyRun run{pid > 0 ? waitForExit(pid, 120000) : -1, fileText(errPath)};
        std::remove(errPath.c_str());
        return run;
    }
};

// A whole-numbered cell as the game reports it: "x,y,z".
inline std::string cellText(const Vector3& cell) {
    return std::to_string((int)cell.x) + "," + std::to_string((int)cell.y) + "," +
           std::to_string((int)cell.z);
}

inline std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
}
