// ui/input_event.cpp — the one translation of SDL's events.
#include "ui/input_event.h"

// The value starts zeroed, so fields that a kind does not set read 0, and an unhandled event type
// leaves the kind at None, the first enumerator.
InputEvent translateEvent(const SDL_Event& event) {
    InputEvent in = {};
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        in.kind = event.type == SDL_KEYDOWN ? InputKind::KeyDown : InputKind::KeyUp;
        in.key = event.key.keysym.sym;
        in.modifiers = event.key.keysym.mod;
        break;
    case SDL_MOUSEMOTION:
        in.kind = InputKind::Motion;
        in.x = event.motion.x;
        in.y = event.motion.y;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        in.kind = event.type == SDL_MOUSEBUTTONDOWN ? InputKind::ButtonDown : InputKind::ButtonUp;
        in.button = event.button.button;
        in.x = event.button.x;
        in.y = event.button.y;
        break;
    case SDL_QUIT:
        in.kind = InputKind::Quit;
        break;
    case SDL_VIDEORESIZE:
        in.kind = InputKind::Resize;
        in.width = event.resize.w;
        in.height = event.resize.h;
        break;
    case SDL_VIDEOEXPOSE:
        in.kind = InputKind::Exposed;
        break;
    case SDL_ACTIVEEVENT:
        // An active event's state is a set of bits, so one event may report several focus changes.
        // Each one asks for a redraw, but pointerFocus leaves 0 only when the mouse-focus bit is
        // among them, with gain giving the direction.
        in.kind = InputKind::Exposed;
        if (event.active.state & SDL_APPMOUSEFOCUS) in.pointerFocus = event.active.gain ? 1 : -1;
        break;
    default:
        break;
    }
    return in;
}
