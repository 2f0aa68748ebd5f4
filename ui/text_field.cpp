// ui/text_field.cpp — typing into a one-line field.
#include "ui/text_field.h"

#include <SDL.h>

#include "ui/input_event.h"

namespace {

// The character a printable key gives under Shift on a US layout; the key itself without it.
char shiftedOf(char c) {
    // The two strings pair by position, so they must keep the same length and order: '1' at index
    // 1 gives '!', '/' at index 20 gives '?'.
    static const char plain[] = "`1234567890-=[]\\;',./";
    static const char shifted[] = "~!@#$%^&*()_+{}|:\"<>?";
    if (c >= 'a' && c <= 'z') return (char)(c - 'a' + 'A');
    for (size_t i = 0; plain[i]; ++i)
        if (plain[i] == c) return shifted[i];
    return c;
}

} // namespace

TextFieldOutcome applyTextKey(TextField& field, int32_t key, int32_t modifiers) {
    // A cursor left past the end, say after the text was shortened elsewhere, is pulled back
    // first, since erase and insert throw on such a position.
    if (field.cursor > field.text.size()) field.cursor = field.text.size();
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return TextFieldOutcome::Enter;
    case SDLK_ESCAPE: return TextFieldOutcome::Cancel;
    case SDLK_BACKSPACE:
        if (field.cursor == 0) return TextFieldOutcome::None;
        field.text.erase(--field.cursor, 1);
        return TextFieldOutcome::Edited;
    case SDLK_DELETE:
        if (field.cursor >= field.text.size()) return TextFieldOutcome::None;
        field.text.erase(field.cursor, 1);
        return TextFieldOutcome::Edited;
    // The comparison counts as 1 or 0, so the cursor stops at the ends; Edited is returned even
    // when it did not move.
    case SDLK_LEFT: field.cursor -= field.cursor > 0; return TextFieldOutcome::Edited;
    case SDLK_RIGHT: field.cursor += field.cursor < field.text.size(); return TextFieldOutcome::Edited;
    case SDLK_HOME: field.cursor = 0; return TextFieldOutcome::Edited;
    case SDLK_END: field.cursor = field.text.size(); return TextFieldOutcome::Edited;
    default: break;
    }
    // Editing keys have already returned, so a full field can still be corrected. The range check
    // also makes the casts to char below lossless.
    if (key < 0x20 || key > 0x7e || (modifiers & (ctrlMask | altMask)) || field.text.size() >= field.limit)
        return TextFieldOutcome::None;
    const char c = (modifiers & shiftMask) ? shiftedOf((char)key) : (char)key;
    // With "ac" and cursor 1, typing b gives "abc" and cursor 2.
    field.text.insert(field.cursor++, 1, c);
    return TextFieldOutcome::Edited;
}

std::string textWithCursor(const TextField& field) {
    const size_t at = field.cursor < field.text.size() ? field.cursor : field.text.size();
    return field.text.substr(0, at) + "|" + field.text.substr(at);
}
