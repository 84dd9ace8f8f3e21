// Input for tests of the window view, delivered the way the video system
// delivers a person's input: events put into its queue, addressed to a
// window, which the window renderer reads at the end of its next frame.
// Needs a live window renderer (its video system). Test thread only.
#pragma once

#include <cstdint>

namespace rovane::test_support {

enum class MouseButton { Left, Right };

// Presses the mouse button at window pixel (x, y).
void PushMouseDown(uint32_t window, int x, int y, MouseButton button = MouseButton::Left);
// Releases it at (x, y).
void PushMouseUp(uint32_t window, int x, int y, MouseButton button = MouseButton::Left);
// A press and a release at the same point.
void PushClick(uint32_t window, int x, int y, MouseButton button = MouseButton::Left);
// The pointer moves to (x, y).
void PushMouseMove(uint32_t window, int x, int y);
// A key pressed and released; `key` is the video system's key code
// ('a', '\t', '\r', 27 for Escape, or its arrow codes).
void PushKey(uint32_t window, int32_t key, bool shift = false);
// A key pressed (`repeat`: a repeat of a held key, as auto-repeat sends).
void PushKeyDown(uint32_t window, int32_t key, bool repeat = false);
// A key released.
void PushKeyUp(uint32_t window, int32_t key);
// The key code of an arrow: 'L', 'R', 'U' or 'D'.
int32_t ArrowKey(char direction);
// The window loses the keyboard (another window took it).
void PushFocusLost(uint32_t window);
// The window manager closes the window.
void PushWindowClose(uint32_t window);
// The app is asked to quit (as a signal or the last window closing does).
void PushQuit();

}  // namespace rovane::test_support
