// Runs the launcher and the game the way `rovane run` and `rovane demo` do:
// the app set-up (shell/app_setup.h), a renderer (a window, the terminal
// view, or plain lines with dialogs answered by a policy), the console log, and the
// frame loop until the time is up, the app quits, or (for the demo) the game
// has played for a while. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/headless_renderer.h"
#include "shell/app_setup.h"

namespace rovane::shell {

enum class UiKind { Auto, Terminal, Headless, Window };

struct RunOptions {
    shell::AppOptions app;
    // Auto: the terminal view when standard input and output are terminals.
    UiKind ui = UiKind::Auto;
    engine::DialogAnswer answer = engine::DialogAnswer::Ok;
    // Window: where the last frame drawn goes as a PNG file when the run
    // ends; empty: nowhere. Other views refuse it.
    std::string screenshot;
    // Limits; none set: until the app quits.
    int frames = 0;
    double seconds = 0;
    // Set (the demo): stop this many seconds after the game started, and
    // fail when it has not started within `startTimeout` seconds.
    std::optional<double> playSeconds;
    double startTimeout = 120;
    // Messages for the Android bridge, (scene object, JSON text), sent to
    // the object's "CallEngineAction" once the game has started and the
    // scene's class binders have bound.
    std::vector<std::pair<std::string, std::string>> androidMessages;
    // Set: an input timeline file (engine/input/input_timeline.h) whose
    // events reach the game's input at their times after the game started.
    std::string inputFile;
    bool verbose = false;
    // A reason not to start (a missing key), reported with exit 1 after the
    // usage checks of the views, before the launcher starts.
    std::optional<std::string> refusal;
    // Set: stored as the player's language before the launcher starts.
    std::optional<std::string> language;
    // Seconds a call into the game's script may run before the watchdog
    // reports it (shell/script_watchdog.h).
    double scriptTimeout = 5;
    // The verb, for the failure line ("run", "demo").
    std::string verb = "run";
    // Set: made once the view is known, with where the view wants progress
    // lines (`say`) and failures (`warn`); what it returns is called every
    // frame with whether the game has started. `rovane run --watch` reloads
    // the project's changed scripts and text assets this way
    // (tools/reload/live_reload.h).
    using ConsoleLine = std::function<void(const std::string&)>;
    std::function<std::function<void(bool gameStarted)>(ConsoleLine say, ConsoleLine warn)> watch;
};

// "window", "terminal", "headless"; Auto for anything else (the empty text).
UiKind ParseUiKind(const std::string& name);

// 0 on success; 1 after writing one line to stderr; 2 (also after one line)
// when the view asked for cannot be had: a window without a display, a
// screenshot from a view that draws none.
int RunApp(const RunOptions& options);

}  // namespace rovane::shell
