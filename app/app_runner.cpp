/*
 * Runs one session of the launcher and game and turns its outcome into an exit code. RunApp
 * rejects unusable options first, then sets up the engine and gives it one renderer: window,
 * terminal view or plain lines. The frame loop asks RunLimits after each frame whether to stop,
 * and the same callback sends the messages and timed input that wait for the game's start.
 * Afterwards the renderer's answered dialogs and the limits' state decide which result is
 * reported.
 */
#include "app/app_runner.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <vector>

#include "app/console_log.h"
#include "app/startup_watch.h"
#include "base/format.h"
#include "engine/input/input_timeline.h"
#include "engine/ui/terminal_renderer.h"
#include "engine/ui/terminal_session.h"
#include "engine/ui/window_renderer.h"
#include "hotfix/register_android_helper.h"
#include "localization/localization.h"

namespace app {

namespace {

// The terminal view's log rows show at most this many of the latest lines.
constexpr size_t LOG_LINES_SHOWN = 50;

// `--answer ok` retries a failing step this often before it gives up.
constexpr int AUTOMATIC_ANSWERS = 3;

void WriteLine(const std::string& line) {
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

// End of input gives nullopt, while an empty line gives an empty string, so the caller can tell
// them apart. A trailing carriage return is dropped: "ok\r" becomes "ok".
std::optional<std::string> ReadLine() {
    std::string line;
    if (!std::getline(std::cin, line)) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Returns the code it was given, so a caller can report and leave in one statement. RunApp passes
// 2 for a misplaced --screenshot or a missing display and leaves 1 for the rest.
int Fail(const RunOptions& options, const std::string& why, int code = 1) {
    std::fprintf(stderr, "rovane: %s: %s\n", options.verb.c_str(), why.c_str());
    return code;
}

// Tells when the frame loop is done and whether the game has started; a
// game that fails to start ends the loop at once.
class RunLimits {
public:
    explicit RunLimits(const RunOptions& options) : _options(options) {}

    // Must be called every frame, since polling the watch here is what moves started() and
    // failure() on. Frame and second limits count from the engine's start, and zero turns them
    // off. playSeconds counts from the game's start: with 5, a game first seen started at 12 s
    // ends the loop at 17 s. Until that start, startTimeout applies instead.
    bool Done(engine::Engine& engine) {
        const double now = engine.realtimeSinceStartup();
        _watch.Poll();
        if (_watch.failure()) return true;
        if (_startedAt < 0 && _watch.started()) _startedAt = now;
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
    // Held by reference, so the options must outlive this object.
    const RunOptions& _options;
    StartupWatch _watch;
    // Negative means not started yet; 0 is a valid start time.
    double _startedAt = -1;
};

}  // namespace

// Any other name, a misspelt one included, gives Auto rather than an error.
UiKind ParseUiKind(const std::string& name) {
    if (name == "window") return UiKind::Window;
    if (name == "terminal") return UiKind::Terminal;
    if (name == "headless") return UiKind::Headless;
    return UiKind::Auto;
}

int RunApp(const RunOptions& options) {
    // Declared first and so destroyed last: the log stays installed through set-up and tear-down,
    // and early returns still write out held lines.
    ConsoleLogScope console(stdout, options.verbose);
    if (!options.screenshot.empty() && options.ui != UiKind::Window) {
        return Fail(options, "--screenshot needs --ui window (the other views draw no pictures)", 2);
    }
    // The window comes first: without a display nothing else starts.
    std::unique_ptr<engine::WindowRenderer> window;
    if (options.ui == UiKind::Window) {
        try {
            engine::WindowRendererOptions view;
            view.title = options.verb == "demo" ? "Rovane demo" : "Rovane";
            window = std::make_unique<engine::WindowRenderer>(std::move(view));
        } catch (const engine::NoDisplayError& error) {
            return Fail(options, error.what(), 2);
        }
    }
    // Auto needs a terminal on both ends, so piping either one selects the plain lines. An
    // explicit terminal view is checked for standard input alone.
    const bool terminal = options.ui == UiKind::Terminal ||
                          (options.ui == UiKind::Auto && engine::TerminalSession::IsTerminal(STDIN_FILENO) &&
                           engine::TerminalSession::IsTerminal(STDOUT_FILENO));
    if (options.ui == UiKind::Terminal && !engine::TerminalSession::IsTerminal(STDIN_FILENO)) {
        return Fail(options, "--ui terminal needs a terminal on standard input");
    }
    if (options.refusal) return Fail(options, *options.refusal);
    std::optional<engine::InputTimeline> timeline;
    if (!options.inputFile.empty()) {
        try {
            timeline = engine::InputTimeline::ReadFile(options.inputFile);
        } catch (const engine::InputTimelineError& error) {
            return Fail(options, error.what());
        }
    }

    Rovane::Core::AppSetup setup(options.app);
    engine::Engine& engine = setup.engine();
    // Set before the launcher scene loads, so the scene starts out in the chosen language.
    if (options.language) Rovane::Core::Localization::ChangeLanguage(*options.language);

    std::unique_ptr<engine::TerminalSession> session;
    std::unique_ptr<engine::TerminalRenderer> terminalView;
    std::unique_ptr<engine::HeadlessRenderer> lines;
    if (window) {
        engine.renderer = [&window] { window->Render(); };
    } else if (terminal) {
        session = std::make_unique<engine::TerminalSession>(STDIN_FILENO, STDOUT_FILENO);
        console.log().SetHold(true);
        engine::TerminalRendererOptions view;
        // These callbacks reach the session through the local pointer, so the view may not draw or
        // read once that pointer is reset.
        view.write = [&session](std::string_view bytes) { session->Write(bytes); };
        view.readInput = [&session] { return session->ReadAvailable(); };
        view.size = [&session] { return session->Size(); };
        view.title = "Rovane";
        // The game's log lines show while it plays.
        view.logLines = [&console] { return console.log().Latest(LOG_LINES_SHOWN); };
        terminalView = std::make_unique<engine::TerminalRenderer>(std::move(view));
        engine.renderer = [&terminalView] { terminalView->Render(); };
    } else {
        engine::HeadlessRendererOptions plain;
        plain.answer = options.answer;
        plain.automaticAnswers = AUTOMATIC_ANSWERS;
        plain.writeLine = WriteLine;
        plain.readLine = ReadLine;
        lines = std::make_unique<engine::HeadlessRenderer>(std::move(plain));
        engine.renderer = [&lines] { lines->Render(); };
    }

    setup.LoadLauncherScene();
    RunLimits limits(options);
    bool messagesSent = false;
    double gameStart = 0;
    // Done() runs first because it is what discovers the start; messages and input can then go out
    // in the same call. The flag makes the messages go once, and gameStart becomes the zero of the
    // timeline: started at 8 s, a frame at 9.5 s feeds it 1.5.
    engine.Run([&] {
        const bool done = limits.Done(engine);
        if (!messagesSent && limits.started()) {
            messagesSent = true;
            gameStart = engine.realtimeSinceStartup();
            for (const auto& [object, text] : options.androidMessages) {
                engine.androidBridge().SendMessage(object, RegisterAndroidHelper::MESSAGE, text);
            }
        }
        // Queued now, the events are the next frame's input.
        if (timeline && limits.started()) timeline->Feed(engine.input(), engine.realtimeSinceStartup() - gameStart);
        return done;
    });
    // The renderer lambda refers to locals of this function that are destroyed before the engine's
    // owner, so it is dropped here.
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
        // The session ends before the hold is lifted, so the kept log lines are written after the
        // full-screen view is gone.
        session.reset();
        console.log().SetHold(false);
        console.log().Release();
    }

    // A failed start outranks the results below, even when the user also quit.
    if (limits.failure()) return Fail(options, *limits.failure());
    if (userQuit) {
        std::printf("%s\n", base::Format("rovane: {0}: the user quit", options.verb).c_str());
        return 0;
    }
    // The launcher quits on its own only when it gives up (the user declined a retry).
    if (engine.application().isQuitRequested() && !answered.empty() && !limits.started()) {
        const engine::AnsweredDialog& last = answered.back();
        if (last.gaveUp) {
            return Fail(options, base::Format("gave up after {0} automatic answers to the dialog \"{1}: {2}\" (answered {3})",
                                              AUTOMATIC_ANSWERS, last.title, last.content, last.answer));
        }
        return Fail(options, base::Format("the launcher quit after the dialog \"{0}: {1}\" (answered {2})", last.title,
                                          last.content, last.answer));
    }
    // Applies to runs with playSeconds; a plain run that reaches its limit before the game starts
    // still returns 0.
    if (options.playSeconds && !limits.started()) {
        return Fail(options, base::Format("the game did not start within {0} seconds", options.startTimeout));
    }
    return 0;
}

}  // namespace app
