// CatchableEnumerator: a routine wrapper that turns an exception into a
// callback. An exception out of the wrapped routine ends it, runs the
// exception callbacks and reports "finished" instead of reaching the
// scheduler. Nested routines the wrapped one waits on are wrapped too, with
// a callback that marks this wrapper, so an exception deep down ends every
// waiting parent on its next step and the outermost callbacks run once.
//
// Always held by std::shared_ptr (the scheduler does): nested wrappers refer
// back to their parent through a weak handle. Owns the wrapped routine.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/enumerator.h"

namespace rovane::launcher {

class CatchableEnumerator final : public engine::IEnumerator,
                                  public std::enable_shared_from_this<CatchableEnumerator> {
  public:
    using Callback = std::function<void()>;

    explicit CatchableEnumerator(std::shared_ptr<engine::IEnumerator> enumerator, Callback callback = {});
    CatchableEnumerator(const CatchableEnumerator&) = delete;
    CatchableEnumerator& operator=(const CatchableEnumerator&) = delete;

    std::shared_ptr<engine::IEnumerator> enumerator;
    // Multicast: every bound callback runs, in the order bound.
    std::vector<Callback> exceptionCallback;
    bool subExceptionCatched = false;

    bool MoveNext() override;
    // The wrapped routine's current value, with a nested routine wrapped (or,
    // when it already is a wrapper, bound to this one).
    engine::RoutineValue Current() override;
    void Reset() override;

    // Marks that a nested routine ended with an exception.
    void SubExceptionCall();
    void BindExceptionCallback(Callback callback);

  private:
    void RaiseException();
    Callback SubExceptionCallback();
};

}  // namespace rovane::launcher
