// The engine's main-thread queue: any thread posts work, the frame loop runs
// it at the start of the next frame (and between frames while it idles).
// Posting wakes a loop that sleeps on the queue's condition variable. Work
// posted while a batch runs waits for the next batch. An exception out of a
// work item is logged (engine exception log) and the batch goes on. Owned by
// the Engine.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace rovane::engine {

class MainThreadQueue {
  public:
    MainThreadQueue() = default;
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    // Any thread.
    void Post(std::function<void()> work);
    // Any thread: wakes a waiting loop without posting work (a new timer).
    void Wake();
    // Main thread: runs the work posted before the call; returns how many ran.
    size_t RunPending();
    // Main thread: sleeps until work is posted, Wake() is called or
    // `timeout` passes. Returns at once when work is pending.
    void WaitFor(std::chrono::nanoseconds timeout);
    size_t PendingCount() const;
    // Called (on the posting thread) after each Post() and Wake(), so that a
    // loop waiting elsewhere (in an I/O source) wakes too.
    void SetWakeHook(std::function<void()> hook);

  private:
    void Notify();
    mutable std::mutex _mutex;
    std::condition_variable _posted;
    std::deque<std::function<void()>> _work;
    bool _woken = false;
    std::mutex _hookMutex;
    std::function<void()> _wakeHook;
};

}  // namespace rovane::engine
