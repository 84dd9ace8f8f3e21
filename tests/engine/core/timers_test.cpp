/*
 * Checks when, in what order and on which thread delayed callbacks run. The clock is manual, so
 * time passes only when Frame() or the engine's own loop moves it, and deadlines can be tested
 * without real waiting.
 */
#include "engine/core/timers.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/engine/engine_fixture.h"

namespace rovane::engine::test {
namespace {

class TimersTest : public EngineTest {};

TEST_F(TimersTest, DelaysResumeOnTheMainThreadInDeadlineOrder) {
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::string> fired;
    bool allOnMain = true;
    auto note = [&](std::string name) {
        // `name` is a parameter that is gone once note() returns, so the callback copies it; the
        // rest outlives the callbacks and is held by reference.
        return [&, name] {
            allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
            fired.push_back(name);
        };
    };
    // Registered first yet due last, so the order checked below comes from the deadlines. Equal
    // deadlines, as of "first" and "second", keep the order they were added in.
    std::thread other([&] { engine->timers().Delay(0.3, note("from another thread")); });
    other.join();
    engine->timers().Delay(0.1, note("first"));
    engine->timers().Delay(0.1, note("second"));
    auto cancelled = engine->timers().Delay(0.2, note("cancelled"));
    EXPECT_TRUE(engine->timers().Cancel(cancelled));
    EXPECT_FALSE(engine->timers().Cancel(cancelled));

    Frame(0.05);
    EXPECT_TRUE(fired.empty());
    Frame(0.05);
    EXPECT_EQ(fired, (std::vector<std::string>{"first", "second"}));
    Frame(0.25);
    EXPECT_EQ(fired, (std::vector<std::string>{"first", "second", "from another thread"}));
    EXPECT_TRUE(allOnMain);
    EXPECT_EQ(engine->timers().PendingCount(), 0u);
}

TEST_F(TimersTest, TheIdleLoopWakesForATimerBeforeTheNextFrame) {
    // The callback can hit 0.25 only if the loop wakes between two frames.
    engine->targetFrameRate = 1;  // frames one second apart
    double firedAt = -1;
    engine->timers().Delay(0.25, [&] { firedAt = clock->Now(); });
    const double start = clock->Now();
    engine->RunFor(2);
    EXPECT_NEAR(firedAt - start, 0.25, 1e-9) << "ran between frames, at its deadline";
}

TEST_F(TimersTest, TheDelayOperationCompletesAfterItsCallback) {
    std::vector<std::string> order;
    auto operation = engine::Delay(0.5, [&] { order.push_back("callback"); });
    operation->AddCompleted([&](engine::AsyncOperation&) { order.push_back("completed"); });
    Frame(0.4);
    EXPECT_FALSE(operation->IsDone());
    Frame(0.1);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(order, (std::vector<std::string>{"callback", "completed"}));
}

}  // namespace
}  // namespace rovane::engine::test
