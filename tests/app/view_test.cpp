// The drag cursor's crossing with the plane of the drag's layer, for every kind of mouse line.
#include "app/view.h"

#include <gtest/gtest.h>
#include <limits>

// Each case sends a line from one eye through a second point and expects the cell where it meets
// the plane, with x and z cut to 0..63 and y 0. The first falls 25 to the plane, 1 per step, so x
// = 10.5 + 25 = 35.5, cell 35.
TEST(CursorOverPlane, ClampsEveryCrossingIntoTheBoxWithoutLeavingFloatingPoint) {
    const float inf = std::numeric_limits<float>::infinity();
    const Vector3 eye(10.5f, 30, 10.5f);
    struct Case {
        const char* what;
        Vector3 through;
        // Setting this to the eye's height, 30, makes the level line's crossing 0 / 0, which must
        // give cell 0.
        float planeY;
        Vector3 cell;
    } cases[] = {
        {"down onto the plane", Vector3(11.5f, 29, 12.5f), 5, Vector3(35, 0, 60)},
        {"down, past the far bound", Vector3(13.5f, 29, 10.5f), 5, Vector3(63, 0, 10)},
        {"down, before the near bound", Vector3(9.5f, 29, 8.5f), 5, Vector3(0, 0, 0)},
        {"upward: the crossing lies behind the eye", Vector3(11.5f, 31, 11.5f), 5, Vector3(0, 0, 0)},
        {"level, off the plane: infinite", Vector3(11.5f, 30, 9.5f), 5, Vector3(0, 0, 63)},
        {"level, in the plane: undefined", Vector3(11.5f, 30, 11.5f), 30, Vector3(0, 0, 0)},
        {"through a far point: infinite", Vector3(inf, 29, -inf), 5, Vector3(63, 0, 0)},
    };
    for (const Case& c : cases) {
        Vector3 cell = cursorOverPlane(eye, c.through, c.planeY, 63, 63);
        // Vector3's == gives -1 for equal vectors, not 1.
        EXPECT_EQ(cell == c.cell, -1) << c.what << ": " << toText(cell);
    }
}
