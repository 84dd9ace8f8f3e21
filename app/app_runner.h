// Runs the launcher and the game the way `rovane run` and `rovane demo` do:
// the app set-up (launcher/app_setup.h), a renderer (the terminal view, or
// plain lines with dialogs answered by a policy), the console log, and the
// frame loop until the time is up, the app quits, or (for the demo) the game
// has played for a while. Main thread only.
#pragma once

#include <optional>
#include <string>

#include "engine/ui/headless_renderer.h"
#include "launcher/app_setup.h"

namespace app {

enum class UiKind { Auto, Terminal, Headless };

struct RunOptions {
    Rovane::Core::AppOptions app;
    // Auto: the terminal view when standard input and output are terminals.
    UiKind ui = UiKind::Auto;
    engine::DialogAnswer answer = engine::DialogAnswer::Ok;
    // Limits; none set: until the app quits.
    int frames = 0;
    double seconds = 0;
    // Set (the demo): stop this many seconds after the game started, and
    // fail when it has not started within `startTimeout` seconds.
    std::optional<double> playSeconds;
    double startTimeout = 120;
    bool verbose = false;
    // The verb, for the failure line ("run", "demo").
    std::string verb = "run";
};

// 0 on success; 1 after writing one line to stderr.
int RunApp(const RunOptions& options);

}  // namespace app
