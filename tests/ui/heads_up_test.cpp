// The heads-up text as built each frame.
#include "ui/heads_up.h"

#include "app/view.h"

#include <gtest/gtest.h>

// The view box's corners are counted from the world's first cell inside its ring, as 0.
TEST(HeadsUpText, FiveLinesOfRateSizePointerAndViewBox) {
    struct Case {
        int32_t fps, width, height;
        uint32_t mouseX, mouseY;
        ViewBox box;
        const char* text;
    } cases[] = {
        {60,
         800,
         600,
         400,
         300,
         {Vector3(480, 11, 480), Vector3(543, 31, 543)},
         "60 FPS\r\n800x600 RES\r\n(400, 300) CUR\r\n(479, 10, 479) MIN\r\n(542, 30, 542) MAX"},
        {0,
         1024,
         768,
         0,
         4294967295u,
         {Vector3(1, 1, 1), Vector3(64, 21, 64)}, // the world's near corner
         "0 FPS\r\n1024x768 RES\r\n(0, 4294967295) CUR\r\n(0, 0, 0) MIN\r\n(63, 20, 63) MAX"},
        {30,
         800,
         600,
         1,
         2,
         {Vector3(961, 20, 961), Vector3(1024, 40, 1024)}, // the far corner of a 1024 x 40 x 1024 world
         "30 FPS\r\n800x600 RES\r\n(1, 2) CUR\r\n(960, 19, 960) MIN\r\n(1023, 39, 1023) MAX"},
        {-1,
         1,
         1,
         7,
         8,
         {Vector3(0.5f, -2, 10000001.0f), Vector3(1, 2, 3)},
         "-1 FPS\r\n1x1 RES\r\n(7, 8) CUR\r\n(-0.5, -3, 1e+07) MIN\r\n(0, 1, 2) MAX"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(headsUpText(c.fps, c.width, c.height, c.mouseX, c.mouseY, c.box.min, c.box.max), c.text);
}

TEST(HeadsUpText, APausedGameShowsASixthLine) {
    const ViewBox box{Vector3(0, 0, 0), Vector3(63, 20, 63)};
    const std::string running = headsUpText(30, 800, 600, 1, 2, box.min, box.max, false);
    EXPECT_EQ(headsUpText(30, 800, 600, 1, 2, box.min, box.max, true), running + "\r\nPaused");
    EXPECT_EQ(running.find("Paused"), std::string::npos);
}

TEST(HeadsUpText, APointerOutsideTheWindowReadsAsNone) {
    const ViewBox box{Vector3(1, 1, 1), Vector3(64, 21, 64)};
    EXPECT_EQ(headsUpText(30, 800, 600, 799, 12, box.min, box.max, true, true),
              "30 FPS\r\n800x600 RES\r\n- CUR\r\n(0, 0, 0) MIN\r\n(63, 20, 63) MAX\r\nPaused");
}

// A notice shows for two seconds of view time from when it was given, also across the clock's wrap, and
// never for a time before it (a load set the clock back) or long after it.
TEST(HeadsUpNotice, ShowsForTwoSecondsFromItsGiving) {
    struct Case {
        int32_t givenAtMs, nowMs;
        bool showing;
    } cases[] = {
        {1000, 1000, true},
        {1000, 2999, true},
        {1000, 3000, false},
        {1000, 999, false},                        // the clock went back past it
        {1000, 1000 + 2000000000, false},          // half the clock's range on
        {INT32_MAX - 500, INT32_MIN + 1000, true}, // across the wrap
        {INT32_MAX - 500, INT32_MIN + 1500, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(noticeShowing(c.givenAtMs, c.nowMs), c.showing) << c.givenAtMs << " -> " << c.nowMs;
}
