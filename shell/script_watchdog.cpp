/*
 * Runs a thread that looks at the script heartbeat every 50 ms and reports a call that runs too
 * long, then ends the process if the time is up or the player quits during that call. The main
 * thread only sets the limits, under the same lock that guards the report's state. That lock is
 * released around the slow steps, which are asking for a stack, logging and aborting the call.
 */
#include "shell/script_watchdog.h"

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "base/format.h"
#include "base/log.h"
#include "script/runtime/debug_service.h"
#include "script/runtime/script_heartbeat.h"

namespace rovane::shell {

namespace {

constexpr std::chrono::milliseconds LOOK_EVERY{50};
constexpr std::chrono::milliseconds STACK_WAIT{500};
constexpr std::chrono::milliseconds ABORT_WAIT{2000};

// Each line after the first indented: the console keeps a stack of "at"
// lines for exceptions only.
std::string Indented(std::string text) {
    // The search goes on after the break just handled: "a\nb" becomes "  a\n  b".
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        text.insert(at + 1, "  ");
    return "  " + text;
}

// The innermost frame of an exception's text ("  at A.B () [0x00000] in F.cs:3"),
// without the instruction offset: "at A.B () in F.cs:3".
std::optional<std::string> FirstFrame(const std::string& text) {
    // The match needs a line before the frame. With "E: x\n  at A.B () [0x00000] in F.cs:3" the
    // break is at 4, so the frame starts at 7, on the "a" of "at".
    const size_t at = text.find("\n  at ");
    if (at == std::string::npos) return std::nullopt;
    const size_t end = text.find('\n', at + 1);
    std::string frame = text.substr(at + 3, end == std::string::npos ? std::string::npos : end - at - 3);
    if (size_t offset = frame.find(" [0x"); offset != std::string::npos) {
        const size_t close = frame.find(']', offset);
        if (close != std::string::npos) frame.erase(offset, close + 1 - offset);
    }
    while (!frame.empty() && frame.back() == ' ') frame.pop_back();
    return frame;
}

double Seconds(ScriptWatchdog::Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

}  // namespace

// The thread is the last member declared, so the lock, the condition and the limits exist before
// Loop() uses them.
ScriptWatchdog::ScriptWatchdog(ScriptWatchdogOptions options)
    : _options(std::move(options)), _thread([this] { Loop(); }) {}

ScriptWatchdog::~ScriptWatchdog() {
    {
        // Set under the lock, or the thread could test the flag, miss the notify and sleep out its
        // full wait.
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    if (_thread.joinable()) _thread.join();
}

void ScriptWatchdog::SetDeadline(std::optional<Clock::time_point> deadline) {
    std::lock_guard lock(_mutex);
    _deadline = deadline;
}

void ScriptWatchdog::SetPlayTime(std::optional<double> seconds, bool started) {
    std::lock_guard lock(_mutex);
    _playSeconds = seconds;
    _started = started;
}

void ScriptWatchdog::End(const std::string& line) {
    // _exit runs no destructors and does not flush the C streams, so both are flushed by hand. The
    // terminal is put back before the failure line is printed.
    std::fflush(stdout);
    if (_options.beforeExit) _options.beforeExit();
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    ::_exit(1);
}

void ScriptWatchdog::Loop() {
    std::unique_lock lock(_mutex);
    while (!_stopping) {
        // Check() takes this lock itself, and the mutex is not recursive.
        lock.unlock();
        Check(Clock::now());
        lock.lock();
        _wake.wait_for(lock, LOOK_EVERY, [this] { return _stopping; });
    }
}

void ScriptWatchdog::Check(Clock::time_point now) {
    const auto call = script::ScriptHeartbeat::Current();
    if (!call) return;
    const double ran = Seconds(now - call->started);
    std::unique_lock lock(_mutex);
    const bool reported = _reportedSerial == call->serial;
    std::optional<Clock::time_point> limit = _deadline;
    // The earlier limit wins: with a call begun at 10 s, a play time of 3 s and a deadline at 20
    // s, the limit is 13 s.
    if (_playSeconds && !_started) {
        const auto play = call->started + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(*_playSeconds));
        if (!limit || play < *limit) limit = play;
    }
    // Both margins must pass, so a call begun after the limit is not taken for stuck at once. With
    // a limit at 10.0 s and a call begun at 10.2 s, this turns true at 10.45 s.
    const bool pastLimit = limit && now >= *limit + GRACE && now - call->started >= GRACE;
    lock.unlock();
    if (!reported && !pastLimit && ran < _options.timeout) return;

    // Also reached before the timeout when the limit has passed, so the failure line has a place
    // to name.
    if (!reported) {
        // Asked once per stuck call: the answer is where it is now.
        const auto frames = script::ScriptHeartbeat::WatchedStack(STACK_WAIT);
        std::string where;
        std::string report;
        if (!frames.empty()) {
            where = script::DebugService::Describe({frames.front()});
            report = base::Format("The game's script has not returned for {0:f1} s:\n{1}", ran,
                                  Indented(script::DebugService::Describe(frames)));
        } else {
            where = "in " + script::ScriptHeartbeat::CalledMethod(call->method);
            report = base::Format(
                "The game's script has not returned for {0:f1} s: it was called {1} (the interpreter shows "
                "its frames when the run ends)",
                ran, where);
        }
        base::Debug::LogError(report);
        lock.lock();
        _reportedSerial = call->serial;
        _where = where;
        lock.unlock();
    }
    // Not asked once the limit has passed, since the run ends anyway.
    const bool quit = !pastLimit && _options.quitRequested && _options.quitRequested();
    if (!pastLimit && !quit) return;
    lock.lock();
    std::string where = _where;
    lock.unlock();
    // Only the branch without frames above writes a text that starts with "in ". If the abort
    // yields no frame, that text stays.
    if (where.starts_with("in ")) {
        // The interpreter's frames show once its call is aborted: the run
        // ends here, so the script is not needed any more.
        const std::string aborted = script::ScriptHeartbeat::AbortWatched(ABORT_WAIT);
        if (auto frame = FirstFrame(aborted)) {
            base::Debug::LogError("The game's script was stopped where it ran:\n" + Indented(aborted));
            where = *frame;
        }
    }
    End(base::Format("rovane: {0}: the game's script has not returned for {1:f1} s ({2}): {3}", _options.verb,
                     ran, pastLimit ? "the run's time is up" : "the player quit", where));
}

}  // namespace rovane::shell
