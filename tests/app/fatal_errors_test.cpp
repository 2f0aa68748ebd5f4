// Which of SDL's video drivers show no window, and the line said when there is no display.
#include "app/fatal_errors.h"

#include <gtest/gtest.h>

#include <string>

// SDL falls back to one of these when it cannot open a display; the game must end rather than run unseen.
TEST(FatalErrors, DriversWithoutAWindowAreToldFromThoseWithOne) {
    struct Case {
        const char* name;
        bool windowless;
    } cases[] = {{"offscreen", true}, {"dummy", true},   {"evdev", true},  {"KMSDRM", true}, {"fbcon", true},
                 {"aalib", true},     {"x11", false},    {"X11", false},   {"wayland", false},
                 {"windows", false},  {"cocoa", false},  {"", false},      {nullptr, false}};
    for (const Case& c : cases)
        EXPECT_EQ(windowlessVideoDriver(c.name), c.windowless) << (c.name ? c.name : "null");
}

TEST(FatalErrors, TheMissingDisplayLineSaysWhetherDisplayIsUnsetOrWhichOneFailed) {
    char text[128];
    describeMissingDisplay(nullptr, text, sizeof text);
    EXPECT_STREQ(text, "no display to open a window on: DISPLAY is not set");
    describeMissingDisplay("", text, sizeof text);
    EXPECT_STREQ(text, "no display to open a window on: DISPLAY is not set");
    describeMissingDisplay(":97", text, sizeof text);
    EXPECT_STREQ(text, "cannot open the display \":97\" named in DISPLAY");
    // A long DISPLAY is cut to the buffer, never written past it.
    char small[16];
    small[15] = 'x';
    describeMissingDisplay(std::string(200, 'a').c_str(), small, sizeof small);
    EXPECT_EQ(std::string(small).size(), 15u);
    describeMissingDisplay(":1", nullptr, 10); // no buffer: nothing written
}
