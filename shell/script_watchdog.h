// Watches the game's script from a thread of its own, through the heartbeat
// of the script runtime's main thread (script/runtime/script_heartbeat.h): a call
// into script code (the entry RunGame, a frame's Update, a callback) that has
// run for `timeout` seconds is reported once, as an error line with the
// script's stack where the runtime can give it (the JIT's frames with files
// and lines; under the interpreter, the method the engine called and where it
// begins). While such a call runs, the main thread cannot end the run: when
// the run's time limit passes, or the player asks to quit, the watchdog
// writes the run's failure line, lets the view put the terminal back, and
// ends the process with exit 1. Made and set by the main thread; it looks
// from its own thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace rovane::shell {

struct ScriptWatchdogOptions {
    // Seconds a script call may run before it is reported.
    double timeout = 5;
    // The verb of the failure line ("run", "demo").
    std::string verb = "run";
    // Asked while a reported call still runs: whether the player asked to quit
    // (the view's input read from the watchdog's thread; the main thread is
    // held in the script meanwhile).
    std::function<bool()> quitRequested;
    // Run before the failure line is written and the process exits (puts
    // the terminal back).
    std::function<void()> beforeExit;
};

class ScriptWatchdog {
  public:
    using Clock = std::chrono::steady_clock;
    // A run's limit may be passed by this much before the stuck call ends it
    // (the frame loop ends a run that is not stuck on its own).
    static constexpr std::chrono::milliseconds GRACE{250};

    explicit ScriptWatchdog(ScriptWatchdogOptions options);
    ~ScriptWatchdog();
    ScriptWatchdog(const ScriptWatchdog&) = delete;
    ScriptWatchdog& operator=(const ScriptWatchdog&) = delete;

    // When the run ends; none: no time limit.
    void SetDeadline(std::optional<Clock::time_point> deadline);
    // With a play time (`--play`) before the game has started: the entry is
    // what may not return, and the play time counts from its call.
    void SetPlayTime(std::optional<double> seconds, bool started);

  private:
    void Loop();
    // One look at the heartbeat at `now`.
    void Check(Clock::time_point now);
    [[noreturn]] void End(const std::string& line);

    ScriptWatchdogOptions _options;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopping = false;
    std::optional<Clock::time_point> _deadline;
    std::optional<double> _playSeconds;
    bool _started = false;
    uint64_t _reportedSerial = 0;
    std::string _where;
    std::thread _thread;
};

}  // namespace rovane::shell
