// The clock seam of the engine: monotonic seconds. The engine reads all real
// time through a Clock so that tests can drive frames with a ManualClock and
// never sleep. SystemClock reads std::chrono::steady_clock. A Clock is shared
// (std::shared_ptr) between the engine and whoever created it; Now() may be
// called from any thread.
#pragma once

#include <atomic>
#include <chrono>

namespace rovane::engine {

class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary fixed origin; never goes backwards.
    virtual double Now() const = 0;
    // The frame loop calls this instead of waiting when the clock does not
    // move by itself: a manual clock jumps to `deadline` and returns true, so
    // that Run/RunFor in tests pace frames without real waiting. A real clock
    // returns false and the loop waits.
    virtual bool SkipIdleTo(double deadline) {
        (void)deadline;
        return false;
    }
};

class SystemClock final : public Clock {
  public:
    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
};

// A clock that only moves when told to. Any thread may read or advance it.
class ManualClock final : public Clock {
  public:
    explicit ManualClock(double start = 0.0) : _now(start) {}
    double Now() const override { return _now.load(); }
    void Advance(double seconds) { _now.store(_now.load() + seconds); }
    void Set(double now) { _now.store(now); }
    bool SkipIdleTo(double deadline) override {
        if (deadline > _now.load()) _now.store(deadline);
        return true;
    }

  private:
    std::atomic<double> _now;
};

}  // namespace rovane::engine
