/*
 * Fills SDL mouse, keyboard, window and quit events and queues each through Push, which turns a
 * queueing error into an exception. Events start zeroed, so fields not set here hold no leftover
 * stack bytes. No state is kept between calls: a press stays open until the caller pushes its
 * release.
 */
#include "tests/support/synthetic_input.h"

#include <SDL.h>

#include <stdexcept>
#include <string>

namespace rovane::test_support {

namespace {

// SDL_PushEvent copies the event, so the callers' locals may end at once. It returns 0 when an
// event filter drops the event; only a negative result throws.
void Push(SDL_Event& event) {
    if (SDL_PushEvent(&event) < 0) throw std::runtime_error(std::string("SDL_PushEvent: ") + SDL_GetError());
}

// The click count is 1 in each event, so two PushClick calls carry two single clicks, not a double
// click.
void PushButton(Uint32 type, uint32_t window, int x, int y, MouseButton button) {
    SDL_Event event{};
    event.type = type;
    event.button.windowID = window;
    event.button.button = button == MouseButton::Left ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    Push(event);
}

}  // namespace

void PushMouseDown(uint32_t window, int x, int y, MouseButton button) {
    PushButton(SDL_MOUSEBUTTONDOWN, window, x, y, button);
}

void PushMouseUp(uint32_t window, int x, int y, MouseButton button) {
    PushButton(SDL_MOUSEBUTTONUP, window, x, y, button);
}

void PushClick(uint32_t window, int x, int y, MouseButton button) {
    PushMouseDown(window, x, y, button);
    PushMouseUp(window, x, y, button);
}

// Only the absolute position is set: the relative motion and the held-button mask stay 0, even
// between a PushMouseDown and a PushMouseUp.
void PushMouseMove(uint32_t window, int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = window;
    event.motion.x = x;
    event.motion.y = y;
    Push(event);
}

namespace {

// The modifier travels in this event only: no Shift key event is sent and SDL's own modifier state
// does not change. No text input event is made either.
void PushKeyEvent(uint32_t window, int32_t key, bool down, bool shift, bool repeat) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = window;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    event.key.keysym.mod = shift ? KMOD_LSHIFT : KMOD_NONE;
    Push(event);
}

}  // namespace

void PushKey(uint32_t window, int32_t key, bool shift) {
    PushKeyEvent(window, key, true, shift, false);
    PushKeyEvent(window, key, false, shift, false);
}

void PushKeyDown(uint32_t window, int32_t key, bool repeat) {
    PushKeyEvent(window, key, true, false, repeat);
}

void PushKeyUp(uint32_t window, int32_t key) {
    PushKeyEvent(window, key, false, false, false);
}

// Any letter other than 'L', 'R' and 'U' gives the down arrow.
int32_t ArrowKey(char direction) {
    switch (direction) {
        case 'L':
            return SDLK_LEFT;
        case 'R':
            return SDLK_RIGHT;
        case 'U':
            return SDLK_UP;
        default:
            return SDLK_DOWN;
    }
}

void PushFocusLost(uint32_t window) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window;
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(event);
}

void PushWindowClose(uint32_t window) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    Push(event);
}

// Carries no window id, unlike a close request, which names one window.
void PushQuit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    Push(event);
}

}  // namespace rovane::test_support
