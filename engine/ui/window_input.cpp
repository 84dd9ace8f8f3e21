/*
 * Translates one SDL event at a time into calls that queue keys, buttons and pointer moves for the
 * game. ForwardWindowEvent chooses by event type, the helpers map the key or button and turn
 * window coordinates into game coordinates. Keys and buttons without a counterpart are dropped. No
 * state is kept here, so the caller has to pass the current game area and whether a dialog is
 * shown with each event.
 */
#include "engine/ui/window_input.h"

#include <SDL.h>

#include "engine/input/input.h"

namespace rovane::engine {

namespace {

// SDL counts left 1, middle 2, right 3, so the game's order (right before middle) needs a table
// and not a subtraction.
std::optional<int> ButtonOf(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return std::nullopt;
    }
}

// With the area at (100, 50) and 800 by 600 in size, the window point (300, 150) becomes (200,
// 500). Points beside the area are not clamped and give negative or too large coordinates.
Vector2 Flipped(int x, int y, const SDL_Rect& area) {
    return {static_cast<float>(x - area.x), static_cast<float>(area.y + area.h - y)};
}

}  // namespace

std::optional<KeyCode> KeyCodeOfSdlKey(int sdlKey) {
    // SDL's letter codes are contiguous, so the distance from `a` is added to KeyCode::A: SDLK_c
    // gives A + 2. This needs the KeyCode letters to be contiguous and in order too; the digits
    // and function keys below rely on the same.
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + sdlKey - SDLK_a);
    // The row above the letters only: keypad digits have codes of their own and end in the default
    // case.
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + sdlKey - SDLK_0);
    }
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + sdlKey - SDLK_F1);
    }
    switch (sdlKey) {
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_LALT:
            return KeyCode::LeftAlt;
        case SDLK_RALT:
            return KeyCode::RightAlt;
        default:
            return std::nullopt;
    }
}

void ForwardWindowEvent(const SDL_Event& event, const SDL_Rect& gameArea, bool dialogShown, Input& input) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = event.type == SDL_KEYDOWN;
            // Both tests apply to presses alone, so a release is queued whatever the dialog state.
            if ((down && (event.key.repeat != 0 || dialogShown))) return;
            if (auto key = KeyCodeOfSdlKey(event.key.keysym.sym)) input.QueueKey(*key, down);
            return;
        }
        case SDL_MOUSEMOTION:
            input.QueuePointerMove(Flipped(event.motion.x, event.motion.y, gameArea));
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            const auto button = ButtonOf(event.button.button);
            if (!button) return;
            const Vector2 position = Flipped(event.button.x, event.button.y, gameArea);
            // The press is withheld, but its position is still passed on, so that the game's
            // pointer does not lag behind the mouse.
            if (down && dialogShown) {
                input.QueuePointerMove(position);
                return;
            }
            input.QueuePointerButton(*button, down, position);
            return;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.QueueReleaseAll();
            return;
        default:
            return;
    }
}

}  // namespace rovane::engine
