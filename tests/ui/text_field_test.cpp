// Typing into a one-line field: characters with and without Shift, the editing keys, the limit, and
// the keys that type nothing.
#include "ui/text_field.h"

#include <gtest/gtest.h>
#include <SDL.h>

#include "ui/input_event.h"

namespace {

struct Key {
    int32_t key;
    int32_t modifiers;
};

TEST(TextField, KeysTypeAndEditAsOnAUsKeyboard) {
    const struct {
        std::vector<Key> keys;
        const char* text;
        size_t cursor;
    } cases[] = {
        {{{'h', 0}, {'i', 0}}, "hi", 2},
        {{{'h', KMOD_LSHIFT}, {'1', KMOD_RSHIFT}, {'/', KMOD_LSHIFT}, {'2', 0}}, "H!?2", 4},
        {{{'a', 0}, {'b', 0}, {SDLK_LEFT, 0}, {'x', 0}}, "axb", 2},
        {{{'a', 0}, {'b', 0}, {SDLK_HOME, 0}, {SDLK_DELETE, 0}}, "b", 0},
        {{{'a', 0}, {'b', 0}, {SDLK_BACKSPACE, 0}, {SDLK_BACKSPACE, 0}, {SDLK_BACKSPACE, 0}}, "", 0},
        {{{'a', 0}, {SDLK_HOME, 0}, {SDLK_LEFT, 0}, {SDLK_END, 0}, {SDLK_RIGHT, 0}, {'c', 0}}, "ac", 2},
        {{{'a', KMOD_LCTRL}, {'b', KMOD_LALT}, {SDLK_F1, 0}, {SDLK_UP, 0}, {0x7f, 0}}, "", 0},
        {{{'1', KMOD_NUM}, {'.', 0}, {'2', 0}}, "1.2", 3}, // lock keys count for nothing
    };
    for (const auto& c : cases) {
        TextField field;
        for (const Key& k : c.keys) applyTextKey(field, k.key, k.modifiers);
        EXPECT_EQ(field.text, c.text);
        EXPECT_EQ(field.cursor, c.cursor) << c.text;
    }
}

TEST(TextField, ReturnEntersEscapeCancelsAndTheLimitHolds) {
    TextField field;
    field.limit = 3;
    for (char c : std::string("abcdef")) applyTextKey(field, c, 0);
    EXPECT_EQ(field.text, "abc");
    EXPECT_EQ(applyTextKey(field, SDLK_RETURN, 0), TextFieldOutcome::Enter);
    EXPECT_EQ(applyTextKey(field, SDLK_KP_ENTER, 0), TextFieldOutcome::Enter);
    EXPECT_EQ(applyTextKey(field, SDLK_ESCAPE, 0), TextFieldOutcome::Cancel);
    EXPECT_EQ(field.text, "abc");
    field.cursor = 1;
    EXPECT_EQ(textWithCursor(field), "a|bc");
    field.cursor = 99; // a cursor past the end is taken as the end
    EXPECT_EQ(textWithCursor(field), "abc|");
}

} // namespace
