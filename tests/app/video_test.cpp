// The field-of-view rule of the perspective projection (no window needed).
#include "app/video.h"

#include <gtest/gtest.h>

TEST(FieldOfView, KeepsFortyFiveDegreesAcrossTallWindows) {
    struct Case {
        int width, height;
        double degrees;
    } cases[] = {
        {800, 600, 45}, {800, 800, 45}, {600, 800, 57.8224}, {480, 640, 57.8224}, {1, 1000, 179.7234}};
    for (auto c : cases)
        EXPECT_NEAR(verticalFieldOfView(c.width, c.height), c.degrees, 1e-3) << c.width << "x" << c.height;
}
