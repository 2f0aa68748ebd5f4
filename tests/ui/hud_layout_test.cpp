// Which heads-up part lies under a pointer position, at several window sizes, and where a point falls
// on the minimap's projected square.
#include "ui/hud_layout.h"

#include "render/camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const ScreenQuad noMinimap{};

// A square seen at a slant, as the camera shows the minimap in the lower left: its far edge (world z 0)
// shorter than its near edge (world z max).
const ScreenQuad slanted{{{100, 400, true}, {40, 560, true}, {260, 560, true}, {200, 400, true}}, -1};

const char* partName(HudPart part) {
    switch (part) {
    case HudPart::None: return "none";
    case HudPart::Portrait: return "portrait";
    case HudPart::HealthBar: return "bar";
    case HudPart::Button: return "button";
    case HudPart::Minimap: return "minimap";
    }
    return "?";
}

} // namespace

TEST(HudTargetAt, NamesThePartUnderThePointerAtEveryWindowSize) {
    struct Case {
        int32_t x, y, width, height, selected;
        HudPart part;
        int32_t index;
    } cases[] = {
        // 800 x 600 with two selected: portraits x 752..799 (column 0) and 704..751 (column 1), rows
        // 0..47; bars rows 48..51 of x 752..795 and 704..747; buttons rows 568..599 from x 640.
        {799, 0, 800, 600, 2, HudPart::Portrait, 0},
        {752, 47, 800, 600, 2, HudPart::Portrait, 0},
        {751, 10, 800, 600, 2, HudPart::Portrait, 1},
        {704, 10, 800, 600, 2, HudPart::Portrait, 1},
        {703, 10, 800, 600, 2, HudPart::None, 0}, // no third unit
        {760, 50, 800, 600, 2, HudPart::HealthBar, 0},
        {795, 51, 800, 600, 2, HudPart::HealthBar, 0},
        {796, 50, 800, 600, 2, HudPart::None, 0}, // the 4 pixels right of a bar
        {760, 52, 800, 600, 2, HudPart::None, 0},
        {747, 49, 800, 600, 2, HudPart::HealthBar, 1},
        {799, 599, 800, 600, 2, HudPart::Button, 1},
        {768, 568, 800, 600, 2, HudPart::Button, 1},
        {767, 568, 800, 600, 2, HudPart::Button, 2},
        {640, 580, 800, 600, 2, HudPart::Button, 5},
        {639, 580, 800, 600, 2, HudPart::None, 0},
        {700, 567, 800, 600, 2, HudPart::None, 0},
        // Nothing selected: no portraits, bars or buttons.
        {799, 0, 800, 600, 0, HudPart::None, 0},
        {799, 599, 800, 600, 0, HudPart::None, 0},
        // 1024 x 768, one selected.
        {1000, 20, 1024, 768, 1, HudPart::Portrait, 0},
        {970, 20, 1024, 768, 1, HudPart::None, 0},
        {864, 767, 1024, 768, 1, HudPart::Button, 5},
        {863, 767, 1024, 768, 1, HudPart::None, 0},
        {1023, 736, 1024, 768, 1, HudPart::Button, 1},
        // 640 x 480 with three selected.
        {544, 0, 640, 480, 3, HudPart::Portrait, 1},
        {543, 0, 640, 480, 3, HudPart::Portrait, 2},
        {495, 0, 640, 480, 3, HudPart::None, 0},
        {480, 448, 640, 480, 3, HudPart::Button, 5},
        // A window lower than the portraits and the card together: the buttons win where they meet.
        {799, 30, 800, 40, 1, HudPart::Button, 1},
        {799, 7, 800, 40, 1, HudPart::Portrait, 0},
        // A window narrower than the card: slots beyond the left edge do not exist.
        {0, 99, 100, 100, 1, HudPart::Button, 4},
        // Outside the window.
        {-1, 10, 800, 600, 2, HudPart::None, 0},
        {800, 10, 800, 600, 2, HudPart::None, 0},
        {799, 600, 800, 600, 2, HudPart::None, 0},
        {10, -5, 800, 600, 2, HudPart::None, 0},
        // An empty window.
        {0, 0, 0, 0, 2, HudPart::None, 0},
    };
    for (const Case& c : cases) {
        HudTarget t = hudTargetAt(c.x, c.y, c.width, c.height, c.selected, noMinimap);
        EXPECT_EQ(partName(t.part), std::string(partName(c.part)))
            << "(" << c.x << ", " << c.y << ") in " << c.width << "x" << c.height << ", " << c.selected;
        if (t.part == c.part) {
            EXPECT_EQ(t.index, c.index) << "(" << c.x << ", " << c.y << ") in " << c.width << "x" << c.height;
        }
    }
}

TEST(HudTargetAt, TheMinimapIsSolidInsideItsProjectedCornersBelowTheOtherParts) {
    EXPECT_EQ(hudTargetAt(150, 480, 800, 600, 0, slanted).part, HudPart::Minimap);
    EXPECT_EQ(hudTargetAt(150, 480, 800, 600, 2, slanted).part, HudPart::Minimap);
    EXPECT_EQ(hudTargetAt(41, 420, 800, 600, 0, slanted).part, HudPart::None); // left of the slanted edge
    EXPECT_EQ(hudTargetAt(150, 399, 800, 600, 0, slanted).part, HudPart::None);
    EXPECT_EQ(hudTargetAt(150, 561, 800, 600, 0, slanted).part, HudPart::None);
    // Where the minimap reaches under the card, the card takes the press.
    const ScreenQuad underCard{{{600, 500, true}, {600, 600, true}, {800, 600, true}, {800, 500, true}}, -1};
    EXPECT_EQ(hudTargetAt(700, 590, 800, 600, 1, underCard).part, HudPart::Button);
    EXPECT_EQ(hudTargetAt(700, 590, 800, 600, 0, underCard).part, HudPart::Minimap);
    ScreenQuad behind = underCard;
    behind.valid = 0;
    EXPECT_EQ(hudTargetAt(700, 590, 800, 600, 0, behind).part, HudPart::None);
}

TEST(MinimapSpotAt, MapsTheProjectedSquareBackToItsOwnCoordinates) {
    float u = -1, v = -1;
    // The corners.
    struct Case {
        float x, y, u, v;
    } cases[] = {{100, 400, 0, 0}, {40, 560, 0, 1}, {260, 560, 1, 1}, {200, 400, 1, 0}};
    for (const Case& c : cases) {
        ASSERT_TRUE(minimapSpotAt(slanted, c.x, c.y, u, v)) << c.x << ", " << c.y;
        EXPECT_NEAR(u, c.u, 1e-4) << c.x << ", " << c.y;
        EXPECT_NEAR(v, c.v, 1e-4) << c.x << ", " << c.y;
    }
    // The diagonals of this trapezoid cross at (150, 450), above the picture's middle row (480).
    ASSERT_TRUE(minimapSpotAt(slanted, 150, 450, u, v));
    EXPECT_NEAR(u, 0.5, 1e-4);
    EXPECT_NEAR(v, 0.5, 1e-4);
    // Halfway down the picture is further than halfway into the world, towards the near edge.
    ASSERT_TRUE(minimapSpotAt(slanted, 150, 480, u, v));
    EXPECT_GT(v, 0.5);
    // An upright square maps straight across.
    const ScreenQuad upright{{{0, 0, true}, {0, 100, true}, {100, 100, true}, {100, 0, true}}, -1};
    ASSERT_TRUE(minimapSpotAt(upright, 25, 75, u, v));
    EXPECT_NEAR(u, 0.25, 1e-5);
    EXPECT_NEAR(v, 0.75, 1e-5);
}

TEST(MinimapSpotAt, RefusesPointsOutsideAndQuadsThatAreNoSquareSeenFromTheFront) {
    float u = 7, v = 7;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(minimapSpotAt(slanted, 30, 560, u, v));
    EXPECT_FALSE(minimapSpotAt(slanted, nan, 480, u, v));
    EXPECT_FALSE(minimapSpotAt(slanted, 150, inf, u, v));
    ScreenQuad invalid = slanted;
    invalid.valid = 0;
    EXPECT_FALSE(minimapSpotAt(invalid, 150, 480, u, v));
    const ScreenQuad folded{{{0, 0, true}, {100, 100, true}, {0, 100, true}, {100, 0, true}}, -1}; // a bow tie
    EXPECT_FALSE(minimapSpotAt(folded, 50, 40, u, v));
    const ScreenQuad flat{{{0, 0, true}, {50, 0, true}, {100, 0, true}, {150, 0, true}}, -1}; // seen edge-on
    EXPECT_FALSE(minimapSpotAt(flat, 50, 0, u, v));
    const ScreenQuad broken{{{nan, 0, true}, {0, 100, true}, {100, 100, true}, {100, 0, true}}, -1};
    EXPECT_FALSE(minimapSpotAt(broken, 50, 50, u, v));
    EXPECT_EQ(u, 7);
    EXPECT_EQ(v, 7);
}

// The minimap's square, framed, stays wholly inside the window whatever its shape and however the
// camera is turned: at 800 x 600 its corner used to lie past the window's lower edge. It keeps a size
// that can be read, a sixth of the window's narrower side at least.
TEST(MinimapScreenQuad, LiesInsideTheWindowAtEverySizeAndTurn) {
    const struct {
        int32_t width, height;
    } windows[] = {{640, 480}, {800, 600}, {1024, 768}, {1920, 1080}, {480, 640}, {320, 200}};
    for (const auto& w : windows)
        for (float turn : {0.0f, 0.4f, 0.785f, 1.5f, 2.6f, -1.1f}) {
            Camera camera;
            initCamera(camera);
            setCameraStartPose(camera);
            cameraTurn(camera, Vector3(0, 1, 0), turn);
            const ScreenQuad q = minimapScreenQuad(camera, w.width, w.height);
            ASSERT_TRUE(q.valid) << w.width << " x " << w.height << ", turn " << turn;
            float top = 1e9f, bottom = -1e9f;
            for (const ScreenPoint& c : q.corner) {
                EXPECT_GE(c.x, 0) << w.width << " x " << w.height << ", turn " << turn;
                EXPECT_GE(c.y, 0) << w.width << " x " << w.height << ", turn " << turn;
                EXPECT_LE(c.x, w.width) << w.width << " x " << w.height << ", turn " << turn;
                EXPECT_LE(c.y, w.height) << w.width << " x " << w.height << ", turn " << turn;
                top = std::min(top, c.y);
                bottom = std::max(bottom, c.y);
            }
            EXPECT_GT(bottom - top, std::min(w.width, w.height) / 6.0f) << w.width << " x " << w.height << ", turn " << turn;
        }
}

// The heads-up window is the real one divided by the scale; a scale no menu offers counts as 1x.
TEST(HudSide, IsTheWindowDividedByTheScale) {
    struct Case {
        int32_t side, percent, hud;
    } cases[] = {{800, 100, 800}, {800, 150, 533}, {800, 200, 400}, {600, 200, 300}, {601, 200, 300},
                 {1, 200, 1},     {0, 200, 1},     {800, 0, 800},   {800, 300, 800}, {800, -150, 800}};
    for (const Case& c : cases) EXPECT_EQ(hudSide(c.side, c.percent), c.hud) << c.side << " at " << c.percent;
}

// Picking follows the scale: at 2x in 800 x 600 the portraits are 96 pixels square, their bars 88 x 16
// from row 88, and the five buttons 64 pixels square along the bottom, from x 480; at 1.5x, 72 and 48.
TEST(HudTargetAt, FollowsTheScale) {
    struct Case {
        int32_t x, y, percent;
        HudPart part;
        int32_t index;
    } cases[] = {
        {799, 0, 200, HudPart::Portrait, 0},    {704, 87, 200, HudPart::Portrait, 0},
        {703, 10, 200, HudPart::Portrait, 1},   {608, 10, 200, HudPart::Portrait, 1},
        {607, 10, 200, HudPart::None, 0},       {710, 96, 200, HudPart::HealthBar, 0},
        {791, 103, 200, HudPart::HealthBar, 0}, {792, 100, 200, HudPart::None, 0},
        {710, 104, 200, HudPart::None, 0},      {799, 599, 200, HudPart::Button, 1},
        {736, 536, 200, HudPart::Button, 1},    {735, 536, 200, HudPart::Button, 2},
        {480, 580, 200, HudPart::Button, 5},    {479, 580, 200, HudPart::None, 0},
        {700, 535, 200, HudPart::None, 0},      {728, 71, 150, HudPart::Portrait, 0},
        {727, 10, 150, HudPart::Portrait, 1},   {799, 552, 150, HudPart::Button, 1},
        {799, 551, 150, HudPart::None, 0},      {640, 580, 100, HudPart::Button, 5},
    };
    for (const Case& c : cases) {
        const HudTarget t = hudTargetAt(c.x, c.y, 800, 600, 2, noMinimap, c.percent);
        EXPECT_EQ(partName(t.part), std::string(partName(c.part)))
            << c.x << ", " << c.y << " at " << c.percent;
        EXPECT_EQ(t.index, c.index) << c.x << ", " << c.y << " at " << c.percent;
    }
}

// Each corner puts the minimap in that quarter of the window, wholly inside it, clear of the other heads-up
// parts, and 2x shows it half again as tall as 1x or more (the margins keep it from doubling where it would
// touch an edge).
TEST(MinimapScreenQuad, SitsInItsCornerAndGrowsWithTheScale) {
    Camera camera;
    initCamera(camera);
    setCameraStartPose(camera);
    struct Case {
        int32_t corner;
        bool right, top;
    } cases[] = {{minimapBottomRight, true, false},
                 {minimapBottomLeft, false, false},
                 {minimapTopRight, true, true},
                 {minimapTopLeft, false, true}};
    for (const Case& c : cases) {
        float heights[2] = {};
        for (int k = 0; k < 2; k++) {
            const ScreenQuad q = minimapScreenQuad(camera, 800, 600, MinimapPlace{c.corner, k ? 2.0f : 1.0f});
            ASSERT_TRUE(q.valid) << c.corner;
            float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
            for (const ScreenPoint& p : q.corner) {
                left = std::min(left, p.x), right = std::max(right, p.x);
                top = std::min(top, p.y), bottom = std::max(bottom, p.y);
            }
            EXPECT_GE(left, 0) << c.corner << " at " << k + 1 << "x";
            EXPECT_GE(top, 0) << c.corner << " at " << k + 1 << "x";
            EXPECT_LE(right, 800) << c.corner << " at " << k + 1 << "x";
            EXPECT_LE(bottom, 600) << c.corner << " at " << k + 1 << "x";
            EXPECT_EQ((left + right) / 2 > 400, c.right) << c.corner << " at " << k + 1 << "x";
            EXPECT_EQ((top + bottom) / 2 < 300, c.top) << c.corner << " at " << k + 1 << "x";
            // Clear of the heads-up text and portraits (84 pixels at 1x) and of the card (36).
            if (c.top) {
                EXPECT_GE(top, 84.0f * (k + 1)) << c.corner << " at " << k + 1 << "x";
            }
            if (c.right && !c.top) {
                EXPECT_LE(bottom, 600 - 36.0f * (k + 1)) << c.corner << " at " << k + 1 << "x";
            }
            heights[k] = bottom - top;
        }
        EXPECT_GT(heights[1], 1.4f * heights[0]) << c.corner;
    }
}
