// What the game's window tells the desktop: its icon, and size hints that let it be resized up to what
// the screen and GL hold and no further.
#include "tests/e2e/e2e_fixture.h"

#include <X11/Xatom.h> // after GoogleTest: Xlib's macros (None, Bool) clash with GoogleTest's names
#include <X11/Xlib.h>
#include <X11/Xutil.h>

TEST_F(GameSession, TheWindowShowsTheGamesIconAndHintsItsLargestSize) {
    launchToMenu();
    Atom iconAtom = XInternAtom(server.connection, "_NET_WM_ICON", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(server.connection, window, iconAtom, 0, 1 << 16, False, XA_CARDINAL, &type,
                                 &format, &count, &after, &data),
              Success);
    ASSERT_NE(data, nullptr) << "no icon on the window";
    const long* words = reinterpret_cast<const long*>(data); // format 32 comes as longs
    ASSERT_GE(count, 2u + 32u * 32u);
    EXPECT_EQ(words[0], 32);
    EXPECT_EQ(words[1], 32);
    const unsigned long centre = (unsigned long)words[2 + 8 * 32 + 16] & 0xffffffffUL; // ARGB, the grass top
    EXPECT_EQ(centre >> 24, 255u) << "the icon's block is opaque";
    EXPECT_EQ(((unsigned long)words[2] & 0xffffffffUL) >> 24, 0u) << "the icon's corner is clear";
    XFree(data);

    XSizeHints* hints = XAllocSizeHints();
    ASSERT_NE(hints, nullptr);
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(server.connection, window, hints, &supplied));
    EXPECT_TRUE(hints->flags & PMaxSize);
    EXPECT_FALSE(hints->flags & PMinSize) << "the window is resizable";
    EXPECT_EQ(hints->max_width, 1024); // the test's screen, below GL's own limits
    EXPECT_EQ(hints->max_height, 768);
    XFree(hints);
    EXPECT_EQ(closeAndWait(), 0);
}
