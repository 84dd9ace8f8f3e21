// The window view's events as the game's input (engine/input/input.h): keys
// by their KeyCode, the mouse's buttons (left 0, right 1, middle 2) and
// moves, with y flipped so that the origin is at the window's bottom left.
// Key repeats are dropped (a held key stays held); when the window loses the
// keyboard every held key and button is released. While a dialog is shown
// presses are left to it (releases still pass, so that nothing stays held).
// Used by the window renderer for every event it reads; main thread only.
#pragma once

#include <optional>

#include "engine/input/key_code.h"

union SDL_Event;

namespace engine {

class Input;

// Queues what `event` means for the game into `input`; `height` is the
// window's height in pixels.
void ForwardWindowEvent(const SDL_Event& event, int height, bool dialogShown, Input& input);

// The KeyCode of a video-system key code, if it has one.
std::optional<KeyCode> KeyCodeOfSdlKey(int sdlKey);

}  // namespace engine
