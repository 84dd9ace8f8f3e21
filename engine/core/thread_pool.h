// A fixed set of worker threads running queued work in queue order. An
// exception out of a work item is logged (engine exception log) and the
// worker goes on. Destruction runs the work already queued, then joins the
// workers. Queue() may be called from any thread, also from a work item.
// Owned by the Engine (or by whoever creates one).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace rovane::engine {

class ThreadPool {
  public:
    // `workers` of 0 means one per hardware thread (at least 2).
    explicit ThreadPool(size_t workers = 0);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    void Queue(std::function<void()> work);
    size_t WorkerCount() const { return _workers.size(); }
    // Blocks until every queued item has finished (tests, shutdown paths).
    void WaitIdle();

  private:
    void WorkerLoop();
    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<std::function<void()>> _work;
    size_t _running = 0;
    bool _stopping = false;
    std::vector<std::thread> _workers;
};

}  // namespace rovane::engine
