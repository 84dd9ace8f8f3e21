/*
 * Hands work from posting threads to the frame loop. Post() and Wake() change the state under
 * _mutex and then notify, WaitFor() sleeps on that state, and RunPending() takes the queued work
 * and runs it with no lock held.
 */
#include "engine/core/main_thread.h"

#include <exception>

#include "base/log.h"

namespace rovane::engine {

void MainThreadQueue::Post(std::function<void()> work) {
    {
        std::lock_guard lock(_mutex);
        _work.push_back(std::move(work));
    }
    Notify();
}

void MainThreadQueue::Wake() {
    {
        std::lock_guard lock(_mutex);
        _woken = true;
    }
    Notify();
}

void MainThreadQueue::Notify() {
    _posted.notify_all();
    std::function<void()> hook;
    {
        std::lock_guard lock(_hookMutex);
        // Copied under the lock and called outside it, so a hook may itself call SetWakeHook()
        // without deadlock.
        hook = _wakeHook;
    }
    if (hook) hook();
}

void MainThreadQueue::SetWakeHook(std::function<void()> hook) {
    std::lock_guard lock(_hookMutex);
    _wakeHook = std::move(hook);
}

size_t MainThreadQueue::RunPending() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(_mutex);
        batch.swap(_work);
        _woken = false;
    }
    for (auto& work : batch) {
        try {
            if (work) work();
        } catch (const std::exception& error) {
            base::Debug::LogException(error);
        } catch (...) {
            base::Debug::LogException("unknown exception in main-thread work");
        }
    }
    return batch.size();
}

void MainThreadQueue::WaitFor(std::chrono::nanoseconds timeout) {
    std::unique_lock lock(_mutex);
    // The condition is checked before sleeping, so a Post() or Wake() that came earlier is not
    // missed.
    _posted.wait_for(lock, timeout, [this] { return !_work.empty() || _woken; });
    _woken = false;
}

size_t MainThreadQueue::PendingCount() const {
    std::lock_guard lock(_mutex);
    return _work.size();
}

}  // namespace rovane::engine
