// The window pixel worked out without GL lands where GL's own projection of the loaded matrices puts it.
#include "render/window_point.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include "render/camera.h"
#include "render/projection.h"

// Each camera, window size and point goes through both ways: windowPointOf from the camera alone,
// and gluProject from the matrices and viewport read back after setPerspective and applyCamera.
// Those two calls must come before the reads, or the matrices would belong to the previous case.
TEST(WindowPoint, AgreesWithGlsProjectionOfTheLoadedCamera) {
    Camera start, turned, low;
    initCamera(start);
    setCameraStartPose(start);
    turned = start;
    cameraYaw(turned, 2.1f);
    cameraPitch(turned, -0.3f);
    initCamera(low);
    low.eye = Vector3(8, 5, -20);
    const Camera cameras[] = {start, turned, low};
    const int sizes[][2] = {{800, 600}, {600, 800}, {1024, 200}, {1, 1}};
    const Vector3 points[] = {Vector3(24.5f, 8, 40.5f), Vector3(0, 0, 0),    Vector3(63, 20, 63),
                              Vector3(8, 5, 8),         Vector3(-40, 3, 90), Vector3(30, -10, 2)};
    int compared = 0;
    for (const Camera& camera : cameras)
        for (const auto& size : sizes) {
            setPerspective(size[0], size[1], nearPlane, farPlane);
            applyCamera(camera);
            GLdouble model[16], projection[16];
            GLint viewport[4];
            glGetDoublev(GL_MODELVIEW_MATRIX, model);
            glGetDoublev(GL_PROJECTION_MATRIX, projection);
            glGetIntegerv(GL_VIEWPORT, viewport);
            for (const Vector3& p : points) {
                const Vector3 v = p - camera.eye;
                const bool ahead = dot(v, camera.forward) > 0;
                const WindowPoint at = windowPointOf(camera, p, size[0], size[1]);
                ASSERT_EQ(at.inFront != 0, ahead) << toText(p);
                // gluProject also succeeds for a point behind the eye and returns a mirrored
                // position, so such points are checked against offWindow instead.
                if (!ahead) {
                    EXPECT_EQ(at.x, offWindow);
                    EXPECT_EQ(at.y, offWindow);
                    continue;
                }
                GLdouble x, y, z;
                ASSERT_TRUE(gluProject(p.x, p.y, p.z, model, projection, viewport, &x, &y, &z));
                // The allowance grows with the window, as float rounding in pixels does: 1.41
                // pixels at 800 x 600, 0.012 at 1 x 1.
                const double tolerance = 1e-3 * (size[0] + size[1]) + 0.01;
                EXPECT_NEAR(at.x, x, tolerance) << toText(p) << " in " << size[0] << "x" << size[1];
                // GL counts y from the bottom of the window, WindowPoint from the top.
                EXPECT_NEAR(at.y, size[1] - y, tolerance) << toText(p) << " in " << size[0] << "x" << size[1];
                ++compared;
            }
        }
    // Guards against a loop that skips nearly all of its 3 * 4 * 6 = 72 combinations and passes
    // without comparing.
    EXPECT_GT(compared, 20) << "most points lie ahead of some camera";
    setPerspective(800, 600, nearPlane, farPlane); // the shared test window's own
}
