// A pending engine operation (a web request, a bundle or scene load) that a
// stepped routine can wait on: the routine resumes once `IsDone()` is true.
// Owned by whoever started the operation (usually through a shared_ptr that
// the waiting routine also holds). Main thread only.
#pragma once

#include <functional>
#include <vector>

namespace rovane::engine {

class AsyncOperation {
  public:
    virtual ~AsyncOperation() = default;
    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    virtual bool IsDone() const = 0;
    virtual float Progress() const = 0;  // 0 to 1

    // Called once, on the main thread, when the operation becomes done; a
    // callback added after that runs at once.
    void AddCompleted(std::function<void(AsyncOperation&)> callback) {
        if (IsDone()) {
            callback(*this);
            return;
        }
        _completed.push_back(std::move(callback));
    }

  protected:
    // Implementations call this exactly once when they become done.
    void RaiseCompleted() {
        auto callbacks = std::move(_completed);
        _completed.clear();
        for (auto& callback : callbacks) callback(*this);
    }

  private:
    std::vector<std::function<void(AsyncOperation&)>> _completed;
};

}  // namespace rovane::engine
