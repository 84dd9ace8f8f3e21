// The window view's events as the game's input (engine/input/input.h): keys
// by their KeyCode, the mouse's buttons (left 0, right 1, middle 2) and
// moves, in the game's screen (the window's part that shows the game, which
// keeps its aspect ratio) with y flipped so that the origin is at its bottom left.
// Key repeats are dropped (a held key stays held); when the window loses the
// keyboard every held key and button is released. While a dialog is shown
// presses are left to it (releases still pass, so that nothing stays held).
// Used by the window renderer for every event it reads; main thread only.
#pragma once

#include <optional>

#include "engine/input/key_code.h"

union SDL_Event;
struct SDL_Rect;

namespace rovane::engine {

class Input;

// Queues what `event` means for the game into `input`; `gameArea` is where the
// game's screen lies in the window, in pixels.
void ForwardWindowEvent(const SDL_Event& event, const SDL_Rect& gameArea, bool dialogShown, Input& input);

// The KeyCode of a video-system key code, if it has one.
std::optional<KeyCode> KeyCodeOfSdlKey(int sdlKey);

}  // namespace rovane::engine
