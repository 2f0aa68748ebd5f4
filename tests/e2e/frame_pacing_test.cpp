// The frame cap in the real executable: the game's frames a second, counted from its own reports
// against its own game time, with the view left alone and with the camera kept turning, capped at the
// display's rate (60 under Xvfb, whose mode tells no rate) and unlimited. A small window makes frames
// cheap, so that only the cap holds them back.
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "tests/e2e/e2e_fixture.h"

namespace {

class FramePacingSession : public GameSession {
  protected:
    // Starts the game with a 320 x 240 window and this frame_cap line, and plays.
    void launchWithCap(const std::string& cap) {
        const std::string config = server.filesFolder + "/config";
        mkdir(config.c_str(), 0700);
        mkdir((config + "/namehere").c_str(), 0700);
        std::ofstream(config + "/namehere/settings.ini")
            << "window_width = 320\nwindow_height = 240\nframe_cap = " << cap << "\n";
        launch();
    }

    // Frames reported per second of game time over `spanMs` of it, from the next report on; the keys
    // given are held meanwhile.
    double framesPerSecond(const std::string& heldKeys, int spanMs) {
        FrameReport first;
        const ReportTest spanned = [&](const FrameReport& r) {
            if (!first.frame) first = r;
            return r.number("time") - first.number("time") >= spanMs;
        };
        if (!heldKeys.empty()) xdotool(server, "keydown " + heldKeys);
        const FrameReport last = await(spanned, std::to_string(spanMs) + " ms of game time");
        if (!heldKeys.empty()) xdotool(server, "keyup " + heldKeys);
        if (!last.frame || !first.frame) return -1;
        return (last.frame - first.frame) * 1000.0 / (last.number("time") - first.number("time"));
    }
};

} // namespace

// Left alone, the capped view draws no more than the display's rate, and in fact only as the water
// steps (at most some 14 times a second) or when the test asks for a frame (10 a second at most):
// well under the cap.
TEST_F(FramePacingSession, TheUntouchedCappedViewDrawsAtMostSixtyFramesASecond) {
    launchWithCap("display");
    const FrameReport shown = drawn();
    EXPECT_EQ(shown.number("cap"), 60) << shown.line;
    const double rate = framesPerSecond("", 3000);
    EXPECT_GT(rate, 0);
    EXPECT_LE(rate, 60);
    EXPECT_LE(rate, 30) << "a still view is drawn only as often as its water changes";
    EXPECT_EQ(closeAndWait(), 0);
}

// A camera kept turning changes every frame: the cap alone holds it to 60 a second (one frame of
// slack for where the span's ends fall); unlimited, this small window goes far past it.
TEST_F(FramePacingSession, ATurningCameraIsHeldToTheCap) {
    launchWithCap("display");
    drawn();
    const double rate = framesPerSecond("ctrl+Left", 3000);
    EXPECT_GT(rate, 0);
    EXPECT_LE(rate, 60 + 1000.0 / 3000);
    EXPECT_EQ(closeAndWait(), 0);
}

// Unlimited is reported as no cap, and the game still reports its frames.
TEST_F(FramePacingSession, UnlimitedIsReportedAsNoCap) {
    launchWithCap("unlimited");
    const FrameReport shown = drawn();
    EXPECT_EQ(shown.number("cap"), 0) << shown.line;
    EXPECT_GT(framesPerSecond("", 1000), 0);
    EXPECT_EQ(closeAndWait(), 0);
}
