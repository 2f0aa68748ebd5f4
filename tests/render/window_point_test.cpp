// A point the camera cannot show, or a camera or window that shows nothing, is far off the window.
#include "render/window_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/camera.h"

TEST(WindowPoint, WhatCannotBeShownIsFarOffTheWindow) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    Camera c;
    initCamera(c); // eye at the origin looking along +z
    Camera flat = c, still = c, lost = c;
    flat.up = flat.forward;       // no side to the view
    still.forward = Vector3();    // no direction at all
    lost.eye = Vector3(nan, 0, 0);
    struct Case {
        const Camera* camera;
        Vector3 p;
        int width, height;
    } cases[] = {
        {&c, Vector3(0, 0, -5), 800, 600},  // behind
        {&c, Vector3(3, 1, 0), 800, 600},   // in the eye's own plane
        {&c, Vector3(0, 0, 5), 0, 600},     // no window
        {&c, Vector3(0, 0, 5), 800, -1},
        {&c, Vector3(nan, 0, 5), 800, 600},
        {&c, Vector3(0, inf, 5), 800, 600},
        {&c, Vector3(0, 0, inf), 800, 600},
        {&flat, Vector3(0, 0, 5), 800, 600},
        {&still, Vector3(0, 0, 5), 800, 600},
        {&lost, Vector3(0, 0, 5), 800, 600},
    };
    for (const Case& k : cases) {
        const WindowPoint at = windowPointOf(*k.camera, k.p, k.width, k.height);
        EXPECT_EQ(at.inFront, 0) << toText(k.p) << " " << k.width << "x" << k.height;
        EXPECT_EQ(at.x, offWindow);
        EXPECT_EQ(at.y, offWindow);
    }
    // Straight ahead is the middle; a point just ahead of the eye's plane far to the side stays a
    // finite number beyond the window's edge.
    const WindowPoint middle = windowPointOf(c, Vector3(0, 0, 5), 800, 600);
    EXPECT_NEAR(middle.x, 400, 1e-3);
    EXPECT_NEAR(middle.y, 300, 1e-3);
    const WindowPoint aside = windowPointOf(c, Vector3(1e6f, 0, 1e-6f), 800, 600);
    EXPECT_NE(aside.inFront, 0);
    EXPECT_TRUE(std::isfinite(aside.x));
    EXPECT_LT(aside.x, 0) << "right is -x for this camera";
}
