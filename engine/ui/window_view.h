// The window view as the command line opens it: a WindowRenderer that lives
// in a module of its own (librovane_window.so, beside the executable), opened
// only when a run asks for the window, so that headless and terminal runs do
// not load the video system's libraries (SDL2 and its dozens of dependencies)
// at start-up. The module's code resolves the engine's symbols against the
// executable, so the program that opens it must export them; the module stays
// loaded for the rest of the process.
//
// Owned by whoever runs the engine; the same thread rules as WindowRenderer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/window_renderer.h"

namespace rovane::engine {

class WindowView {
  public:
    virtual ~WindowView() = default;
    virtual void Render() = 0;
    virtual bool QuitRequested() = 0;
    virtual const std::vector<AnsweredDialog>& answered() const = 0;
    virtual void SaveScreenshot(const std::string& path) const = 0;
};

// The module's file name.
inline constexpr const char* WINDOW_VIEW_MODULE = "librovane_window.so";

// Opens the module from `folder` (by default the running executable's) and
// the window view from it. Throws NoDisplayError when there is no display;
// std::runtime_error when the module cannot be loaded (the reason names the
// file) or the view cannot start.
std::unique_ptr<WindowView> OpenWindowView(WindowRendererOptions options, const std::string& folder = "");

}  // namespace rovane::engine
