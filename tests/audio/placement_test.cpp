// Where sounds sit: the pan of a place in the window, its level off screen, the wind by height.
#include "audio/placement.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Placement, PanFollowsTheWindowColumn) {
    struct Case {
        float x;
        int32_t width;
        float pan;
    } cases[] = {{0, 800, -panSpread},
                 {200, 800, -0.5f * panSpread},
                 {400, 800, 0},
                 {800, 800, panSpread},
                 {-3000, 800, -panSpread},
                 {1e9f, 800, panSpread},
                 {100, 0, 0},
                 {100, -5, 0},
                 {NAN, 800, 0}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(screenPan(c.x, c.width), c.pan) << c.x << " of " << c.width;
}

TEST(Placement, SourcesFadeWithTheirDistanceOffScreen) {
    struct Case {
        float x, y;
        float level;
    } cases[] = {
        {0, 0, 1},         {799, 599, 1},      {400, 300, 1},    // in the 800 x 600 window
        {-200, 300, 0.5f}, {1000, 300, 0.5f},  {400, 750, 0.5f}, // a quarter of the size beyond an edge
        {-400, 300, 0},    {400, -5000, 0},    {-200, -450, 0},  // half the size or more
        {NAN, 300, 0},     {400, INFINITY, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(onScreenLevel(c.x, c.y, 800, 600), c.level, 1e-6) << c.x << ", " << c.y;
    EXPECT_EQ(onScreenLevel(10, 10, 0, 600), 0.0f);
}

TEST(Placement, WindRisesSmoothlyWithTheEyesHeight) {
    EXPECT_EQ(windLevel(0), 0.0f);
    EXPECT_EQ(windLevel(windFromHeight), 0.0f);
    EXPECT_FLOAT_EQ(windLevel(0.5f * (windFromHeight + windFullHeight)), 0.5f);
    EXPECT_EQ(windLevel(windFullHeight), 1.0f);
    EXPECT_EQ(windLevel(1e9f), 1.0f);
    EXPECT_EQ(windLevel(NAN), 0.0f);
    float previous = 0;
    for (float h = windFromHeight; h <= windFullHeight; h += 0.5f) {
        float level = windLevel(h);
        EXPECT_GE(level, previous) << h;
        EXPECT_LT(level - previous, 0.02f) << "a step in the wind at " << h;
        previous = level;
    }
}
