// Flying over the world in the real executable: what the start view shows and how held keys and window
// sizes change it. The pictures are saved under the build's test-output folder.
#include "tests/e2e/e2e_fixture.h"

namespace {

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

} // namespace

TEST_F(GameSession, StartViewShowsLitTerrainUnderTheSky) {
    launch();
    Picture start = grabSettledWindow(server, window, 800, 600, 20000);
    savePicture(start, "start-view");
    ASSERT_EQ(start.width, 800);
    Census top = count(start, 0, 0, 800, 60);
    Census middle = count(start, 200, 300, 600, 500);
    EXPECT_GT(top.sky, top.total * 9 / 10) << "the top of the view should be sky";
    EXPECT_GT(middle.grass, middle.total / 3) << "the explored ground should be grass";
    EXPECT_EQ(closeAndWait(), 0);
}
