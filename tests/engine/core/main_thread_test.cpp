/*
 * Checks the queue that hands work to the thread that drains it: RunPending runs what was queued
 * when it began, and WaitFor blocks until a post or a wake.
 */
#include "engine/core/main_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/log.h"

namespace rovane::engine {

namespace {

using namespace std::chrono_literals;

TEST(MainThreadQueueTest, RunsWorkInPostOrderAndLeavesWorkPostedMeanwhileForTheNextBatch) {
    base::CapturedLog log;
    engine::MainThreadQueue queue;
    std::vector<int> ran;
    queue.Post([&] { ran.push_back(1); });
    queue.Post([&] {
        ran.push_back(2);
        queue.Post([&] { ran.push_back(4); });
        // Thrown after the nested post, so that post must survive the failure. The failing item
        // still counts among the three run.
        throw std::runtime_error("work failed");
    });
    queue.Post([&] { ran.push_back(3); });
    EXPECT_EQ(queue.RunPending(), 3u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(log.Lines(base::LogLevel::Exception).size(), 1u);
    EXPECT_EQ(queue.PendingCount(), 1u);
    EXPECT_EQ(queue.RunPending(), 1u);
    EXPECT_EQ(ran.back(), 4);
}

TEST(MainThreadQueueTest, AWaitingLoopWakesWhenAnotherThreadPosts) {
    engine::MainThreadQueue queue;
    std::atomic<int> hooks{0};
    queue.SetWakeHook([&] { ++hooks; });
    std::atomic<bool> waiting{false};
    std::thread poster([&] {
        while (!waiting.load()) std::this_thread::yield();
        // If this lands before the wait begins, WaitFor must still return, because work is
        // pending.
        queue.Post([] {});
    });
    waiting = true;
    // Returns on the post; the hour is only a bound for a broken queue.
    queue.WaitFor(1h);
    poster.join();
    // Waiting runs nothing; the work stays queued.
    EXPECT_EQ(queue.PendingCount(), 1u);
    EXPECT_EQ(hooks.load(), 1);
    queue.Wake();
    queue.WaitFor(1h);  // a wake without work returns too
    // The hook fires once for the post and once for Wake.
    EXPECT_EQ(hooks.load(), 2);
}

}  // namespace

}  // namespace rovane::engine
