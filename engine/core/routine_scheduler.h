// Drives stepped routines: once per frame (Tick) every running routine is
// advanced one step, descending into the innermost routine it waits on. A
// routine's record holds its stack of nested enumerators, so stopping a
// routine stops everything it waits on. An exception out of MoveNext() is
// logged (engine exception log) and ends that routine with all its nested
// ones. A routine gets its first step at start and is advanced from the next
// frame's Tick on: with a frame counter, one started before the Tick of its
// frame (in Start or Update) skips that Tick; without one, only routines
// started during a Tick wait for the next. Owned by the Engine; main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/enumerator.h"

namespace rovane::engine {

class Behaviour;
class RoutineScheduler;

namespace detail {
struct RoutineRecord;
}

// Names a started routine. Empty when nothing was started.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    // True while the routine has neither ended nor been stopped.
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }

  private:
    friend class RoutineScheduler;
    explicit RoutineHandle(std::weak_ptr<detail::RoutineRecord> record) : _record(std::move(record)) {}
    std::weak_ptr<detail::RoutineRecord> _record;
};

class RoutineScheduler {
  public:
    // `gameTime` gives the current game time in seconds (for WaitForSeconds);
    // `frame`, when given, the number of the current frame.
    explicit RoutineScheduler(std::function<double()> gameTime, std::function<int64_t()> frame = {});
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Starts `routine` (owned by `owner` when not null) and runs its first
    // step at once. A null routine starts nothing.
    RoutineHandle Start(std::shared_ptr<IEnumerator> routine, Behaviour* owner = nullptr);
    // Stops the routine and the routines it waits on. Safe from inside a
    // running routine (the frames are released after its step returns).
    void Stop(const RoutineHandle& handle);
    // Stops every routine owned by `owner`.
    void StopAll(const Behaviour* owner);
    // True when `handle` names a routine owned by `owner`.
    bool IsOwnedBy(const RoutineHandle& handle, const Behaviour* owner) const;

    // Advances every running routine once.
    void Tick();
    // Routines that have neither ended nor been stopped.
    size_t RunningCount() const;

  private:
    void Step(detail::RoutineRecord& record);
    void Compact();
    std::function<double()> _gameTime;
    std::function<int64_t()> _frame;
    std::vector<std::shared_ptr<detail::RoutineRecord>> _records;
    int _ticking = 0;
};

}  // namespace rovane::engine
