// app/input.cpp — key table, modifiers and mouse position.
#include "app/input.h"

int32_t keyTable[keyTableSize] = {};
int32_t keyModifiers = 0;
uint32_t mouseX = 0;
uint32_t mouseY = 0;

void recordKey(int symbol, int32_t modifiers, bool down) {
    // SDL 1.2 symbols stop at 323; anything else a driver might send must not index past the table.
    if (symbol >= 0 && symbol < keyTableSize) keyTable[symbol] = down ? -1 : 0;
    keyModifiers = modifiers;
}

void releaseHeldKeys() {
    for (int32_t& key : keyTable) key = 0;
    keyModifiers = 0;
}
