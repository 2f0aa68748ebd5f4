// The field-of-view rule of the perspective projection (no window needed).
#include "app/video.h"

#include <gtest/gtest.h>
#include <cmath>

// Tables of inputs and expected results for two calculations. The vertical angle is 45 degrees
// until height exceeds width; then the horizontal angle stays 45, so 600 x 800 gives 2 *
// atan(tan(22.5) * 800 / 600) = 57.8224.
TEST(FieldOfView, KeepsFortyFiveDegreesAcrossTallWindows) {
    struct Case {
        int width, height;
        double degrees;
    } cases[] = {
        {800, 600, 45}, {800, 800, 45}, {600, 800, 57.8224}, {480, 640, 57.8224}, {1, 1000, 179.7234}};
    for (auto c : cases)
        EXPECT_NEAR(verticalFieldOfView(c.width, c.height), c.degrees, 1e-3) << c.width << "x" << c.height;
}

TEST(WindowSize, RequestsAreCutToWhatTheDisplayAndGlHold) {
    struct Case {
        float requested;
        // A limit of 0 means no display limit, leaving the fixed cap of 32767; NaN gives the
        // minimum, 1.
        int32_t limit, granted;
    } cases[] = {{32767, 1024, 1024},  {800, 1024, 800},     {640.4f, 1024, 640}, {640.6f, 0, 641},
                 {1e30f, 0, 32767},    {0, 1024, 1},         {-5, 1024, 1},       {NAN, 1024, 1},
                 {INFINITY, 768, 768}, {40000, 50000, 32767}};
    for (auto c : cases)
        EXPECT_EQ(clampWindowSide(c.requested, c.limit), c.granted) << c.requested << " within " << c.limit;
}
