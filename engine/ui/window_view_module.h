// The one entry of the window view's module (window_view.h): a C symbol the
// loader looks up by name. It makes a WindowRenderer behind the WindowView
// interface; no exception leaves it, its failure comes back as a kind and a
// reason. Only window_view.cpp (the loader) and window_view_module.cpp (the
// module) include this.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/window_view.h"

namespace rovane::engine {

enum class WindowViewOpened { Yes, NoDisplay, Failed };

using WindowViewEntry = WindowViewOpened (*)(const WindowRendererOptions* options,
                                             std::unique_ptr<WindowView>* view, std::string* error);

inline constexpr const char* WINDOW_VIEW_ENTRY = "RovaneOpenWindowView";

}  // namespace rovane::engine
