// RetryPolicy: when a transfer that failed may start again. Each failure in a
// row doubles the wait, from `initialDelay` up to `maxDelay`, and the wait is
// drawn at random from the upper half of that step ("equal jitter"): records
// that failed together do not all come back together, and no wait is shorter
// than half its step, so an always-failing server sees a few requests a
// minute per record instead of one a frame. Reset() (progress, or an explicit
// retry) starts the doubling over and ends any pending wait.
//
// The clock is a seam (seconds, never going back): the download manager gives
// the engine's real time, so tests on a manual clock need no sleeping. A
// plain value, owned by whoever paces the retries; one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <random>

namespace rovane::launcher {

class RetryPolicy {
  public:
    using Clock = std::function<double()>;

    static constexpr double INITIAL_DELAY = 1.0;
    static constexpr double MAX_DELAY = 30.0;

    RetryPolicy(Clock clock, uint64_t seed);

    double initialDelay = INITIAL_DELAY;
    double maxDelay = MAX_DELAY;

    // Counts a failure now; returns the wait (seconds) before the next attempt.
    double Failed();
    // Progress or an explicit retry: no wait, and the next failure waits the
    // initial delay again.
    void Reset();
    // The wait since the last failure has passed (or there is none).
    bool Ready() const;
    // Seconds until Ready(); 0 when it is.
    double Remaining() const;
    int failures() const { return _failures; }

  private:
    Clock _clock;
    std::minstd_rand _random;
    int _failures = 0;
    double _retryAt = 0;
    bool _waiting = false;
};

}  // namespace rovane::launcher
