// A pending operation that its owner completes by hand: not done (progress 0)
// until Complete(), then done (progress 1) with its completion callbacks
// raised once. Scene loads and timer delays use it; so can any subsystem
// whose work ends at a known point of the frame. Main thread only.
#pragma once

#include "engine/core/async_operation.h"

namespace rovane::engine {

class CompletableOperation : public AsyncOperation {
  public:
    bool IsDone() const override { return _done; }
    float Progress() const override { return _done ? 1.0f : 0.0f; }
    // A second call does nothing.
    void Complete() {
        if (_done) return;
        _done = true;
        RaiseCompleted();
    }

  private:
    bool _done = false;
};

}  // namespace rovane::engine
