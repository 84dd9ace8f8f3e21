/*
 * Hands queued work to threads that share one deque under one mutex. Queue() appends and wakes a
 * worker; WorkerLoop() pops an item, runs it unlocked and signals WaitIdle() when nothing is
 * queued or running.
 */
#include "engine/core/thread_pool.h"

#include <algorithm>
#include <exception>

#include "base/log.h"

namespace rovane::engine {

ThreadPool::ThreadPool(size_t workers) {
    // hardware_concurrency() may return 0 when the count is unknown; the maximum still gives 2.
    if (workers == 0) workers = std::max<size_t>(2, std::thread::hardware_concurrency());
    _workers.reserve(workers);
    for (size_t i = 0; i < workers; ++i) _workers.emplace_back([this] { WorkerLoop(); });
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    for (auto& worker : _workers) worker.join();
}

void ThreadPool::Queue(std::function<void()> work) {
    {
        std::lock_guard lock(_mutex);
        _work.push_back(std::move(work));
    }
    _wake.notify_one();
}

// Must not be called from a work item: that item counts in _running, so the wait could not end.
void ThreadPool::WaitIdle() {
    std::unique_lock lock(_mutex);
    _idle.wait(lock, [this] { return _work.empty() && _running == 0; });
}

void ThreadPool::WorkerLoop() {
    std::unique_lock lock(_mutex);
    while (true) {
        _wake.wait(lock, [this] { return _stopping || !_work.empty(); });
        if (_work.empty()) return;  // stopping, and everything queued has run
        auto work = std::move(_work.front());
        _work.pop_front();
        // Counted under the same lock as the pop, so WaitIdle() cannot see an empty queue while
        // this item is still unaccounted for.
        ++_running;
        lock.unlock();
        try {
            if (work) work();
        } catch (const std::exception& error) {
            base::Debug::LogException(error);
        } catch (...) {
            base::Debug::LogException("unknown exception in thread-pool work");
        }
        work = nullptr;  // release captures outside the lock
        lock.lock();
        --_running;
        if (_work.empty() && _running == 0) _idle.notify_all();
    }
}

}  // namespace rovane::engine
