/*
 * Drives coroutines through a behaviour and checks, frame by frame, what they write to the
 * fixture's journal. The small routines push a line at their steps, and several hold a local whose
 * destructor pushes one too, so a single vector shows both the order of execution and the moment a
 * routine's frame is freed. A test starts a routine, calls Frame() to move the manual clock and
 * run the engine once, then compares the journal and the handle. StartCoroutine already runs the
 * first step, so a routine needs one frame fewer than it has steps.
 */
#include "engine/core/routine_scheduler.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "engine/core/routine.h"
#include "engine/core/timers.h"
#include "engine/scene/scene_object.h"
#include "tests/engine/engine_fixture.h"

namespace rovane::engine::test {
namespace {

using engine::Routine;
using engine::SceneObject;
using Journal = std::vector<std::string>;

// Notes its destruction, to show that a stopped routine's frame is released.
struct Sentinel {
    // Not owned. The destructor writes through it, so the journal must outlive the routine frame
    // that holds the sentinel.
    Journal* journal;
    std::string name;
    ~Sentinel() { journal->push_back(name + " released"); }
};

// Yields once per step, so `steps` = 2 takes three resumes: "inner 0", "inner 1", then the one
// that leaves the loop and writes "inner end". With 0 steps it ends on its first resume.
Routine Inner(Journal* journal, int steps) {
    Sentinel sentinel{journal, "inner"};
    for (int i = 0; i < steps; ++i) {
        journal->push_back("inner " + std::to_string(i));
        co_yield engine::NextFrame{};
    }
    journal->push_back("inner end");
}

Routine Outer(Journal* journal, int innerSteps) {
    Sentinel sentinel{journal, "outer"};
    journal->push_back("outer begin");
    // Yielding a Routine instead of a wait nests it: this frame stays suspended here until Inner
    // has finished.
    co_yield Inner(journal, innerSteps);
    journal->push_back("outer after inner");
    co_yield engine::NextFrame{};
    journal->push_back("outer end");
}

class Host : public engine::Behaviour {};

class RoutineTest : public EngineTest {
  protected:
    // Runs after the base constructor, so the engine already exists when the object is created.
    Host* host = SceneObject::Create("Host")->AddComponent<Host>();
};

TEST_F(RoutineTest, RunsANestedRoutineToItsEndBeforeTheOuterGoesOn) {
    auto handle = host->StartCoroutine(Outer(&journal, 2));
    // The first step runs at once and descends into the nested routine.
    EXPECT_EQ(journal, (Journal{"outer begin", "inner 0"}));
    Frame();
    EXPECT_EQ(journal.back(), "inner 1");
    Frame();
    // The nested routine ends and hands back to the outer one in the same frame.
    EXPECT_EQ(journal, (Journal{"outer begin", "inner 0", "inner 1", "inner end", "inner released",
                                "outer after inner"}));
    // The outer routine now waits on its own NextFrame and needs one more frame to end.
    EXPECT_TRUE(handle.IsRunning());
    Frame();
    EXPECT_EQ(journal.back(), "outer released");
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RoutineTest, StoppingTheOuterRoutineStopsTheNestedOne) {
    // Ten inner steps keep the nested routine far from its end, so only the stop can release it.
    auto handle = host->StartCoroutine(Outer(&journal, 10));
    Frame();
    host->StopCoroutine(handle);
    EXPECT_FALSE(handle.IsRunning());
    // Both frames are released, innermost first.
    EXPECT_EQ(journal, (Journal{"outer begin", "inner 0", "inner 1", "inner released", "outer released"}));
    journal.clear();
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(journal.empty());
}

TEST_F(RoutineTest, RoutinesDieWithTheirBehaviourAndWhenTheObjectTurnsInactive) {
    auto first = host->StartCoroutine(Outer(&journal, 10));
    host->sceneObject()->SetActive(false);
    // Read while the object is still inactive, so it is the deactivation that ended the routine.
    EXPECT_FALSE(first.IsRunning());
    host->sceneObject()->SetActive(true);

    auto second = host->StartCoroutine(Outer(&journal, 10));
    EXPECT_TRUE(second.IsRunning());
    SceneObject::Destroy(host->sceneObject());
    Frame();
    EXPECT_FALSE(second.IsRunning());
    // Counts over the whole engine, so a leftover of the first routine would show here too.
    EXPECT_EQ(engine->routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, DoesNotStartOnAnInactiveObject) {
    base::CapturedLog log;
    host->sceneObject()->SetActive(false);
    auto handle = host->StartCoroutine(Outer(&journal, 1));
    EXPECT_FALSE(handle.IsRunning());
    // Not even "outer begin" is written, and no "outer released" either: the body never began, so
    // its sentinel was never constructed.
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(log.Lines(base::LogLevel::Error).size(), 1u);
}

// An operation that a test completes by hand.
class ManualOperation : public engine::AsyncOperation {
  public:
    bool done = false;
    bool IsDone() const override { return done; }
    float Progress() const override { return done ? 1.0f : 0.5f; }
    void Complete() {
        // Set before the event is raised, so that a listener asking IsDone() gets true.
        done = true;
        RaiseCompleted();
    }
};

// The operation is taken by value, so the routine's frame shares its ownership across the
// suspension.
Routine WaitFor(std::shared_ptr<ManualOperation> operation, Journal* journal) {
    journal->push_back("waiting");
    co_yield operation;
    journal->push_back("resumed");
}

TEST_F(RoutineTest, AWaitingRoutineResumesOnceThePendingOperationIsDone) {
    auto operation = std::make_shared<ManualOperation>();
    host->StartCoroutine(WaitFor(operation, &journal));
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(journal, (Journal{"waiting"}));
    operation->Complete();
    Frame();
    EXPECT_EQ(journal, (Journal{"waiting", "resumed"}));
}

Routine Sleeper(Journal* journal) {
    co_yield engine::WaitForSeconds{0.5};
    journal->push_back("woke");
}

TEST_F(RoutineTest, WaitForSecondsCountsGameTime) {
    host->StartCoroutine(Sleeper(&journal));
    // Game time adds up to 0.3, then 0.49, both short of 0.5; the last 0.02 makes 0.51 and wakes
    // the routine.
    Frame(0.3);
    EXPECT_TRUE(journal.empty());
    Frame(0.19);
    EXPECT_TRUE(journal.empty());
    Frame(0.02);
    EXPECT_EQ(journal, (Journal{"woke"}));
}

Routine Failing(Journal* journal) {
    Sentinel sentinel{journal, "failing"};
    // Puts the throw into a later frame, outside the StartCoroutine call.
    co_yield engine::NextFrame{};
    throw std::runtime_error("routine failed");
}

Routine ParentOfFailing(Journal* journal) {
    co_yield Failing(journal);
    journal->push_back("parent went on");
}

TEST_F(RoutineTest, AnExceptionIsLoggedAndEndsTheRoutineWithItsParents) {
    base::CapturedLog log;
    auto handle = host->StartCoroutine(ParentOfFailing(&journal));
    Frame();
    EXPECT_FALSE(handle.IsRunning());
    // Unwinding destroys the sentinel; the parent is not resumed, so "parent went on" is missing.
    EXPECT_EQ(journal, (Journal{"failing released"}));
    EXPECT_TRUE(
        log.Contains(base::LogLevel::Exception, base::ExceptionText(std::runtime_error("routine failed"))));
}

TEST_F(RoutineTest, ExceptionsComeOutOfMoveNextForWrappersToCatch) {
    // Stepped by hand without the scheduler, so nothing catches the exception on its way. The
    // first MoveNext stops at NextFrame, the second throws and leaves the routine finished, and
    // later ones return false instead of throwing again.
    Routine routine = Failing(&journal);
    EXPECT_TRUE(routine.MoveNext());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(routine.Current()));
    EXPECT_THROW(routine.MoveNext(), std::runtime_error);
    EXPECT_TRUE(routine.IsFinished());
    EXPECT_FALSE(routine.MoveNext());
    EXPECT_THROW(routine.Reset(), std::logic_error);
}

// A routine that stops itself (and everything its behaviour runs) from inside.
Routine SelfStopping(Host* host, Journal* journal) {
    Sentinel sentinel{journal, "self"};
    co_yield engine::NextFrame{};
    // Stops the very frame that is executing, which cannot be destroyed yet. It runs on to its
    // next yield and is released then, so "after stop" is written and "never" is not.
    host->StopAllCoroutines();
    journal->push_back("after stop");
    co_yield engine::NextFrame{};
    journal->push_back("never");
}

TEST_F(RoutineTest, ARoutineCanStopItselfSafely) {
    auto handle = host->StartCoroutine(SelfStopping(host, &journal));
    Frame();
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(journal, (Journal{"after stop", "self released"}));
    Frame();
    EXPECT_EQ(journal.size(), 2u);
}

// A hand-written enumerator, as a dialog implements one: running while visible.
class Dialog : public engine::IEnumerator {
  public:
    bool visible = true;
    int advances = 0;
    bool MoveNext() override {
        ++advances;
        return visible;
    }
    // The same value that NextFrame yields: ask again in the next frame.
    engine::RoutineValue Current() override { return std::monostate{}; }
    void Reset() override {}
};

Routine AskUser(std::shared_ptr<Dialog> dialog, Journal* journal) {
    co_yield dialog;
    journal->push_back("answered");
}

TEST_F(RoutineTest, WaitsOnAnyEnumeratorUntilItEnds) {
    auto dialog = std::make_shared<Dialog>();
    host->StartCoroutine(AskUser(dialog, &journal));
    Frame();
    Frame();
    EXPECT_TRUE(journal.empty());
    // One advance inside StartCoroutine and one in each of the two frames.
    EXPECT_EQ(dialog->advances, 3);
    dialog->visible = false;
    Frame();
    EXPECT_EQ(journal, (Journal{"answered"}));
}

Routine WaitDelay(Journal* journal) {
    co_yield engine::Delay(1.0, [journal] { journal->push_back("timer"); });
    journal->push_back("after delay");
}

TEST_F(RoutineTest, ARoutineCanWaitOnATimerDelay) {
    host->StartCoroutine(WaitDelay(&journal));
    Frame(0.5);
    EXPECT_TRUE(journal.empty());
    // Reaches the one-second deadline exactly. The callback and the resumed routine both run in
    // this frame, the callback first.
    Frame(0.5);
    EXPECT_EQ(journal, (Journal{"timer", "after delay"}));
}

}  // namespace
}  // namespace rovane::engine::test
