/*
 * Checks a wrapper that runs a routine and turns an exception in it, or in a routine nested in it,
 * into callbacks and a normal end. Some tests drive the wrapper through a scheduler; others step
 * it by hand with MoveNext() and Current() to see how nested routines are wrapped and linked. The
 * helper routines write to a shared trace, which shows how far each one got before it was ended.
 */
#include "launcher/catchable_enumerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/log.h"
#include "engine/core/routine.h"
#include "engine/core/routine_scheduler.h"

namespace rovane::launcher {

namespace {

using launcher::CatchableEnumerator;

// A scheduler on a fixed game time: each Tick() is one frame.
struct Frames {
    // The time stays at 0, so only calls to Tick() can move a routine on.
    engine::RoutineScheduler scheduler{[] { return 0.0; }};
};

// The name is taken by value so that the coroutine keeps its own copy across the yield; the trace
// is a reference and must outlive the routine.
engine::Routine Throwing(std::vector<std::string>& trace, std::string name) {
    trace.push_back(name + ".begin");
    co_yield engine::NextFrame{};
    trace.push_back(name + ".throw");
    throw std::runtime_error("broken");
}

// Waits for the child between its first two entries, so "parent.after-child" appears only if the
// parent was resumed after the child.
engine::Routine Parent(std::vector<std::string>& trace, std::shared_ptr<engine::IEnumerator> child) {
    trace.push_back("parent.begin");
    co_yield child;
    trace.push_back("parent.after-child");
    co_yield engine::NextFrame{};
    trace.push_back("parent.end");
}

// Never ends by itself, so when a wrapper around it stops, the wrapper must have decided that.
engine::Routine Counting(int& steps) {
    for (;;) {
        ++steps;
        co_yield engine::NextFrame{};
    }
}

engine::Routine OneFrame() {
    co_yield engine::NextFrame{};
}

// A routine whose single wait is a nested wrapper made elsewhere.
engine::Routine YieldingWrapper(std::shared_ptr<CatchableEnumerator> wrapper) {
    co_yield wrapper;
}

class PendingOperation final : public engine::AsyncOperation {
  public:
    bool IsDone() const override { return done; }
    float Progress() const override { return done ? 1.0f : 0.0f; }
    bool done = false;
};

engine::Routine WaitingOn(std::shared_ptr<PendingOperation> operation) {
    co_yield operation;
}

TEST(CatchableEnumeratorTest, ExceptionInTheWrappedRoutineRunsTheCallbackAndEndsIt) {
    base::CapturedLog log;
    Frames frames;
    std::vector<std::string> trace;
    int caught = 0;
    auto wrapper = std::make_shared<CatchableEnumerator>(Throwing(trace, "child").Share(), [&] { ++caught; });
    auto handle = frames.scheduler.Start(wrapper);
    EXPECT_TRUE(handle.IsRunning());
    // Start() already ran the child to its first yield; this tick resumes it into the throw.
    frames.scheduler.Tick();
    EXPECT_EQ(caught, 1);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(trace, (std::vector<std::string>{"child.begin", "child.throw"}));
    // The exception went no further: the scheduler logged nothing.
    EXPECT_TRUE(log.Lines(base::LogLevel::Exception).empty());
}

TEST(CatchableEnumeratorTest, ExceptionInANestedRoutineEndsTheParentWithoutRunningItFurther) {
    base::CapturedLog log;
    Frames frames;
    std::vector<std::string> trace;
    int caught = 0;
    auto routine = Parent(trace, Throwing(trace, "child").Share()).Share();
    auto handle = frames.scheduler.Start(std::make_shared<CatchableEnumerator>(routine, [&] { ++caught; }));
    // Start() goes down into the nested routine at once: both have begun before any tick.
    EXPECT_EQ(trace, (std::vector<std::string>{"parent.begin", "child.begin"}));
    for (int i = 0; i < 4; ++i) frames.scheduler.Tick();
    EXPECT_EQ(caught, 1);
    EXPECT_FALSE(handle.IsRunning());
    // The child's wrapper catches the exception and marks the parent's wrapper, which then ends
    // instead of resuming the parent. That is why "parent.after-child" is absent.
    EXPECT_EQ(trace, (std::vector<std::string>{"parent.begin", "child.begin", "child.throw"}));
    EXPECT_TRUE(log.Lines(base::LogLevel::Exception).empty());
}

TEST(CatchableEnumeratorTest, ExceptionTwoLevelsDownEndsEveryWaitingParent) {
    Frames frames;
    std::vector<std::string> trace;
    int caught = 0;
    // Both parents write the same words to the trace, so the count of zero below covers the inner
    // and the outer one.
    auto inner = Parent(trace, Throwing(trace, "leaf").Share()).Share();
    auto outer = Parent(trace, inner).Share();
    frames.scheduler.Start(std::make_shared<CatchableEnumerator>(outer, [&] { ++caught; }));
    for (int i = 0; i < 4; ++i) frames.scheduler.Tick();
    // The mark climbs one level at a time, from leaf to inner to outer, and the outer wrapper's
    // callback runs once however deep the throw was.
    EXPECT_EQ(caught, 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "parent.after-child"), 0);
    // No waiting parent may stay behind in the scheduler after its child has failed.
    EXPECT_EQ(frames.scheduler.RunningCount(), 0u);
}

TEST(CatchableEnumeratorTest, NestedRoutineThatEndsNormallyHandsBackToTheParent) {
    Frames frames;
    std::vector<std::string> trace;
    int caught = 0;
    auto routine = Parent(trace, OneFrame().Share()).Share();
    frames.scheduler.Start(std::make_shared<CatchableEnumerator>(routine, [&] { ++caught; }));
    for (int i = 0; i < 4; ++i) frames.scheduler.Tick();
    EXPECT_EQ(caught, 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"parent.begin", "parent.after-child", "parent.end"}));
}

TEST(CatchableEnumeratorTest, CurrentWrapsNestedRoutinesAndBindsExistingWrappers) {
    std::vector<std::string> trace;
    // A plain nested routine comes back wrapped.
    auto plain = std::make_shared<CatchableEnumerator>(Parent(trace, Throwing(trace, "x").Share()).Share());
    ASSERT_TRUE(plain->MoveNext());
    // The value is kept in a variable because get_if returns a pointer into it.
    auto value = plain->Current();
    auto* nested = std::get_if<std::shared_ptr<engine::IEnumerator>>(&value);
    ASSERT_NE(nested, nullptr);
    auto wrapped = std::dynamic_pointer_cast<CatchableEnumerator>(*nested);
    ASSERT_NE(wrapped, nullptr);
    // This wrapper was made by Current(), so its one callback is the link back to the parent's
    // wrapper.
    EXPECT_EQ(wrapped->exceptionCallback.size(), 1u);
    // Calling the link by hand does what a failure in the child would do: it marks the parent.
    wrapped->exceptionCallback.front()();
    EXPECT_TRUE(plain->subExceptionCatched);

    // A nested wrapper is returned itself, with this wrapper's call bound to it.
    auto existing = std::make_shared<CatchableEnumerator>(Throwing(trace, "y").Share(), [] {});
    auto outer = std::make_shared<CatchableEnumerator>(YieldingWrapper(existing).Share());
    ASSERT_TRUE(outer->MoveNext());
    auto outerValue = outer->Current();
    auto* same = std::get_if<std::shared_ptr<engine::IEnumerator>>(&outerValue);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->get(), existing.get());
    // The two are the empty callback given at construction and the link that Current() added; the
    // link comes last, so back() below is the outer wrapper's.
    EXPECT_EQ(existing->exceptionCallback.size(), 2u);
    existing->exceptionCallback.back()();
    EXPECT_TRUE(outer->subExceptionCatched);
}

TEST(CatchableEnumeratorTest, PendingOperationsAndEmptyValuesPassUnchanged) {
    auto operation = std::make_shared<PendingOperation>();
    auto wrapper = std::make_shared<CatchableEnumerator>(WaitingOn(operation).Share());
    ASSERT_TRUE(wrapper->MoveNext());
    auto value = wrapper->Current();
    auto* pending = std::get_if<std::shared_ptr<engine::AsyncOperation>>(&value);
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->get(), operation.get());
    // The operation is still not done, yet the routine moves on: the wrapper only steps it, and
    // waiting is left to whoever drives the wrapper.
    EXPECT_FALSE(wrapper->MoveNext());
    // After the end there is no value to wait for, so Current() gives the empty alternative.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(wrapper->Current()));
}

TEST(CatchableEnumeratorTest, MarkedWrapperRunsEveryBoundCallbackOnceAndEnds) {
    std::vector<std::string> trace;
    int steps = 0;
    auto wrapper =
        std::make_shared<CatchableEnumerator>(Counting(steps).Share(), [&] { trace.push_back("first"); });
    wrapper->BindExceptionCallback([&] { trace.push_back("second"); });
    ASSERT_TRUE(wrapper->MoveNext());
    EXPECT_EQ(steps, 1);
    // Only sets the mark; the callbacks run in the next MoveNext(), in the order they were bound.
    wrapper->SubExceptionCall();
    EXPECT_FALSE(wrapper->MoveNext());
    EXPECT_EQ(steps, 1);  // the wrapped routine was not advanced again
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "second"}));
}

TEST(CatchableEnumeratorTest, WithoutCallbackAnExceptionStillEndsQuietly) {
    base::CapturedLog log;
    std::vector<std::string> trace;
    auto wrapper = std::make_shared<CatchableEnumerator>(Throwing(trace, "z").Share());
    EXPECT_TRUE(wrapper->MoveNext());
    // The throw happens inside this call and comes out as false, the same answer as a normal end.
    EXPECT_FALSE(wrapper->MoveNext());
    EXPECT_TRUE(log.AllLines().empty());
}

}  // namespace

}  // namespace rovane::launcher
