/*
 * Checks how the engine finds out which events a behaviour type overrides, and how it uses this to
 * decide which behaviours each pass calls. DefinedEventsOf works out the set from the type, and
 * the engine notes it when it creates the component itself. The engine tests record calls in a
 * journal and change the sets between frames or from inside an Update. Calls are expected in
 * creation order, whatever the order of the changes.
 */
#include "engine/core/behaviour_events.h"

#include <gtest/gtest.h>

#include "engine/core/behaviour.h"
#include "engine/core/field_table.h"
#include "engine/scene/scene_object.h"
#include "tests/engine/engine_fixture.h"

namespace rovane::engine::test {
namespace {

using engine::BehaviourEvents;
using engine::SceneObject;
using Journal = std::vector<std::string>;

class OnlyUpdate : public engine::Behaviour {
  public:
    void Update() override {}
};

class TouchOnly : public engine::Behaviour {
  public:
    void OnTriggerEnter(engine::Collider&) override {}
    void OnCollisionExit(const engine::Collision&) override {}
};

// Overrides nothing itself, so its events must come from Recorder's overrides.
class FromRecorder : public Recorder {};

// The override is private, so code outside the class cannot name it. It must still count, because
// a virtual call through Behaviour reaches it.
class HiddenUpdate : public engine::Behaviour {
  private:
    void Update() override {}
};

// Has to match the events Recorder overrides. A new override there needs its flag here too, or two
// of the cases below fail.
constexpr BehaviourEvents RECORDER_EVENTS =
    BehaviourEvents::Awake | BehaviourEvents::OnEnable | BehaviourEvents::Start |
    BehaviourEvents::FixedUpdate | BehaviourEvents::Update | BehaviourEvents::LateUpdate |
    BehaviourEvents::OnDisable | BehaviourEvents::OnDestroy | BehaviourEvents::OnApplicationFocus |
    BehaviourEvents::OnApplicationQuit;

TEST(BehaviourEventsTest, ATypeDefinesTheEventsItOverrides) {
    struct Case {
        const char* type;
        BehaviourEvents found;
        BehaviourEvents expected;
    };
    const Case cases[] = {
        {"plain", engine::DefinedEventsOf<engine::Behaviour>(), BehaviourEvents::None},
        {"Update only", engine::DefinedEventsOf<OnlyUpdate>(), BehaviourEvents::Update},
        {"contacts only", engine::DefinedEventsOf<TouchOnly>(),
         BehaviourEvents::OnTriggerEnter | BehaviourEvents::OnCollisionExit},
        {"every life-cycle event", engine::DefinedEventsOf<Recorder>(), RECORDER_EVENTS},
        {"overrides inherited from a base", engine::DefinedEventsOf<FromRecorder>(), RECORDER_EVENTS},
        {"an override it cannot see counts", engine::DefinedEventsOf<HiddenUpdate>(),
         BehaviourEvents::Update},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(static_cast<uint32_t>(c.found), static_cast<uint32_t>(c.expected));
    }
    // The complement of None equals All, so no bits outside the known events are set.
    EXPECT_EQ(~BehaviourEvents::None, BehaviourEvents::All);
    // HasEvents asks for all the given events, not just one: Update is in the set, but together
    // with OnTriggerStay the answer is false.
    EXPECT_TRUE(engine::HasEvents(RECORDER_EVENTS, BehaviourEvents::Start | BehaviourEvents::Update));
    EXPECT_FALSE(
        engine::HasEvents(RECORDER_EVENTS, BehaviourEvents::Update | BehaviourEvents::OnTriggerStay));
}

// A recorder whose events can be changed from outside.
class Switchable : public Recorder {
  public:
    using Behaviour::SetDefinedEvents;
    // Applied to the targets from inside this behaviour's Update (once).
    std::vector<std::pair<Switchable*, BehaviourEvents>> changes;
    void Update() override {
        Recorder::Update();
        // exchange empties the list before the changes are applied, so the next Update does not
        // repeat them. They run after Recorder::Update, so this behaviour's own line is already in
        // the journal.
        for (auto& [target, events] : std::exchange(changes, {})) target->SetDefinedEvents(events);
    }
};

class BehaviourEventsEngineTest : public EngineTest {
  protected:
    // The Update and LateUpdate lines of one frame.
    Journal FrameUpdates() {
        // Start lines and others are left out of the result but stay in `journal`, where a test
        // can still look at them after the call.
        journal.clear();
        Frame(0.001);  // no physics step
        Journal updates;
        for (const std::string& line : journal) {
            // The dot matters: "a.LateUpdate" ends with "Update" but not with ".Update".
            if (line.ends_with(".Update") || line.ends_with(".LateUpdate")) updates.push_back(line);
        }
        return updates;
    }
    Switchable* Add(const std::string& label) {
        return AddRecorder<Switchable>(*SceneObject::Create(label), journal, label);
    }
};

TEST_F(BehaviourEventsEngineTest, TheEngineNotesTheTypesEventsWhereverItMakesTheBehaviour) {
    engine::RegisterComponentType<OnlyUpdate>("BehaviourEventsTest.OnlyUpdate");
    SceneObject* object = SceneObject::Create("Object");
    EXPECT_EQ(object->AddComponent<OnlyUpdate>()->definedEvents(), BehaviourEvents::Update);
    auto* made = dynamic_cast<engine::Behaviour*>(object->AddComponent("BehaviourEventsTest.OnlyUpdate"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->definedEvents(), BehaviourEvents::Update);
    // Made elsewhere, the engine cannot know: every event.
    auto* attached = dynamic_cast<engine::Behaviour*>(object->Attach(std::make_shared<OnlyUpdate>()));
    EXPECT_EQ(attached->definedEvents(), BehaviourEvents::All);
}

TEST_F(BehaviourEventsEngineTest,
       ChangingTheEventsMovesTheBehaviourOutOfAndBackIntoThePassesInCreationOrder) {
    Switchable* a = Add("a");
    Switchable* b = Add("b");
    Add("c");
    EXPECT_EQ(FrameUpdates(),
              (Journal{"a.Update", "b.Update", "c.Update", "a.LateUpdate", "b.LateUpdate", "c.LateUpdate"}));
    // All contains each event's bit, so the exclusive or clears exactly that one. b leaves Update
    // and a leaves LateUpdate, and each stays in the other pass.
    b->SetDefinedEvents(BehaviourEvents::All ^ BehaviourEvents::Update);
    a->SetDefinedEvents(BehaviourEvents::All ^ BehaviourEvents::LateUpdate);
    EXPECT_EQ(FrameUpdates(), (Journal{"a.Update", "c.Update", "b.LateUpdate", "c.LateUpdate"}));
    // b comes back before a, yet the next frame must list a first: a behaviour returns to its
    // place by creation order, not to the end.
    b->SetDefinedEvents(BehaviourEvents::All);
    a->SetDefinedEvents(BehaviourEvents::All);
    EXPECT_EQ(FrameUpdates(),
              (Journal{"a.Update", "b.Update", "c.Update", "a.LateUpdate", "b.LateUpdate", "c.LateUpdate"}));

    // Start left out: the behaviour still starts (and updates) at its Start point.
    Switchable* late = Add("late");
    late->SetDefinedEvents(BehaviourEvents::All ^ BehaviourEvents::Start);
    journal.clear();
    Frame(0.001);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "late.Start"), 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "late.Update"), 1);
    EXPECT_TRUE(late->IsStarted());
}

TEST_F(BehaviourEventsEngineTest, ChangesMadeDuringAPassTakeBehavioursOutAtOnceAndAddThemFromTheNextPass) {
    Switchable* first = Add("first");
    Switchable* second = Add("second");
    Switchable* third = Add("third");
    const BehaviourEvents noUpdate = BehaviourEvents::All ^ BehaviourEvents::Update;
    second->SetDefinedEvents(noUpdate);
    FrameUpdates();

    // From inside first's Update: third leaves the running pass, second joins
    // (before third in creation order: it waits for the next pass), and first
    // takes itself out of LateUpdate.
    first->changes = {{third, noUpdate},
                      {second, BehaviourEvents::All},
                      {first, BehaviourEvents::All ^ BehaviourEvents::LateUpdate}};
    // third loses its Update before its turn came. second has Update again but has to wait a
    // frame, and first is already missing from this frame's LateUpdate.
    EXPECT_EQ(FrameUpdates(), (Journal{"first.Update", "second.LateUpdate", "third.LateUpdate"}));
    EXPECT_EQ(FrameUpdates(),
              (Journal{"first.Update", "second.Update", "second.LateUpdate", "third.LateUpdate"}));

    // Back and forth inside one pass leaves it where it ended.
    first->changes = {
        {third, BehaviourEvents::All}, {third, noUpdate}, {second, noUpdate}, {second, BehaviourEvents::All}};
    // This frame applies the changes, and its lines are not checked. The next frame shows the
    // final state: second is back in, third is out.
    FrameUpdates();
    EXPECT_EQ(FrameUpdates(),
              (Journal{"first.Update", "second.Update", "second.LateUpdate", "third.LateUpdate"}));
}

TEST_F(BehaviourEventsEngineTest, BehavioursEnabledLaterStartInCreationOrder) {
    Switchable* x = Add("x");
    Switchable* y = Add("y");
    Add("z");
    x->SetEnabled(false);
    y->SetEnabled(false);
    journal.clear();
    Frame(0.001);
    EXPECT_EQ(journal, (Journal{"z.Start", "z.Update", "z.LateUpdate"}));

    // y is enabled before x, but x was created first, so x must start first.
    y->SetEnabled(true);
    x->SetEnabled(true);
    EXPECT_EQ(FrameUpdates(),
              (Journal{"x.Update", "y.Update", "z.Update", "x.LateUpdate", "y.LateUpdate", "z.LateUpdate"}));
    // The calls to SetEnabled came before FrameUpdates cleared the journal, so it begins with the
    // two Start lines.
    EXPECT_EQ(std::vector<std::string>(journal.begin(), journal.begin() + 2),
              (Journal{"x.Start", "y.Start"}));

    // Disabled again before its turn came: no Start until enabled again.
    Switchable* w = Add("w");
    w->SetEnabled(false);
    FrameUpdates();
    EXPECT_FALSE(w->IsStarted());
    w->SetEnabled(true);
    FrameUpdates();
    EXPECT_TRUE(w->IsStarted());
}

// Destroys its victim at once from its Start.
class StartKiller : public Switchable {
  public:
    SceneObject* victim = nullptr;
    // The victim goes in the middle of the engine's round of Start calls, while others are still
    // waiting for theirs. `victim` has to be set before the first frame.
    void Start() override {
        Switchable::Start();
        SceneObject::DestroyImmediate(victim);
    }
};

TEST_F(BehaviourEventsEngineTest, ABehaviourDestroyedByAnotherStartLeavesTheOthersToStart) {
    SceneObject* sleeper = SceneObject::Create("killer");
    // The object is made first but kept inactive, so the killer comes first in creation order and
    // still wakes after the other two.
    sleeper->SetActive(false);
    auto* killer = AddRecorder<StartKiller>(*sleeper, journal, "killer");
    Add("kept");
    killer->victim = Add("victim")->sceneObject();
    sleeper->SetActive(true);  // wakes last, starts first (creation order)
    journal.clear();
    Frame(0.001);
    // The victim was enabled but had not started, so it gets OnDisable and OnDestroy and no Start.
    // Removing it must not make the engine skip kept, which was still waiting.
    EXPECT_EQ(journal, (Journal{"killer.Start", "victim.OnDisable", "victim.OnDestroy", "kept.Start",
                                "killer.Update", "kept.Update", "killer.LateUpdate", "kept.LateUpdate"}));
}

}  // namespace
}  // namespace rovane::engine::test
