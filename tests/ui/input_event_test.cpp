// The one translation of SDL's events: every kind a screen reads, and what it ignores.
#include "ui/input_event.h"

#include <gtest/gtest.h>

TEST(TranslateEvent, CarriesTheFieldsOfEachKindScreensRead) {
    SDL_Event down = {};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = SDLK_ESCAPE;
    down.key.keysym.mod = (SDLMod)(KMOD_LALT | KMOD_NUM);
    InputEvent in = translateEvent(down);
    EXPECT_EQ(in.kind, InputKind::KeyDown);
    EXPECT_EQ(in.key, SDLK_ESCAPE);
    EXPECT_EQ(in.modifiers, KMOD_LALT | KMOD_NUM);
    EXPECT_NE(in.modifiers & altMask, 0);

    SDL_Event up = down;
    up.type = SDL_KEYUP;
    EXPECT_EQ(translateEvent(up).kind, InputKind::KeyUp);

    SDL_Event motion = {};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 65535; // the largest position SDL 1.2 can carry
    motion.motion.y = 45;
    in = translateEvent(motion);
    EXPECT_EQ(in.kind, InputKind::Motion);
    EXPECT_EQ(in.x, 65535u);
    EXPECT_EQ(in.y, 45u);

    SDL_Event press = {};
    press.type = SDL_MOUSEBUTTONUP;
    press.button.button = SDL_BUTTON_WHEELDOWN;
    in = translateEvent(press);
    EXPECT_EQ(in.kind, InputKind::ButtonUp);
    EXPECT_EQ(in.button, SDL_BUTTON_WHEELDOWN);

    SDL_Event resize = {};
    resize.type = SDL_VIDEORESIZE;
    resize.resize.w = 32767;
    resize.resize.h = 1;
    in = translateEvent(resize);
    EXPECT_EQ(in.kind, InputKind::Resize);
    EXPECT_EQ(in.width, 32767);
    EXPECT_EQ(in.height, 1);

    // Events without fields. A focus change and an expose both ask a screen that draws on demand for its
    // picture again.
    const struct {
        Uint8 type;
        InputKind kind;
    } bare[] = {{SDL_QUIT, InputKind::Quit},
                {SDL_ACTIVEEVENT, InputKind::Exposed},
                {SDL_VIDEOEXPOSE, InputKind::Exposed},
                {SDL_SYSWMEVENT, InputKind::None}};
    for (const auto& c : bare) {
        SDL_Event event = {};
        event.type = c.type;
        EXPECT_EQ(translateEvent(event).kind, c.kind) << (int)c.type;
    }
}
