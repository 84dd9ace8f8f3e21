// Timer delays that resume on the main thread: a deadline list on the
// engine's clock (real time), checked at the start of every frame and by the
// idle loop, whose wait ends at the earliest deadline. Any thread may add or
// cancel a timer; callbacks run on the main thread, in deadline order (ties
// in the order they were added). Owned by the Engine.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "engine/core/async_operation.h"

namespace rovane::engine {

class Clock;
class MainThreadQueue;

class Timers {
  public:
    using TimerId = uint64_t;

    Timers(Clock& clock, MainThreadQueue& wake);
    Timers(const Timers&) = delete;
    Timers& operator=(const Timers&) = delete;

    // Runs `callback` on the main thread once `seconds` have passed (at the
    // first check after that). Any thread.
    TimerId Delay(double seconds, std::function<void()> callback);
    // False when the timer already ran or was cancelled. Any thread.
    bool Cancel(TimerId id);
    // The earliest deadline in clock seconds. Any thread.
    std::optional<double> NextDeadline() const;
    // Main thread: runs every timer that is due; returns how many ran. A
    // timer added by a callback runs at a later check at the earliest.
    size_t RunDue();
    size_t PendingCount() const;

  private:
    Clock& _clock;
    MainThreadQueue& _wake;
    mutable std::mutex _mutex;
    // (deadline, id) -> callback: ordered by deadline, then by addition.
    std::map<std::pair<double, TimerId>, std::function<void()>> _timers;
    TimerId _nextId = 1;
};

// On the current engine: an operation that becomes done (and runs
// `callback` first, when given) on the main thread after `seconds`; a routine
// can wait on it. Main thread (the operation is main-thread state). Throws
// std::logic_error when no engine exists.
std::shared_ptr<AsyncOperation> Delay(double seconds, std::function<void()> callback = {});

}  // namespace rovane::engine
