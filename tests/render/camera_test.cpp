// Camera rotations: the start pose of a new game and the properties the keyboard control relies on.
#include "render/camera.h"

#include <gtest/gtest.h>

// Checks rotation about an axis on bare points, then on a whole camera through pitch, yaw and
// turn. Camera tests begin from a freshly built pose, so no state passes between them. Expected
// vectors are compared per component with an absolute tolerance, which callers loosen where
// coordinates are large or rounding builds up.
static void expectNear(const Vector3& v, float x, float y, float z, float tolerance = 1e-5f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

static Camera startPose() {
    Camera c;
    initCamera(c);
    setCameraStartPose(c);
    return c;
}

TEST(RotateAboutAxis, TurnsPlusXTowardsPlusZAndKeepsDistances) {
    Vector3 p(1, 0, 0);
    // The last two arguments are the cosine and sine of the angle, so 0, 1 is a quarter turn.
    rotateAboutAxis(p, Vector3(), Vector3(0, 1, 0), 0, 1);
    expectNear(p, 0, 0, 1);

    Vector3 q(1, 2, 3); // quarter turn about x: (x, y, z) -> (x, z, -y)
    rotateAboutAxis(q, Vector3(), Vector3(1, 0, 0), 0, 1);
    expectNear(q, 1, 3, -2);

    Vector3 onAxis(5, 7, 5), pivot(5, 0, 5);
    // 0.6 and 0.8 satisfy 0.36 + 0.64 = 1; a pair off the unit circle would scale distances from
    // the axis.
    rotateAboutAxis(onAxis, pivot, Vector3(0, 1, 0), 0.6f, 0.8f);
    expectNear(onAxis, 5, 7, 5);

    Vector3 r(8, 1, 5); // 3 from the vertical axis through the pivot
    rotateAboutAxis(r, pivot, Vector3(0, 1, 0), 0.6f, 0.8f);
    EXPECT_NEAR(length(r - Vector3(5, r.y, 5)), 3, 1e-5);
    EXPECT_FLOAT_EQ(r.y, 1);
}

TEST(Camera, StartPoseOfANewGame) {
    Camera c = startPose();
    expectNear(c.eye, -24.14387f, 45.46401f, -24.14387f);
    expectNear(c.target, 32, 5, 32);
    // Not the direction from eye to target: that has y = -40.464 / 89.116, about -0.454, against
    // -0.5 here.
    expectNear(c.forward, 0.61237f, -0.5f, 0.61237f);
    expectNear(c.right, -0.70711f, 0, 0.70711f);
    expectNear(c.up, 0.35355f, 0.86603f, 0.35355f);
    EXPECT_NEAR(length(c.eye - c.target), 89.116f, 1e-3);
}

TEST(Camera, PitchTiltsForwardDown) {
    Camera c = startPose();
    cameraPitch(c, 0.1f);
    // Forward starts 30 degrees below the horizon, so 0.1 radian more gives -sin(0.5236 + 0.1),
    // about -0.584.
    EXPECT_NEAR(c.forward.y, -0.584f, 1e-3);
    EXPECT_FLOAT_EQ(c.right.x, startPose().right.x); // pitch never changes right
    EXPECT_FLOAT_EQ(c.right.y, 0);
}

TEST(Camera, ZeroAngleTurnsChangeNothing) {
    Camera start = startPose();
    Camera yawed = start, pitched = start, turned = start;
    cameraYaw(yawed, 0);
    cameraPitch(pitched, 0);
    cameraTurn(turned, Vector3(0, 1, 0), 0);
    for (const Camera* c : {&yawed, &pitched, &turned}) {
        // Looser than the default because floats near 45 are about 4e-6 apart, leaving 1e-5 under
        // three steps.
        expectNear(c->eye, start.eye.x, start.eye.y, start.eye.z, 1e-4f);
        expectNear(c->forward, start.forward.x, start.forward.y, start.forward.z);
        expectNear(c->right, start.right.x, start.right.y, start.right.z);
        expectNear(c->up, start.up.x, start.up.y, start.up.z);
    }
}

TEST(Camera, TurningAboutTheVerticalKeepsRightHorizontalAndOrbitsTheTarget) {
    Camera c = startPose();
    float distance = length(c.eye - c.target);
    // Mixed signs and sizes net about 11.1 radians, over one and a half turns, so drift from
    // repeated rounding would show.
    for (int i = 0; i < 500; ++i) cameraTurn(c, Vector3(0, 1, 0), i % 3 == 0 ? -0.033f : 0.05f);
    EXPECT_FLOAT_EQ(c.right.y, 0);
    EXPECT_NEAR(length(c.right), 1, 1e-5);
    EXPECT_NEAR(length(c.eye - c.target), distance, 1e-2);
    EXPECT_NEAR(dot(c.forward, c.right), 0, 1e-5);
}
