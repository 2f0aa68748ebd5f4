// The units in the real executable: their bodies in the start view, and what hovering the mouse over
// the ground and over a unit shows. The pictures are saved under the build's test-output folder.
#include <algorithm>
#include <cmath>

#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/start_view.h"

namespace {

// The units stand in (504, 18, 520) and (520, 24, 504); the view box starts at (480, 11, 480).
const Vector3 unitMiddles[2] = {Vector3(24.5f, 8, 40.5f), Vector3(40.5f, 14, 24.5f)};

// The marker edges: smoothed one-pixel lines, so light grey more often than full white.
bool isWhite(const uint8_t* p) {
    int low = std::min({p[0], p[1], p[2]}), high = std::max({p[0], p[1], p[2]});
    return low > 130 && high - low < 60;
}

class UnitsSession : public GameSession {
  protected:
    // A picture once the game has drawn the mouse's new position, and what was picked there.
    Picture withMouseAt(Pixel at, const std::string& name) {
        // The window sits in the middle of the screen: the position is given relative to it.
        xdotool(server, "mousemove --window " + std::to_string(window) + " " + std::to_string(at.x) + " " +
                            std::to_string(at.y));
        await(mouseAt(at.x, at.y), "the pointer at " + std::to_string(at.x) + ", " + std::to_string(at.y));
        Picture picture = grabWindow(server, window);
        savePicture(picture, name);
        return picture;
    }
};

} // namespace

TEST_F(UnitsSession, TheStartViewShowsBothUnitBodies) {
    launch();
    Picture start = withMouseAt({400, 20}, "units-start-view"); // the pointer over the sky
    for (const Vector3& middle : unitMiddles) {
        Pixel at = startViewPixel(middle);
        EXPECT_GT(countAround(start, at, 6, isBodyBlue), 20)
            << toText(middle) << " at " << at.x << ", " << at.y;
    }
    EXPECT_EQ(closeAndWait(), 0);
}

TEST_F(UnitsSession, TheCursorBoxFollowsTheMouseOverTheGround) {
    launch();
    // Two grass cells in the open ground of the start view, well away from the units.
    Pixel first = startViewPixel(Vector3(30.5f, 6, 30.5f)), second = startViewPixel(Vector3(20.5f, 6, 24.5f));
    Picture a = withMouseAt(first, "cursor-box-first");
    Picture b = withMouseAt(second, "cursor-box-second");
    EXPECT_GT(countAround(a, first, 14, isWhite), countAround(b, first, 14, isWhite) + 10);
    EXPECT_GT(countAround(b, second, 14, isWhite), countAround(a, second, 14, isWhite) + 10);
    EXPECT_GT(changedAround(a, b, first, 14), 10);
    EXPECT_GT(changedAround(a, b, second, 14), 10);
    EXPECT_EQ(closeAndWait(), 0);
}

TEST_F(UnitsSession, HoveringAUnitShowsItsBox) {
    launch();
    Pixel unit = startViewPixel(unitMiddles[0]);
    Picture away = withMouseAt({400, 20}, "unit-not-hovered");
    Picture hovered = withMouseAt(unit, "unit-hovered");
    EXPECT_GT(countAround(hovered, unit, 30, isWhite), countAround(away, unit, 30, isWhite) + 20);
    EXPECT_EQ(closeAndWait(), 0);
}
