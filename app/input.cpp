// app/input.cpp — key table, modifiers and mouse position.
#include "app/input.h"

void recordKey(InputState& input, int symbol, int32_t modifiers, bool down) {
    // SDL 1.2 symbols stop at 323; anything else a driver might send must not index past the table.
    if (symbol >= 0 && symbol < keyTableSize) input.keyTable[symbol] = down ? -1 : 0;
    input.keyModifiers = modifiers;
}

void releaseHeldKeys(InputState& input) {
    for (int32_t& key : input.keyTable) key = 0;
    input.keyModifiers = 0;
}

void recordInput(InputState& input, const InputEvent& in) {
    switch (in.kind) {
    case InputKind::KeyDown:
    case InputKind::KeyUp:
        recordKey(input, in.key, in.modifiers, in.kind == InputKind::KeyDown);
        break;
    case InputKind::Motion:
        input.mouseX = in.x;
        input.mouseY = in.y;
        input.pointerOutside = 0;
        break;
    case InputKind::Exposed:
        if (in.pointerFocus) input.pointerOutside = in.pointerFocus < 0 ? -1 : 0;
        break;
    default:
        break;
    }
}
