/*
 * Checks the options, opens the chosen view, loads the launcher scene and runs the frame loop,
 * then turns the outcome into an exit code. RunLimits decides in each frame whether to stop and
 * passes the same end time to the script watchdog, for script calls that keep the loop from
 * getting there. The views, the watchdog and the frame callback share RunApp's locals by
 * reference, so the order of declaration and clean-up matters. viewMutex keeps the main thread's
 * drawing apart from the watchdog's use of the view.
 */
#include "shell/app_runner.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "base/format.h"
#include "base/log.h"
#include "engine/input/input_timeline.h"
#include "engine/ui/terminal_renderer.h"
#include "engine/ui/terminal_session.h"
#include "engine/ui/window_view.h"
#include "launcher/startup_messages.h"
#include "script/runtime/stack_overflow_report.h"
#include "services/localization/localization.h"
#include "shell/console_log.h"
#include "shell/script_watchdog.h"
#include "shell/startup_watch.h"

namespace rovane::shell {

namespace {

// The terminal view's log rows show at most this many of the latest lines.
constexpr size_t LOG_LINES_SHOWN = 50;

// `--answer ok` retries a failing step this often before it gives up.
constexpr int AUTOMATIC_ANSWERS = 3;

void WriteLine(const std::string& line) {
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

// No value means the input has ended, which is different from an empty line. A trailing carriage
// return is cut, so "ok\r" reads as "ok".
std::optional<std::string> ReadLine() {
    std::string line;
    if (!std::getline(std::cin, line)) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Hands back the code so that callers can return the call itself. For the verb "run" the line
// reads "rovane: run: " and the reason.
int Fail(const RunOptions& options, const std::string& why, int code = 1) {
    std::fprintf(stderr, "rovane: %s: %s\n", options.verb.c_str(), why.c_str());
    return code;
}

// Tells when the frame loop is done and whether the game has started; a
// game that fails to start ends the loop at once.
class RunLimits {
  public:
    RunLimits(const RunOptions& options, ScriptWatchdog& watchdog) : _options(options), _watchdog(watchdog) {}

    // Polls first, so a start seen in this frame counts at once. Zero for frames or seconds means
    // no such limit, and whichever limit is reached first ends the run. With playSeconds 20 and a
    // start seen at 8 the run ends at 28; without a start it ends at startTimeout.
    bool Done(engine::Engine& engine) {
        const double now = engine.realtimeSinceStartup();
        _watch.Poll();
        if (_watch.failure()) return true;
        if (_startedAt < 0 && _watch.started()) _startedAt = now;
        TellWatchdog(now);
        if (_options.frames > 0 && engine.frameCount() >= _options.frames) return true;
        if (_options.seconds > 0 && now >= _options.seconds) return true;
        if (_options.playSeconds) {
            if (_startedAt >= 0) return now - _startedAt >= *_options.playSeconds;
            return now >= _options.startTimeout;
        }
        return false;
    }
    bool started() const { return _startedAt >= 0; }
    const std::optional<std::string>& failure() const { return _watch.failure(); }

  private:
    // When the run ends, for a script call that holds the frame past it.
    void TellWatchdog(double now) {
        std::optional<double> end;
        if (_options.seconds > 0) end = _options.seconds;
        if (_options.playSeconds) {
            const double play = _startedAt >= 0 ? _startedAt + *_options.playSeconds : _options.startTimeout;
            end = end ? std::min(*end, play) : play;
        }
        _watchdog.SetPlayTime(_options.playSeconds, _startedAt >= 0);
        if (!end) return _watchdog.SetDeadline(std::nullopt);
        // The end is in engine time but the watchdog has its own clock, so the time remaining is
        // added to that clock's present. At now = 10 with seconds 60, a start at 8 and playSeconds
        // 20, the end is min(60, 28) = 28 and the deadline lies 18 seconds ahead. It is worked out
        // again in each frame because the start changes the end.
        _watchdog.SetDeadline(ScriptWatchdog::Clock::now() +
                              std::chrono::duration_cast<ScriptWatchdog::Clock::duration>(
                                  std::chrono::duration<double>(*end - now)));
    }

    const RunOptions& _options;
    ScriptWatchdog& _watchdog;
    StartupWatch _watch;
    // Negative until a start is seen; set once and not moved afterwards.
    double _startedAt = -1;
};

}  // namespace

// The match is exact: "Window" with a capital gives Auto, not an error.
UiKind ParseUiKind(const std::string& name) {
    if (name == "window") return UiKind::Window;
    if (name == "terminal") return UiKind::Terminal;
    if (name == "headless") return UiKind::Headless;
    return UiKind::Auto;
}

int RunApp(const RunOptions& options) {
    // Declared first and so destroyed last, because the terminal view's closures and the frame
    // callback use it.
    ConsoleLogScope console(stdout, options.verbose);
    if (!options.screenshot.empty() && options.ui != UiKind::Window) {
        return Fail(options, "--screenshot needs --ui window (the other views draw no pictures)", 2);
    }
    // The window comes first: without a display nothing else starts.
    std::unique_ptr<engine::WindowView> window;
    if (options.ui == UiKind::Window) {
        try {
            engine::WindowRendererOptions view;
            view.title = options.verb == "demo" ? "Rovane demo" : "Rovane";
            window = engine::OpenWindowView(std::move(view));
        } catch (const engine::NoDisplayError& error) {
            return Fail(options, error.what(), 2);
        }
    }
    // Auto never opens a window. With output sent to a pipe, standard output is no terminal, so
    // Auto falls through to the plain lines view.
    const bool terminal = options.ui == UiKind::Terminal ||
                          (options.ui == UiKind::Auto && engine::TerminalSession::IsTerminal(STDIN_FILENO) &&
                           engine::TerminalSession::IsTerminal(STDOUT_FILENO));
    if (options.ui == UiKind::Terminal && !engine::TerminalSession::IsTerminal(STDIN_FILENO)) {
        return Fail(options, "--ui terminal needs a terminal on standard input");
    }
    if (options.refusal) return Fail(options, *options.refusal);
    // An overflow the interpreter cannot turn into an exception ends the
    // process with a line of the same shape as the other failures.
    script::StackOverflowReport::SetLinePrefix(base::Format("rovane: {0}: ", options.verb));
    // Read before the set-up is built, so an unreadable timeline ends the run before the engine
    // and launcher exist.
    std::optional<engine::InputTimeline> timeline;
    if (!options.inputFile.empty()) {
        try {
            timeline = engine::InputTimeline::ReadFile(options.inputFile);
        } catch (const engine::InputTimelineError& error) {
            return Fail(options, error.what());
        }
    }

    shell::AppSetup setup(options.app);
    engine::Engine& engine = setup.engine();
    if (options.language) services::Localization::ChangeLanguage(*options.language);

    std::unique_ptr<engine::TerminalSession> session;
    std::unique_ptr<engine::TerminalRenderer> terminalView;
    std::unique_ptr<engine::HeadlessRenderer> lines;
    // The view is drawn on the main thread and, while a script holds that
    // thread, asked for a quit by the watchdog: never both at once.
    std::mutex viewMutex;
    if (window) {
        engine.renderer = [&window, &viewMutex] {
            std::lock_guard lock(viewMutex);
            window->Render();
        };
    } else if (terminal) {
        session = std::make_unique<engine::TerminalSession>(STDIN_FILENO, STDOUT_FILENO);
        console.log().SetHold(true);
        engine::TerminalRendererOptions view;
        view.write = [&session](std::string_view bytes) { session->Write(bytes); };
        view.readInput = [&session] { return session->ReadAvailable(); };
        view.size = [&session] { return session->Size(); };
        view.title = "Rovane";
        // The game's log lines show while it plays.
        view.logLines = [&console] { return console.log().Latest(LOG_LINES_SHOWN); };
        terminalView = std::make_unique<engine::TerminalRenderer>(std::move(view));
        engine.renderer = [&terminalView, &viewMutex] {
            std::lock_guard lock(viewMutex);
            terminalView->Render();
        };
    } else {
        engine::HeadlessRendererOptions plain;
        plain.answer = options.answer;
        plain.automaticAnswers = AUTOMATIC_ANSWERS;
        plain.writeLine = WriteLine;
        plain.readLine = ReadLine;
        lines = std::make_unique<engine::HeadlessRenderer>(std::move(plain));
        // No lock is needed here, since the watchdog's callbacks do not touch lines.
        engine.renderer = [&lines] { lines->Render(); };
    }

    ScriptWatchdogOptions watching;
    watching.timeout = options.scriptTimeout;
    watching.verb = options.verb;
    watching.quitRequested = [&] {
        // The main thread may be inside the view; then the answer is no instead of a wait. Bytes
        // read from the terminal here are only searched for a quit key and are not passed on to
        // the view.
        std::unique_lock lock(viewMutex, std::try_to_lock);
        if (!lock) return false;
        if (window) return window->QuitRequested();
        if (session) return session->ReadAvailable().find_first_of("qQ\x18") != std::string::npos;
        return false;
    };
    watching.beforeExit = [&] {
        // The exit must not wait for a main thread that is held up inside the view, so the session
        // is ended here only if the lock is free.
        std::unique_lock lock(viewMutex, std::try_to_lock);
        if (lock) session.reset();
    };
    // Declared after the view objects, so it is destroyed before the locals its callbacks refer
    // to.
    ScriptWatchdog watchdog(std::move(watching));

    setup.LoadLauncherScene();
    RunLimits limits(options, watchdog);
    std::function<void(bool)> liveReload;
    if (options.watch) {
        if (terminal) {
            // The full-screen view owns the terminal: its log rows show them.
            liveReload = options.watch([](const std::string& line) { base::Debug::Log(line); },
                                       [](const std::string& line) { base::Debug::LogWarning(line); });
        } else {
            liveReload = options.watch(
                WriteLine, [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
        }
    }
    // Sent once the game has started and the scene's binders have bound its receivers.
    launcher::StartupMessages messages(options.androidMessages);
    std::optional<double> gameStart;
    engine.Run([&] {
        // The frame's log lines go out with it.
        console.log().Flush();
        // Comes before the steps below because it updates started(), which they read. They still
        // run in the frame that ends the loop.
        const bool done = limits.Done(engine);
        if (liveReload) liveReload(limits.started());
        messages.Poll(limits.started());
        // The timeline counts from this moment: with a start at 12, an event at 1.5 is due at
        // 13.5.
        if (limits.started() && !gameStart) gameStart = engine.realtimeSinceStartup();
        // Queued now, the events are the next frame's input.
        if (timeline && gameStart) timeline->Feed(engine.input(), engine.realtimeSinceStartup() - *gameStart);
        return done;
    });
    // The closure refers to locals that are destroyed before the engine, so the engine must let go
    // of it first.
    engine.renderer = nullptr;

    std::vector<engine::AnsweredDialog> answered;
    bool userQuit = false;
    if (window) {
        answered = window->answered();
        if (!options.screenshot.empty()) {
            try {
                window->SaveScreenshot(options.screenshot);
            } catch (const std::exception& error) {
                return Fail(options, error.what());
            }
        }
    } else if (lines) {
        lines->Flush();
        answered = lines->answered();
    } else {
        answered = terminalView->answered();
        userQuit = terminalView->userQuit();
        // The session ends before the hold on the log is lifted, so the lines do not come out
        // while the full-screen view has the terminal.
        session.reset();
        console.log().SetHold(false);
        console.log().Release();
    }

    // The order of these checks picks the outcome reported: a failed start comes before a user
    // quit, then a launcher that quit after a dialog, then a game that did not start.
    if (limits.failure()) return Fail(options, *limits.failure());
    if (userQuit) {
        std::printf("%s\n", base::Format("rovane: {0}: the user quit", options.verb).c_str());
        return 0;
    }
    // The launcher quits on its own only when it gives up (the user declined a retry).
    if (engine.application().isQuitRequested() && !answered.empty() && !limits.started()) {
        // The newest answer is taken as the cause; gaveUp separates an automatic policy that ran
        // out of tries from an answer that made the launcher quit.
        const engine::AnsweredDialog& last = answered.back();
        if (last.gaveUp) {
            return Fail(
                options,
                base::Format("gave up after {0} automatic answers to the dialog \"{1}: {2}\" (answered {3})",
                             AUTOMATIC_ANSWERS, last.title, last.content, last.answer));
        }
        return Fail(options, base::Format("the launcher quit after the dialog \"{0}: {1}\" (answered {2})",
                                          last.title, last.content, last.answer));
    }
    if (options.playSeconds && !limits.started()) {
        return Fail(options, base::Format("the game did not start within {0} seconds", options.startTimeout));
    }
    // Without playSeconds, a run that reaches its frames or seconds limit before the game starts
    // still counts as a success.
    return 0;
}

}  // namespace rovane::shell
