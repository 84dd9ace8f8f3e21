/*
 * Finds calls into the game's script that do not return, reports each stuck call once and ends the
 * process when the run's time is up or the player wants to quit. The heartbeat tells which call is
 * running; Loop passes the time to Check about every 50 ms, on a thread of its own if the options
 * ask for one. The deadline, play time and last report are shared with other threads under one
 * mutex, which is released before the stack is requested or a callback runs.
 */
#include "app/script_watchdog.h"

#include <unistd.h>

#include <cstdio>

#include "base/format.h"
#include "base/log.h"
#include "script/debug_service.h"
#include "script/script_heartbeat.h"

namespace app {

namespace {

constexpr std::chrono::milliseconds LOOK_EVERY{50};
constexpr std::chrono::milliseconds STACK_WAIT{500};

double Seconds(ScriptWatchdog::Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

}  // namespace

ScriptWatchdog::ScriptWatchdog(ScriptWatchdogOptions options) : _options(std::move(options)) {
    if (!_options.end) {
        // Used when the caller gives no end of its own. _exit runs no destructors or exit
        // handlers, which could wait for the stuck script, and does not flush stdio, so both
        // streams are flushed by hand.
        _options.end = [beforeExit = _options.beforeExit](const std::string& line) {
            std::fflush(stdout);
            if (beforeExit) beforeExit();
            std::fprintf(stderr, "%s\n", line.c_str());
            std::fflush(stderr);
            ::_exit(1);
        };
    }
    if (_options.thread) _thread = std::thread([this] { Loop(); });
}

ScriptWatchdog::~ScriptWatchdog() {
    {
        std::lock_guard lock(_mutex);
        // Set under the mutex, so that the loop cannot miss the wake-up between testing the flag
        // and going to sleep.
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

std::string ScriptWatchdog::Report() const {
    std::lock_guard lock(_mutex);
    return _report;
}

void ScriptWatchdog::Loop() {
    std::unique_lock lock(_mutex);
    while (!_stopping) {
        // Check locks the same mutex, which is not recursive.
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
    // Until the game has started, the play time counts from the start of the running call, and the
    // earlier limit wins.
    if (_playSeconds && !_started) {
        const auto play = call->started + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(*_playSeconds));
        if (!limit || play < *limit) limit = play;
    }
    // GRACE must have passed twice, since the limit and since the call began, so a short call that
    // happens to run after the deadline is not blamed.
    const bool pastLimit = limit && now >= *limit + GRACE && now - call->started >= GRACE;
    lock.unlock();
    if (!reported && !pastLimit && ran < _options.timeout) return;

    if (!reported) {
        // Asked once per stuck call: the answer is where it is now.
        const auto frames = script::ScriptHeartbeat::WatchedStack(STACK_WAIT);
        std::string where;
        std::string report;
        if (!frames.empty()) {
            where = script::DebugService::Describe({frames.front()});
            // Indented: the console keeps a stack of "at" lines for exceptions only.
            std::string stack = script::DebugService::Describe(frames);
            for (size_t at = stack.find('\n'); at != std::string::npos; at = stack.find('\n', at + 1))
                stack.insert(at + 1, "  ");
            report = base::Format("The game's script has not returned for {0:f1} s:\n  {1}", ran, stack);
        } else {
            where = "in " + script::ScriptHeartbeat::CalledMethod(call->method);
            report = base::Format(
                "The game's script has not returned for {0:f1} s: it was called {1} (the interpreter shows "
                "no deeper frame while the call runs)",
                ran, where);
        }
        base::Debug::LogError(report);
        lock.lock();
        _reportedSerial = call->serial;
        _where = where;
        _report = report;
        lock.unlock();
    }
    // The player's wish is asked for only once the call has been reported, so _where already
    // describes this call.
    const bool quit = !pastLimit && _options.quitRequested && _options.quitRequested();
    if (!pastLimit && !quit) return;
    lock.lock();
    const std::string where = _where;
    lock.unlock();
    _options.end(base::Format("rovane: {0}: the game's script has not returned for {1:f1} s ({2}): {3}",
                              _options.verb, ran, pastLimit ? "the run's time is up" : "the player quit", where));
}

}  // namespace app
