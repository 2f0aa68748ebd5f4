// Flying over the world in the real executable: what the start view shows and how held keys and window
// sizes change it. The pictures are saved under the build's test-output folder.
#include "tests/e2e/e2e_fixture.h"

namespace {

// The heads-up text's dark bands reach x 182 at most; the sky is counted right of them.
constexpr int textBandsRight = 184;

bool isSky(const uint8_t* p) { return p[0] < 60 && p[1] > 50 && p[1] < 110 && p[2] > 120 && p[2] < 190; }
bool isGrassy(const uint8_t* p) { return p[1] > p[0] + 10 && p[1] > p[2] + 10; }

struct Census {
    int sky = 0, grass = 0, total = 0;
};

Census count(const Picture& picture, int x0, int y0, int x1, int y1) {
    Census c;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = picture.at(x, y);
            c.sky += isSky(p);
            c.grass += isGrassy(p);
            c.total += 1;
        }
    return c;
}

// The mean x of the red and yellow corner marker at the view box's min corner; -1 when not in sight.
double cornerMarkerX(const Picture& picture) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* p = picture.at(x, y);
            if (p[0] > 150 && p[2] < 60 && (p[1] < 60 || p[1] > 150)) {
                sum += x;
                ++count;
            }
        }
    return count ? sum / count : -1;
}

} // namespace

class FlyingSession : public StartViewSession {
  protected:
    void holdKeys(const std::string& keys, int ms) {
        xdotool(server, "keydown " + keys);
        sleepMs(ms);
        xdotool(server, "keyup " + keys);
    }
    Picture settled() { return grabSettledWindow(server, window, 800, 600, 10000); }
};

TEST_F(GameSession, StartViewShowsLitTerrainUnderTheSky) {
    launch();
    Picture start = grabSettledWindow(server, window, 800, 600, 20000);
    savePicture(start, "start-view");
    ASSERT_EQ(start.width, 800);
    Census top = count(start, textBandsRight, 0, 800, 60);
    Census middle = count(start, 200, 300, 600, 500);
    EXPECT_GT(top.sky, top.total * 9 / 10) << "the top of the view should be sky";
    EXPECT_GT(middle.grass, middle.total / 3) << "the explored ground should be grass";
    EXPECT_EQ(closeAndWait(), 0);
}

// Holding Right slides the view box over other ground: without a rebuilt mesh only the water would
// change. Ctrl+Left then orbits the camera. Each picture is compared with the one before it.
TEST_F(FlyingSession, HeldKeysPanTheViewAndOrbitTheCamera) {
    struct Case {
        const char* keys;
        int ms;
        const char* picture;
    } cases[] = {{"Right", 1000, "after-right"}, {"ctrl+Left", 700, "after-ctrl-left"}};
    Picture before = start;
    for (const Case& c : cases) {
        holdKeys(c.keys, c.ms);
        Picture after = settled();
        savePicture(after, c.picture);
        EXPECT_GT(changedShare(before, after), 0.3) << c.keys;
        before = after;
    }
    EXPECT_EQ(closeAndWait(), 0);
}

TEST_F(FlyingSession, ZoomKeysStopAtTheEndsOfTheirBand) {
    holdKeys("equal", 4000); // 16 cells a second: the 40 cells to the near end take 2.5 s
    Picture near = settled();
    holdKeys("equal", 1000);
    Picture nearer = settled();
    savePicture(near, "zoomed-in");
    EXPECT_GT(changedShare(start, near), 0.3);
    EXPECT_LT(changedShare(near, nearer), 0.1); // only the water moved

    holdKeys("minus", 6000); // out to 128, 79 cells from the near end
    Picture far = settled();
    holdKeys("minus", 1000);
    Picture farther = settled();
    savePicture(far, "zoomed-out");
    EXPECT_GT(changedShare(near, far), 0.3);
    EXPECT_LT(changedShare(far, farther), 0.1);
    EXPECT_EQ(closeAndWait(), 0);
}

TEST_F(GameSession, ResizedWindowsAreDrawnAtTheirNewSize) {
    launch();
    struct Size {
        int width, height;
    } sizes[] = {{640, 480}, {480, 640}};
    for (Size size : sizes) {
        xdotool(server, "windowsize " + std::to_string(window) + " " + std::to_string(size.width) + " " +
                            std::to_string(size.height));
        Picture picture = grabSettledWindow(server, window, size.width, size.height, 20000);
        std::string name = "resized-" + std::to_string(size.width) + "x" + std::to_string(size.height);
        savePicture(picture, name);
        ASSERT_EQ(picture.width, size.width) << name;
        ASSERT_EQ(picture.height, size.height) << name;
        // The box's near corner is drawn near the middle of the bottom edge only when the viewport fills the
        // window; a stale 800 x 600 viewport would put it at x 400 or beyond.
        EXPECT_NEAR(cornerMarkerX(picture), size.width / 2.0, size.width * 0.08) << name;
        Census top = count(picture, textBandsRight, 0, size.width, 20);
        EXPECT_GT(top.sky, top.total * 9 / 10) << name;
        Census middle =
            count(picture, size.width / 4, size.height / 2, size.width * 3 / 4, size.height * 3 / 4);
        EXPECT_GT(middle.grass, middle.total / 4) << name;
    }
    EXPECT_EQ(closeAndWait(), 0);
}
