// ui/text_field.h — a one-line text field typed into with the keyboard: the chat line, an address.
//
// Keys are read as SDL 1.2 key symbols with a US layout (the game asks SDL for no Unicode), so only
// printable ASCII is ever typed: what a field holds can be sent over the network or drawn by our font
// as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct TextField {
    std::string text;  // printable ASCII only
    size_t cursor = 0; // the byte before which the next character goes, 0..text.size()
    size_t limit = 80; // the most bytes it takes
};

enum class TextFieldOutcome { None, Edited, Enter, Cancel };

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// One key press: a printable key types its character (Shift for capitals and the shifted symbols),
// Backspace and Delete remove one, Left, Right, Home and End move the cursor, Return asks to enter
// the text and Escape to cancel. A key held with Ctrl or Alt types nothing. Anything else: None.
TextFieldOutcome applyTextKey(TextField& field, int32_t key, int32_t modifiers);

// The text with a bar where the cursor stands, as drawn.
std::string textWithCursor(const TextField& field);
