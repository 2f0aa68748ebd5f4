// The heads-up text and the minimap model in the real executable: readable glyphs in the top-left
// corner, the relief model in the lower left with a view marker that follows the view box, and both
// still there after the window is made again.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "tests/e2e/e2e_fixture.h"

namespace {

bool isGlyphWhite(const uint8_t* p) { return p[0] > 235 && p[1] > 235 && p[2] > 235; }
bool isBacking(const uint8_t* p) { return p[0] < 20 && p[1] < 20 && p[2] < 20; }

struct TextCensus {
    int white = 0, black = 0;
};

// White glyph strokes and their black backing inside the box x0..x1, y0..y1 (window pixels, top-left).
TextCensus textCensus(const Picture& picture, int x0, int y0, int x1, int y1) {
    TextCensus c;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            c.white += isGlyphWhite(picture.at(x, y));
            c.black += isBacking(picture.at(x, y));
        }
    return c;
}

// The share of pixels that differ between two pictures inside a box.
double changedIn(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1) {
    int changed = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t *p = a.at(x, y), *q = b.at(x, y);
            changed += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30;
        }
    return (double)changed / ((x1 - x0) * (y1 - y0));
}

// The lower left of the view, where the minimap model floats: the unexplored world shows black there,
// and the view marker white. Returns the marker's mean position, or (-1, -1) when none is seen.
struct MinimapSighting {
    int black = 0, white = 0;
    double markerX = -1, markerY = -1;
};

MinimapSighting minimapSighting(const Picture& picture) {
    MinimapSighting s;
    double sumX = 0, sumY = 0;
    const int x1 = picture.width / 2, y0 = picture.height / 2;
    for (int y = y0; y < picture.height; ++y)
        for (int x = 0; x < x1; ++x) {
            const uint8_t* p = picture.at(x, y);
            if (isBacking(p)) s.black++;
            if (isGlyphWhite(p)) s.white++, sumX += x, sumY += y;
        }
    if (s.white) s.markerX = sumX / s.white, s.markerY = sumY / s.white;
    return s;
}

void expectTextAndMinimap(const Picture& picture, const std::string& when) {
    TextCensus text = textCensus(picture, 0, 0, 200, 50);
    EXPECT_GT(text.white, 300) << when << ": white glyphs in the top-left corner";
    EXPECT_GT(text.black, 600) << when << ": their black backing";
    MinimapSighting minimap = minimapSighting(picture);
    EXPECT_GT(minimap.black, 3000) << when << ": the minimap's unexplored world in the lower left";
    EXPECT_GT(minimap.white, 5) << when << ": the view marker";
}

} // namespace

using HeadsUpSession = StartViewSession;

TEST_F(HeadsUpSession, TextIsReadableAndTheResolutionLineFollowsTheWindow) {
    savePicture(start, "heads-up-800x600");
    expectTextAndMinimap(start, "at start");
    // The second line, "800x600 RES", is rows 10..20 from the top.
    xdotool(server, "windowsize " + std::to_string(window) + " 640 480");
    await(atSize(640, 480), "the new size");
    Picture resized = drawnPicture();
    savePicture(resized, "heads-up-640x480");
    ASSERT_EQ(resized.width, 640);
    EXPECT_GT(changedIn(start, resized, 0, 10, 70, 20), 0.05) << "the RES line shows the new size";
    expectTextAndMinimap(resized, "after the resize");
    EXPECT_EQ(closeAndWait(), 0);
}

TEST_F(HeadsUpSession, ViewMarkerMovesWhenTheViewPans) {
    MinimapSighting before = minimapSighting(start);
    ASSERT_GT(before.white, 5);
    const std::vector<double> view = drawn().numbers("view");
    ASSERT_EQ(view.size(), 3u);
    holdKeysUntil(
        "Right", [&](const FrameReport& r) { return viewMoved(r, view) >= 40; },
        "the view box 40 cells along");
    Picture panned = drawnPicture();
    savePicture(panned, "heads-up-panned");
    MinimapSighting after = minimapSighting(panned);
    ASSERT_GT(after.white, 5);
    double moved = std::hypot(after.markerX - before.markerX, after.markerY - before.markerY);
    EXPECT_GT(moved, 1.5) << "the marker stayed at (" << before.markerX << ", " << before.markerY << ")";
    EXPECT_EQ(closeAndWait(), 0);
}

TEST_F(GameSession, TextAndMinimapSurviveFullScreenTogglesAndAResize) {
    ASSERT_TRUE(startWindowManager(server));
    launch();
    for (const char* full : {"-1", "0"}) {
        xdotool(server, "key alt+Return");
        ASSERT_GT(await([&](const FrameReport& r) { return inGame(r) && r.text("full") == full; },
                        std::string("full=") + full)
                      .frame,
                  0);
        xdotool(server, "mousemove 400 300");
    }
    xdotool(server, "windowsize " + std::to_string(window) + " 720 540");
    await(atSize(720, 540), "the new size");
    Picture picture = drawnPicture();
    savePicture(picture, "heads-up-after-toggles");
    ASSERT_EQ(picture.width, 720);
    expectTextAndMinimap(picture, "after two toggles and a resize");
    EXPECT_EQ(closeAndWait(), 0);
}
