// app/menu.cpp — layout, drawing and the modal event loop of a text menu.
#include "app/menu.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>

#include "app/input.h"
#include "app/main_loop.h"
#include "app/test_probe.h"
#include "app/video.h"
#include "app/window_guard.h"
#include "render/text.h"

// ---------------------------------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------------------------------

namespace {

// Nearest integer, halves to even (the default rounding mode).
int32_t roundEven(double value) { return (int32_t)std::nearbyint(value); }

int32_t length(const std::string& text) { return (int32_t)text.size(); }

// Left edge of a centred string of len characters: the frame's corner sits one cell further left.
int32_t centredX(int32_t width, int32_t len, int32_t s) {
    return roundEven((width - len * 10.0 * s) / 2 - 10 * s);
}

} // namespace

MenuLayout layOutMenu(const MenuList& list, int32_t width, int32_t height) {
    MenuLayout layout;
    const int32_t n = (int32_t)list.entries.size() - 1;
    int32_t longest = 0;
    for (const std::string& entry : list.entries) longest = std::max(longest, length(entry));

    int32_t s = width / (10 * longest + 20);
    s = std::min(s, height / (30 * (n + 1)));
    if (s < 1) s = 1;
    const int32_t T = 30 * s * (n + 1);
    const double below = (height - T) / 2.0; // the margin under the block, also the one over it

    layout.width = width;
    layout.height = height;
    layout.itemCount = n;
    layout.scale = s;
    layout.blockHeight = T;
    layout.titleX = centredX(width, length(list.entries[0]), s);
    layout.titleY = roundEven(below + T);
    layout.itemX.assign(n + 1, 0);
    layout.itemY.assign(n + 1, 0);
    layout.hoverTop.assign(n + 1, 0);
    for (int32_t i = 1; i <= n; ++i) {
        layout.itemX[i] = centredX(width, length(list.entries[i]), s);
        layout.itemY[i] = roundEven(30.0 * s * (n - i + 1) + below);
        layout.hoverTop[i] = roundEven(height - below - 30.0 * s * (n + 1 - i));
    }
    return layout;
}

int32_t menuItemAt(const MenuLayout& layout, const MenuList& list, uint32_t x, uint32_t y) {
    const int32_t s = layout.scale;
    for (int32_t i = layout.itemCount; i >= 1; --i) {
        const uint32_t left = (uint32_t)layout.itemX[i];
        const uint32_t top = (uint32_t)layout.hoverTop[i];
        const uint32_t right = (uint32_t)(layout.itemX[i] + length(list.entries[i]) * 10 * s + 20 * s);
        const uint32_t bottom = (uint32_t)(layout.hoverTop[i] + 30 * s);
        if (x > left && y > top && x < right && y < bottom) return i;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------------

std::string framedMenuItem(const std::string& item, bool isCurrent) {
    // Code page 437 box pieces: corners, horizontal edge, vertical edge.
    const char* pieces = isCurrent ? "\xC9\xCD\xBB\xBA\xC8\xBC" : "\xDA\xC4\xBF\xB3\xC0\xD9";
    const std::string edge(item.size(), pieces[1]);
    std::string text;
    text += pieces[0] + edge + pieces[2] + '\r';
    text += pieces[3] + item + pieces[3] + '\r';
    text += pieces[4] + edge + pieces[5];
    return text;
}

static void wholeWindowQuad(int32_t width, int32_t height) {
    glBegin(GL_QUADS);
    glVertex2i(0, 0);
    glVertex2i(width, 0);
    glVertex2i(width, height);
    glVertex2i(0, height);
    glEnd();
}

void drawMenu(const MenuList& list, const MenuLayout& layout, int32_t current, int32_t hovered) {
    const int32_t W = screenWidth, H = screenHeight;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    setOrtho2D();
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);

    // Red at the bottom to blue at the top; the quad covers everything, so no clear is needed.
    glBegin(GL_QUADS);
    glColor4ub(255, 64, 64, 255);
    glVertex2i(0, 0);
    glVertex2i(W, 0);
    glColor4ub(64, 64, 255, 255);
    glVertex2i(W, H);
    glVertex2i(0, H);
    glEnd();

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    const float cell = 10.0f * layout.scale;
    const Vector3 advance(cell, 0, 0), line(0, cell, 0);
    glColor4ub(0, 255, 0, 255);
    drawText("\r " + list.entries[0], Vector3((float)layout.titleX, (float)layout.titleY, 0), advance, line);
    for (int32_t i = 1; i <= layout.itemCount; ++i) {
        if (i == hovered)
            glColor4ub(255, 255, 0, 255);
        else
            glColor4ub(255, 255, 255, 255);
        drawText(framedMenuItem(list.entries[i], i == current),
                 Vector3((float)layout.itemX[i], (float)layout.itemY[i], 0), advance, line);
    }
    glDisable(GL_TEXTURE_2D);

    if (invertColours) {
        glEnable(GL_COLOR_LOGIC_OP);
        glLogicOp(GL_XOR);
        glColor4ub(255, 255, 255, 255);
        wholeWindowQuad(W, H);
        glDisable(GL_COLOR_LOGIC_OP);
    }
}

// ---------------------------------------------------------------------------------------------------
// Event loop
// ---------------------------------------------------------------------------------------------------

namespace {

struct MenuState {
    const MenuList* list;
    MenuLayout layout;
    int32_t current; // the keyboard choice
    int32_t hovered; // the item under the pointer after the last motion, 0 for none
};

// The key's effect on the menu: the chosen item, or 0 to go on.
int32_t handleMenuKey(MenuState& menu, const SDL_keysym& key) {
    const int32_t n = menu.layout.itemCount;
    switch (key.sym) {
    case SDLK_RETURN:
        if (!(keyModifiers & altMask)) return menu.current;
        toggleFullScreen();
        // Laid out again for the size the new window got, or the menu would sit off-centre.
        menu.layout = layOutMenu(*menu.list, screenWidth, screenHeight);
        return 0;
    case SDLK_SPACE:
        return menu.current;
    case SDLK_ESCAPE:
        if (keyModifiers == 0) menu.current = n;
        return 0;
    case SDLK_UP:
        menu.current = menuItemAbove(menu.current, n);
        return 0;
    case SDLK_DOWN:
        menu.current = menuItemBelow(menu.current, n);
        return 0;
    default:
        return 0;
    }
}

// One event: the chosen item, or 0 to go on.
int32_t handleMenuEvent(MenuState& menu, const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
        recordKey(event.key.keysym.sym, event.key.keysym.mod, true);
        return handleMenuKey(menu, event.key.keysym);
    case SDL_KEYUP:
        recordKey(event.key.keysym.sym, event.key.keysym.mod, false);
        return 0;
    case SDL_MOUSEMOTION:
        mouseX = event.motion.x;
        mouseY = event.motion.y;
        menu.hovered = menuItemAt(menu.layout, *menu.list, mouseX, mouseY);
        return 0;
    case SDL_MOUSEBUTTONDOWN: // the item of the last motion, not of the click's own position
        if (event.button.button >= 1 && event.button.button <= 3) return menu.hovered;
        return 0;
    case SDL_QUIT:
        quitRequested = -1;
        return 0;
    case SDL_VIDEORESIZE:
        screenWidth = event.resize.w;
        screenHeight = event.resize.h;
        initVideo();
        menu.layout = layOutMenu(*menu.list, screenWidth, screenHeight);
        return 0;
    default:
        return 0;
    }
}

} // namespace

// The 30 ms sleep after each swap is what leaves the processor idle while a menu waits for the player.
// After a close request the events already queued are still handled, then the menu ends with -1.
int32_t runMenu(const MenuList& list, int32_t current) {
    MenuState menu{&list, layOutMenu(list, screenWidth, screenHeight), current, 0};
    menu.hovered = menuItemAt(menu.layout, list, mouseX, mouseY);
    while (!quitRequested) {
        if (windowWithinGl()) {
            drawMenu(list, menu.layout, menu.current, menu.hovered);
            swapWindowBuffers();
            reportMenuFrame(list, menu.current, menu.hovered);
        }
        SDL_Delay(30);
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            const int32_t chosen = handleMenuEvent(menu, event);
            if (chosen > 0 && !quitRequested) return chosen;
        }
    }
    return -1;
}
