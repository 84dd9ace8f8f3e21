// The renderer for a desktop window: the UI model drawn as a person would see
// it. The window opens at the first frame, sized from the screen the model was
// laid out for (the first canvas scaler's reference resolution, scaled down
// to fit the display unless a scale is given); the screen keeps that size in
// canvas units while the window may be resized (it is scaled to fit and
// centred). The model is laid out again only in a frame after it changed
// (UiModel's revision), the window was resized or input arrived; the UI is
// painted only when it differs from the one on screen. With a main camera the world is drawn every
// frame beneath the UI (the camera's background, then the sprites, through
// the video system's renderer, in the game's screen area); without one a
// frame is shown only when the UI changed (or the window needs it), so an
// idle screen costs next to nothing between the engine's paced frames.
//
// Input is read at the end of each frame without waiting: a left click (press
// and release on the same button) presses the button under the pointer, the
// one drawn on top; while a dialog is shown only its buttons take clicks. A
// held button looks pressed, the one under the pointer lighter. Keys work as
// in the terminal view (ButtonSelection): Left/Right, Up/Down and Tab choose a
// button of the top dialog (or of the screen), Enter or Space presses it, a
// letter presses the button whose caption starts with it, "q" or Escape quits
// when no dialog is shown. The selected button has an outline. In the game's
// scene (Input::screenKeys false) keys choose and press only a dialog's
// buttons. Every event also reaches the game's input (window_input.h).
// Closing the window asks the app to quit.
//
// Owned by whoever runs the engine; Render() is the engine's renderer hook,
// main thread only (the thread that made the renderer). At most one window
// renderer exists at a time (the video system is process-wide).
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/rgba_image.h"
#include "engine/ui/ui_painter.h"
#include "engine/ui/ui_snapshot.h"

namespace rovane::engine {

// There is no display to open a window on (the reason in one line).
class NoDisplayError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct WindowRendererOptions {
    std::string title = "Rovane";
    // Window pixels per canvas unit; 0: the largest scale up to 1 at which
    // the window fits on the display.
    float scale = 0;
    UiTheme theme;
};

class WindowRenderer {
  public:
    // Opens the video system (the window itself opens at the first frame).
    // Throws NoDisplayError when there is no display; std::runtime_error when
    // no font is found.
    explicit WindowRenderer(WindowRendererOptions options = {});
    ~WindowRenderer();
    WindowRenderer(const WindowRenderer&) = delete;
    WindowRenderer& operator=(const WindowRenderer&) = delete;

    void Render();
    // Takes the window's pending input and tells whether it asks to quit
    // (closing the window, q or Escape); the rest is dropped. For a thread
    // that watches while the one that renders is held (a script that does not
    // return), never at the same time as Render().
    bool QuitRequested();

    // The frame on screen; empty before the first.
    RgbaImage LastFrame() const;
    // Writes LastFrame() as a PNG file. Throws std::runtime_error when no
    // frame was drawn or the file cannot be written.
    void SaveScreenshot(const std::string& path) const;

    const std::vector<AnsweredDialog>& answered() const;
    // The window's size in pixels; 0 x 0 before the first frame.
    std::pair<int, int> size() const;
    // The video system's id of the window (0 before the first frame), for
    // input events addressed to it.
    uint32_t windowId() const;
    // How many frames were painted (frames that showed nothing new are not;
    // every frame with a world is).
    int64_t paintedFrames() const;
    // How many frames laid the UI out again (only those after a change of the
    // UI model, of the window's size or by input do).
    int64_t laidOutFrames() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace rovane::engine
