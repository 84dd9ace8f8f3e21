// The main-thread dispatcher: work handed over from other threads, delays in
// game time, order of a frame's batches, failures inside a batch, and the
// cap on thread-pool work.
#include "services/loom.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <any>
#include <condition_variable>
#include <latch>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/log.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/net/reachability_probe.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

namespace rovane::services {

namespace {

using services::Loom;

// The clock is shared, so the caller keeps a handle to move time on. Only the path of the folder
// is passed, so the caller must keep the folder alive for as long as the engine.
std::unique_ptr<engine::Engine> MakeEngine(std::shared_ptr<engine::ManualClock> clock,
                                           const base::TemporaryFolder& folder) {
    engine::EngineOptions options;
    options.clock = std::move(clock);
    options.persistentDataPath = folder.Path();
    options.reachability = std::make_shared<engine::FixedReachabilityProbe>();
    // More workers than the cap, so that every admitted item really runs.
    options.poolThreads = 10;
    return std::make_unique<engine::Engine>(std::move(options));
}

class LoomTest : public ::testing::Test {
  protected:
    LoomTest() {
        // The engine has to exist before the scene object of the next statement is created. The
        // clock and the folder are ready by then, as their member initialisers run before this
        // body.
        engine = MakeEngine(clock, folder);
        // A dispatcher placed in the scene announces itself.
        loom = engine::SceneObject::Create("Loom")->AddComponent<Loom>();
    }
    ~LoomTest() override {
        // The sleep hook is static and would otherwise reach into the next test.
        Loom::SetSleep(nullptr);
        // Done by hand because the journal and the flag are declared after the engine and would be
        // destroyed before it, while actions still queued in it may refer to them.
        engine.reset();
    }

    // A quarter of a second is exact in binary, so sums of frames meet delays such as 0.5 and 1.0
    // exactly.
    void Frame(double seconds = 0.25) {
        clock->Advance(seconds);
        engine->RunFrame();
    }

    // What ran, in order (main-thread appends only, checked by the actions).
    Loom::Action Note(std::string label) {
        // The label is copied into the action, which may run frames after the caller has returned.
        return [this, label](const std::any&) {
            // Only recorded here; a test that cares checks the flag at its end.
            if (std::this_thread::get_id() != mainThread) offMainThread = true;
            journal.push_back(label);
        };
    }

    base::TemporaryFolder folder{"rovane-loom-test"};
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>(10.0);
    std::unique_ptr<engine::Engine> engine;
    Loom* loom = nullptr;
    // The fixture is built on the thread that later runs the frames, so its id is the one queued
    // work must show.
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::string> journal;
    bool offMainThread = false;
};

TEST_F(LoomTest, AScenePlacedDispatcherIsCurrentAndSurvivesSceneLoads) {
    EXPECT_TRUE(Loom::initialized.load());
    EXPECT_EQ(Loom::Current(), loom);
    // This mark is what keeps the dispatcher through the scene load below.
    EXPECT_TRUE(loom->sceneObject()->dontDestroyOnLoad());
    engine->sceneManager().LoadScene("Game", [](engine::Scene&) {});
    EXPECT_EQ(Loom::Current(), loom);
}

TEST_F(LoomTest, WorkFromOtherThreadsRunsOnTheMainThreadInQueueOrder) {
    constexpr int THREADS = 4;
    constexpr int ITEMS = 200;
    // Neither vector needs a lock: only the queued actions write to them, and those run inside
    // Frame(), one after another, once the producers have ended.
    std::vector<std::vector<int>> seen(THREADS);
    std::vector<std::thread::id> runners;
    {
        // The inner scope matters: a std::jthread joins when it is destroyed, so all 4 * 200 = 800
        // items are queued before they are counted.
        std::vector<std::jthread> producers;
        for (int t = 0; t < THREADS; ++t) {
            producers.emplace_back([t, &seen, &runners] {
                for (int i = 0; i < ITEMS; ++i) {
                    Loom::QueueOnMainThread(
                        [&seen, &runners](const std::any& param) {
                            // The argument travels as std::any and must be taken out as exactly
                            // the type that was queued; another type would throw
                            // std::bad_any_cast.
                            auto [thread, item] = std::any_cast<std::pair<int, int>>(param);
                            seen[thread].push_back(item);
                            runners.push_back(std::this_thread::get_id());
                        },
                        std::pair<int, int>(t, i));
                }
            });
        }
    }
    EXPECT_EQ(loom->PendingActions(), static_cast<size_t>(THREADS * ITEMS));
    EXPECT_TRUE(runners.empty());  // nothing before the next frame

    Frame();
    ASSERT_EQ(runners.size(), static_cast<size_t>(THREADS * ITEMS));
    for (auto id : runners) EXPECT_EQ(id, mainThread);
    for (int t = 0; t < THREADS; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(ITEMS));
        // Order is checked for each producer alone, since the way the four threads interleave
        // differs from run to run.
        for (int i = 0; i < ITEMS; ++i) EXPECT_EQ(seen[t][i], i);
    }
    EXPECT_EQ(loom->PendingActions(), 0u);
}

TEST_F(LoomTest, ImmediateItemsRunBeforeDueDelayedOnesAndNegativeDelaysAreDueAtOnce) {
    Frame();
    Loom::QueueOnMainThread(Note("late -1"), {}, -1.0f);
    Loom::QueueOnMainThread(Note("now 1"), {});
    Loom::QueueOnMainThread(Note("late -0.5"), {}, -0.5f);
    Loom::QueueOnMainThread(Note("not yet"), {}, 0.5f);
    Loom::QueueOnMainThread(Note("now 2"), {}, 0.0f);
    // The two negative delays count as delayed items although they are already due, while a delay
    // of 0 makes an item immediate.
    EXPECT_EQ(loom->PendingDelayed(), 3u);
    Frame();
    // "late -1" was queued first and still runs after both immediate items. "not yet" needs 0.5 s,
    // and this frame brings only 0.25 s.
    EXPECT_EQ(journal, (std::vector<std::string>{"now 1", "now 2", "late -1", "late -0.5"}));
    EXPECT_EQ(loom->PendingDelayed(), 1u);
    EXPECT_FALSE(offMainThread);
}

TEST_F(LoomTest, DelaysCountInGameTimeFromTheQueueingFrame) {
    struct Case {
        float delay;
        bool fromOtherThread;
        // The delay divided by 0.25 and rounded up, but at least 1: 0.6 / 0.25 is 2.4, so the
        // third frame. An item due exactly at the time of a frame runs in that frame, so 0.25
        // gives 1.
        int expectedFrame;  // frames of 0.25 s after the queueing frame
    };
    const Case cases[] = {{0, false, 1},    {0.25f, false, 1}, {0.5f, false, 2}, {0.6f, false, 3},
                          {1.0f, false, 4}, {0, true, 1},      {0.5f, true, 2},  {1.0f, true, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.delay << (c.fromOtherThread ? " from another thread" : ""));
        Frame();
        int ranAt = 0;
        int frame = 0;
        // Holds references to locals of this pass, so the item has to run before the pass ends.
        // The loop below allows six frames, and the longest delay needs four.
        auto action = [&](const std::any&) { ranAt = frame; };
        if (c.fromOtherThread) {
            // Joined at once, so the item is queued before the next frame and its delay counts
            // from the same game time as one queued on the main thread.
            std::thread([&] { Loom::QueueOnMainThread(action, {}, c.delay); }).join();
        } else {
            Loom::QueueOnMainThread(action, {}, c.delay);
        }
        // The counter already holds the number of the frame being run when the action reads it,
        // and 0 means that it has not run yet.
        for (frame = 1; frame <= 6 && ranAt == 0; ++frame) Frame();
        EXPECT_EQ(ranAt, c.expectedFrame);
    }
}

TEST_F(LoomTest, DelaysFollowGameTimeNotRealTime) {
    Frame();
    bool ran = false;
    Loom::QueueOnMainThread([&](const std::any&) { ran = true; }, {}, 1.0f);
    // A long real pause counts only up to the engine's longest frame delta.
    Frame(5.0);
    // The clock moved 5 s, but the frame adds less than the 1 s delay to game time. Two more such
    // frames are enough to reach it.
    EXPECT_FALSE(ran);
    EXPECT_LT(engine::Time::time(), 1.0f + 0.25f + 0.5f);
    Frame(5.0);
    Frame(5.0);
    EXPECT_TRUE(ran);
}

TEST_F(LoomTest, WorkQueuedByABatchRunsAtTheNextFrame) {
    Loom::QueueOnMainThread(
        [this](const std::any&) {
            journal.push_back("outer");
            Loom::QueueOnMainThread(Note("inner"), {});
            // Its negative delay makes it due at once, and delayed items run after immediate ones.
            // That it still waits a frame shows that both batches are fixed before the first
            // action runs.
            Loom::QueueOnMainThread(Note("inner delayed"), {}, -1.0f);
        },
        {});
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"outer"}));
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"outer", "inner", "inner delayed"}));
}

// Every queued item runs once, in order, whatever an earlier one of its batch
// throws; each exception is logged; nothing is run a second time later.
TEST_F(LoomTest, AThrowingActionIsLoggedAndTheRestOfItsFrameStillRuns) {
    struct Case {
        const char* name;
        float failingDelay;  // the delay of the failing item (0: an immediate one)
    };
    // With 0 the failures are in the immediate batch and "D delayed" is in the other one, so a
    // throw must not cost the frame its second batch. With -1 all five items share the delayed
    // batch.
    const Case cases[] = {{"immediate", 0.0f}, {"delayed", -1.0f}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The journal belongs to the fixture and would carry the entries of the first case into
        // the second.
        journal.clear();
        base::CapturedLog log;
        auto fail = [](const std::any&) { throw std::runtime_error("queued work failed"); };
        Loom::QueueOnMainThread(Note("A"), {}, test.failingDelay);
        Loom::QueueOnMainThread(fail, {}, test.failingDelay);
        Loom::QueueOnMainThread(Note("C"), {}, test.failingDelay);
        Loom::QueueOnMainThread(fail, {}, test.failingDelay);
        Loom::QueueOnMainThread(Note("D delayed"), {}, -1.0f);
        Frame();
        const std::vector<std::string> expected{"A", "C", "D delayed"};
        EXPECT_EQ(journal, expected);
        const auto exceptions = log.Lines(base::LogLevel::Exception);
        // Two items throw, and each must leave its own line: the first failure must neither end
        // the batch nor hide the second.
        ASSERT_EQ(exceptions.size(), 2u);
        for (const auto& line : exceptions)
            EXPECT_NE(line.find("queued work failed"), std::string::npos) << line;

        Loom::QueueOnMainThread(Note("next frame"), {});
        Frame();
        EXPECT_EQ(journal.back(), "next frame");
        // The four entries are the three of the last frame and the new one. A batch kept after a
        // throw would run again here and make it more.
        EXPECT_EQ(journal.size(), expected.size() + 1);
        EXPECT_EQ(loom->PendingActions() + loom->PendingDelayed(), 0u);
    }
}

TEST_F(LoomTest, AnEmptyActionIsRefused) {
    // Refused at the call, where the caller can be found, and not in a later frame. Nothing is
    // left in the queue.
    EXPECT_THROW(Loom::QueueOnMainThread(nullptr, {}), std::invalid_argument);
    EXPECT_THROW(Loom::RunAsync(nullptr), std::invalid_argument);
    EXPECT_EQ(loom->PendingActions(), 0u);
}

TEST_F(LoomTest, ADisabledDispatcherIsNotCurrentAndQueueingIsDroppedWithAWarning) {
    base::CapturedLog log;
    loom->SetEnabled(false);
    EXPECT_EQ(Loom::Current(), nullptr);
    EXPECT_EQ(engine::SceneObject::Find("Loom"), loom->sceneObject());  // no second dispatcher
    bool ran = false;
    Loom::QueueOnMainThread([&](const std::any&) { ran = true; }, {});
    // Dropping work is reported by one warning and does not throw, so the caller goes on.
    EXPECT_EQ(log.Lines(base::LogLevel::Warning).size(), 1u);
    loom->SetEnabled(true);
    Frame();
    // The work was dropped and not kept back: enabling the dispatcher again does not bring it to
    // life.
    EXPECT_FALSE(ran);
}

// A sleep that reports each call and returns only when the test lets it.
struct GatedSleep {
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    // The number of sleeps that may end. Sleep number n returns once this has reached n, so the
    // test lets the caller through one check at a time.
    int allowed = 0;
    std::chrono::milliseconds lastDuration{0};

    void Sleep(std::chrono::milliseconds duration) {
        std::unique_lock lock(mutex);
        ++calls;
        lastDuration = duration;
        // Test and sleeper wait on the same condition variable for different things, so every
        // change wakes all waiters and each checks its own condition.
        changed.notify_all();
        changed.wait(lock, [&] { return allowed >= calls; });
    }
    void WaitForCalls(int count) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return calls >= count; });
    }
    void Allow(int count) {
        std::lock_guard lock(mutex);
        allowed = count;
        changed.notify_all();
    }
};

TEST_F(LoomTest, TheNinthRunAsyncWaitsWhileEightRun) {
    // Shared with the hook, which keeps the gate alive for as long as it is installed.
    auto sleep = std::make_shared<GatedSleep>();
    Loom::SetSleep([sleep](std::chrono::milliseconds duration) { sleep->Sleep(duration); });
    ASSERT_EQ(Loom::maxThreads.load(), 8);
    ASSERT_EQ(Loom::numThreads.load(), 0);

    // Opens only when eight items run at the same time, so the cap is known to be reached before
    // the ninth is queued. The second latch keeps all eight in place.
    std::latch started(8);
    std::latch release(1);
    for (int i = 0; i < 8; ++i) {
        Loom::RunAsync([&] {
            started.count_down();
            release.wait();
        });
    }
    started.wait();
    EXPECT_EQ(Loom::numThreads.load(), 8);

    std::atomic<bool> ninthRan{false};
    std::atomic<bool> ninthQueued{false};
    // RunAsync blocks its caller while no place is free, so the ninth call needs a thread of its
    // own; on the test thread nothing could release the eight.
    std::thread caller([&] {
        Loom::RunAsync([&] { ninthRan = true; });
        ninthQueued = true;
    });
    // Returns once the caller is inside its first sleep, so the checks below do not depend on
    // timing.
    sleep->WaitForCalls(1);
    EXPECT_EQ(sleep->lastDuration, std::chrono::milliseconds(100));
    EXPECT_FALSE(ninthQueued.load());
    EXPECT_EQ(Loom::numThreads.load(), 8);

    // Still full at the next check: the caller goes on waiting.
    sleep->Allow(1);
    sleep->WaitForCalls(2);
    EXPECT_FALSE(ninthQueued.load());

    // The order matters: the places must be free before the second sleep may end. If the caller
    // checked earlier, it could find the pool full and enter a third sleep, which Allow(2) does
    // not let out.
    release.count_down();
    engine->threadPool().WaitIdle();
    EXPECT_EQ(Loom::numThreads.load(), 0);
    sleep->Allow(2);
    caller.join();
    // A second wait is needed because the ninth item entered the pool only after the first one.
    engine->threadPool().WaitIdle();
    EXPECT_TRUE(ninthQueued.load());
    EXPECT_TRUE(ninthRan.load());
    EXPECT_EQ(sleep->calls, 2);
    EXPECT_EQ(Loom::numThreads.load(), 0);
}

TEST_F(LoomTest, AThrowingRunAsyncItemFreesItsPlaceSilently) {
    base::CapturedLog log;
    // With a single place, one that was not given back would be noticed by the very next call.
    Loom::maxThreads = 1;
    Loom::RunAsync([] { throw std::runtime_error("pool work failed"); });
    engine->threadPool().WaitIdle();
    EXPECT_EQ(Loom::numThreads.load(), 0);
    // The freed place admits the next item without any wait.
    Loom::SetSleep([](std::chrono::milliseconds) { ADD_FAILURE() << "RunAsync waited for a free place"; });
    std::atomic<bool> ran{false};
    Loom::RunAsync([&] { ran = true; });
    engine->threadPool().WaitIdle();
    // The cap is static, and the test of the ninth item expects to find 8.
    Loom::maxThreads = 8;
    EXPECT_TRUE(ran.load());
    // A failed pool item leaves no trace in the log, unlike an action that throws on the main
    // thread.
    EXPECT_TRUE(log.AllLines().empty());
}

// Initialize() is once per process, so these run in a fresh process.
TEST(LoomInitializeTest, CurrentCreatesOneDispatcherThatSurvivesSceneLoads) {
    // In this style the child process starts the test program again and runs only this test, so no
    // other test has set the initialized flag.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Expectations inside the child would not reach the parent, so failures are counted and
    // returned as the exit code, where 0 means passed. The inner block ends before _exit, which
    // runs no destructors, so the engine and the folder are still cleaned up.
    EXPECT_EXIT(
        {
            int failures = 0;
            auto check = [&failures](bool ok) { failures += ok ? 0 : 1; };
            {
                base::TemporaryFolder folder("rovane-loom-init");
                auto clock = std::make_shared<engine::ManualClock>(1.0);
                auto engine = MakeEngine(clock, folder);
                check(!Loom::initialized.load());
                Loom* loom = Loom::Current();
                check(loom != nullptr && Loom::initialized.load());
                check(loom != nullptr && loom->sceneObject()->name == "Loom");
                check(loom != nullptr && loom->sceneObject()->dontDestroyOnLoad());
                check(Loom::Current() == loom);
                engine->sceneManager().LoadScene("Game", [](engine::Scene&) {});
                check(Loom::Current() == loom);
                // Once disabled, Current is none and no second dispatcher is made.
                loom->SetEnabled(false);
                check(Loom::Current() == nullptr);
                check(engine::FindObjectsOfType<Loom>(true).size() == 1);
            }
            _exit(failures);
        },
        testing::ExitedWithCode(0), "");
}

TEST(LoomInitializeTest, WorkQueuedFromAnotherThreadBeforeAnyDispatcherIsNotLost) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The thread id stays empty until the action has run with the right argument, so one
    // comparison at the end covers lost work, a wrong argument and a wrong thread.
    EXPECT_EXIT(
        {
            int failures = 0;
            {
                base::TemporaryFolder folder("rovane-loom-init");
                auto clock = std::make_shared<engine::ManualClock>(1.0);
                auto engine = MakeEngine(clock, folder);
                std::thread::id ranOn;
                std::thread([&] {
                    // No dispatcher exists yet and this thread does not create one. The item has
                    // to be kept until a frame on the main thread has made the dispatcher that
                    // runs it, which must happen within the three frames below.
                    Loom::QueueOnMainThread(
                        [&](const std::any& param) {
                            if (std::any_cast<int>(param) == 42) ranOn = std::this_thread::get_id();
                        },
                        42);
                }).join();
                failures += Loom::initialized.load() ? 1 : 0;  // creation waits for the main thread
                for (int i = 0; i < 3; ++i) {
                    clock->Advance(0.02);
                    engine->RunFrame();
                }
                failures += Loom::initialized.load() ? 0 : 1;
                failures += ranOn == std::this_thread::get_id() ? 0 : 1;
            }
            _exit(failures);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace

}  // namespace rovane::services
