/*
 * Runs counting work on a pool of three threads, some of it throwing, and checks that all of it
 * ran, off the test's own thread, with its failures logged.
 */
#include "engine/core/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>

#include "base/log.h"

namespace rovane::engine {

namespace {

TEST(ThreadPoolTest, RunsEveryQueuedItemOnItsWorkersAndSurvivesFailures) {
    base::CapturedLog log;
    std::atomic<int> ran{0};
    std::mutex mutex;
    std::set<std::thread::id> threads;
    {
        engine::ThreadPool pool(3);
        EXPECT_EQ(pool.WorkerCount(), 3u);
        for (int i = 0; i < 100; ++i) {
            pool.Queue([&, i] {
                {
                    std::lock_guard lock(mutex);
                    threads.insert(std::this_thread::get_id());
                }
                ++ran;
                // Throws after counting, for i = 0, 10, ... 90: the ten failures are still among
                // the 100 and give ten log lines.
                if (i % 10 == 0) throw std::runtime_error("work failed");
            });
        }
        pool.WaitIdle();
        EXPECT_EQ(ran.load(), 100);
        for (int i = 0; i < 20; ++i) pool.Queue([&] { ++ran; });
    }  // destruction runs what is still queued, then joins
    EXPECT_EQ(ran.load(), 120);
    // Needs no lock: the workers are joined by now.
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
    EXPECT_LE(threads.size(), 3u);
    EXPECT_EQ(log.Lines(base::LogLevel::Exception).size(), 10u);
}

}  // namespace

}  // namespace rovane::engine
