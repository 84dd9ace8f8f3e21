// The enumerator interface of stepped routines, and what a routine may yield.
// A routine is advanced by MoveNext() (false when it has ended); Current() is
// what it waits on after that step:
//   std::monostate (or NextFrame)          resume at the next frame;
//   std::shared_ptr<IEnumerator>           a nested routine: run it to its end first;
//   std::shared_ptr<AsyncOperation>        a pending operation: resume once IsDone();
//   WaitForSeconds                         resume once that much game time has passed.
// Implemented by Routine (C++20 coroutines, routine.h) and by anything that
// wants to be waited on (a message box). The scheduler (routine_scheduler.h)
// drives them on the main thread.
#pragma once

#include <memory>
#include <variant>

#include "engine/core/async_operation.h"

namespace rovane::engine {

class IEnumerator;

struct NextFrame {};

// Waits the given seconds of game time (Time::time()).
struct WaitForSeconds {
    double seconds = 0;
};

using RoutineValue = std::variant<std::monostate, std::shared_ptr<IEnumerator>,
                                  std::shared_ptr<AsyncOperation>, WaitForSeconds>;

class IEnumerator {
  public:
    virtual ~IEnumerator() = default;
    // Advances one step; false once the routine has ended. May throw: the
    // scheduler logs the exception and ends the routine.
    virtual bool MoveNext() = 0;
    virtual RoutineValue Current() = 0;
    virtual void Reset() = 0;
};

}  // namespace rovane::engine
