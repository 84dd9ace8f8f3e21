// Frame batches: runs of consecutive behaviours handed over in one call, with
// the plain pass's order and its answer to changes made from an event.
#include "engine/core/frame_batch.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "base/log.h"
#include "engine/core/object.h"
#include "engine/scene/scene_object.h"
#include "tests/engine/engine_fixture.h"

namespace rovane::engine::test {
namespace {

using Journal = std::vector<std::string>;

// Calls each behaviour's event as the pass would, stopping after a change;
// notes the runs of Update it was given.
class CallingBatch : public engine::FrameBatch {
  public:
    // Indexed by cookie: the number a behaviour was registered with is its place here.
    std::vector<engine::Behaviour*> byCookie;
    std::vector<size_t> runs;
    bool fail = false;

    // Returns how many behaviours were dealt with, and the pass goes on after them. The counter is
    // a reference that can move during a call, so it is read again after each one. If the first of
    // three disables the second, the result is 1 and the engine decides afresh what follows.
    size_t Run(engine::BehaviourEvents event, const int32_t* cookies, size_t count,
               const uint64_t& changes) override {
        using engine::BehaviourEvents;
        void (engine::Behaviour::*call)() = event == BehaviourEvents::Update ? &engine::Behaviour::Update
                                            : event == BehaviourEvents::FixedUpdate
                                                ? &engine::Behaviour::FixedUpdate
                                                : &engine::Behaviour::LateUpdate;
        // Noted before the possible throw, so a failing run is counted as well.
        if (event == BehaviourEvents::Update) runs.push_back(count);
        if (fail) throw std::runtime_error("the batch failed");
        const uint64_t before = changes;
        for (size_t i = 0; i < count; ++i) {
            (byCookie[static_cast<size_t>(cookies[i])]->*call)();
            // The call at i has been made, hence i + 1; returning i would have it called twice.
            if (changes != before) return i + 1;
        }
        return count;
    }
};

// A recorder whose Update may act on other behaviours.
class Batched : public Recorder {
  public:
    std::function<void()> onUpdate;
    void Update() override {
        Recorder::Update();
        // Runs after the journal entry, so the behaviour's own Update is listed before whatever
        // the action causes.
        if (onUpdate) onUpdate();
    }
    void JoinBatch(CallingBatch& batch) {
        // The size before the push is the index the behaviour is about to get, so these two lines
        // must keep their order.
        SetFrameBatch(&batch, static_cast<int32_t>(batch.byCookie.size()));
        batch.byCookie.push_back(this);
    }
    // The entry in byCookie stays, which keeps the other behaviours' cookies valid.
    void LeaveBatch() { SetFrameBatch(nullptr); }
};

class FrameBatchTest : public EngineTest {
  protected:
    Batched* AddBatched(const std::string& label) {
        auto* behaviour = AddRecorder<Batched>(*engine::SceneObject::Create(label), journal, label);
        behaviour->JoinBatch(batch);
        return behaviour;
    }
    Recorder* AddPlain(const std::string& label) {
        return AddRecorder(*engine::SceneObject::Create(label), journal, label);
    }
    // One frame's Update calls, in order.
    Journal Updates() {
        journal.clear();
        Frame();
        Journal updates;
        for (const std::string& entry : journal) {
            // The dot matters: a.FixedUpdate and a.LateUpdate also end in Update, but their last
            // seven characters differ from .Update.
            if (entry.size() > 7 && entry.compare(entry.size() - 7, 7, ".Update") == 0)
                updates.push_back(entry);
        }
        return updates;
    }

    CallingBatch batch;
};

TEST_F(FrameBatchTest, ConsecutiveBatchedBehavioursGoInOneRunBetweenThePlainOnes) {
    AddBatched("a");
    AddBatched("b");
    AddPlain("n");
    AddBatched("c");
    Frame();  // Start
    batch.runs.clear();
    EXPECT_EQ(Updates(), (Journal{"a.Update", "b.Update", "n.Update", "c.Update"}));
    // The plain behaviour splits the batched ones: a and b go together as 2, c alone as 1.
    EXPECT_EQ(batch.runs, (std::vector<size_t>{2, 1}));
}

TEST_F(FrameBatchTest, ADisabledOrDestroyedLaterBehaviourIsNotCalled) {
    Batched* first = AddBatched("a");
    Batched* second = AddBatched("b");
    Batched* third = AddBatched("c");
    Frame();
    first->onUpdate = [&] { second->SetEnabled(false); };
    // The run stops after a because of the change, and c arrives in a later call.
    EXPECT_EQ(Updates(), (Journal{"a.Update", "c.Update"}));
    first->onUpdate = [&] { engine::Object::DestroyImmediate(third->sceneObject()); };
    // The second behaviour is still disabled from the step before, so with the third destroyed
    // only a is left.
    EXPECT_EQ(Updates(), (Journal{"a.Update"}));
}

TEST_F(FrameBatchTest, ALaterBehaviourEnabledFromAnEventIsCalledInTheSamePass) {
    Batched* first = AddBatched("a");
    Batched* second = AddBatched("b");
    Frame();
    second->SetEnabled(false);
    // The second was off when the pass began and so was not in the first's run; it has to be
    // picked up after the change.
    first->onUpdate = [&] { second->SetEnabled(true); };
    EXPECT_EQ(Updates(), (Journal{"a.Update", "b.Update"}));
    // Not so for one before it: the pass has gone by.
    first->onUpdate = nullptr;
    first->SetEnabled(false);
    second->onUpdate = [&] { first->SetEnabled(true); };
    // The first one's place is already behind the pass, so it has to wait for the next frame.
    EXPECT_EQ(Updates(), (Journal{"b.Update"}));
}

TEST_F(FrameBatchTest, AFailingRunIsLoggedAndThePassGoesOnAfterIt) {
    base::CapturedLog log;
    AddBatched("a");
    AddBatched("b");
    AddPlain("n");
    Frame();
    // Makes Run throw for the other events too, not just Update.
    batch.fail = true;
    batch.runs.clear();
    // The failed run is not repeated one by one: a and b miss this Update, and the pass resumes at
    // n.
    EXPECT_EQ(Updates(), (Journal{"n.Update"}));
    EXPECT_EQ(batch.runs, (std::vector<size_t>{2}));
    EXPECT_TRUE(
        log.Contains(base::LogLevel::Exception, base::ExceptionText(std::runtime_error("the batch failed"))));
}

TEST_F(FrameBatchTest, LeavingTheBatchReturnsTheBehaviourToThePlainPass) {
    Batched* first = AddBatched("a");
    Frame();
    first->LeaveBatch();
    batch.runs.clear();
    // The Update still happens, now called directly, so the batch notes no run.
    EXPECT_EQ(Updates(), (Journal{"a.Update"}));
    EXPECT_TRUE(batch.runs.empty());
}

}  // namespace
}  // namespace rovane::engine::test
