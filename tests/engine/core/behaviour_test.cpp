/*
 * Steps a live engine frame by frame and checks which events its behaviours receive, and in what
 * order. Recorder components append an entry per event to the fixture's shared journal; a test
 * clears it to drop the set-up events, runs frames and compares the whole list, so an extra,
 * missing or swapped event fails. Two local subclasses misbehave inside Update, one by destroying
 * objects and one by throwing, to see that the rest of the pass goes on. Raw pointers are valid
 * only until the frame end that completes a Destroy, so later checks look objects up by name or
 * through handles.
 */
#include "engine/core/behaviour.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "engine/core/ref.h"
#include "engine/scene/scene_object.h"
#include "tests/engine/engine_fixture.h"

namespace rovane::engine::test {
namespace {

using engine::SceneObject;
using Journal = std::vector<std::string>;

class BehaviourTest : public EngineTest {};

TEST_F(BehaviourTest, RunsTheLifeCycleInOrderAcrossFramesAndDestroysAtFrameEnd) {
    SceneObject* object = SceneObject::Create("Player");
    // Adding a component to an active object runs Awake and OnEnable inside the call, before any
    // frame.
    Recorder* recorder = AddRecorder(*object, journal, "a");
    EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable"}));

    journal.clear();
    Frame(0.02);  // one physics step is due: the behaviour starts first
    EXPECT_EQ(journal, (Journal{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));

    journal.clear();
    // Start is gone from the list: it comes once, before the first frame events, and not again.
    Frame(0.02);
    EXPECT_EQ(journal, (Journal{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));

    journal.clear();
    recorder->SetEnabled(false);
    EXPECT_EQ(journal, (Journal{"a.OnDisable"}));
    // The journal is not cleared between the two switches, so the next list still holds the
    // OnDisable entry.
    recorder->SetEnabled(true);
    EXPECT_EQ(journal, (Journal{"a.OnDisable", "a.OnEnable"}));

    journal.clear();
    SceneObject::Destroy(object);
    EXPECT_TRUE(journal.empty()) << "destruction waits for the end of the frame";
    // An object marked for destruction takes part in the whole frame; only then come OnDisable and
    // OnDestroy, in that order.
    Frame(0.02);
    EXPECT_EQ(journal, (Journal{"a.FixedUpdate", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_EQ(SceneObject::Find("Player"), nullptr);
}

TEST_F(BehaviourTest, InactiveObjectsAndDisabledBehavioursGetNoFrameEvents) {
    SceneObject* parent = SceneObject::Create("Parent");
    SceneObject* child = SceneObject::Create("Child", parent);
    // Switched off before the recorder is added, so the child's own flag stays on and only its
    // ancestor holds back Awake.
    parent->SetActive(false);
    AddRecorder(*child, journal, "sleeping");
    EXPECT_TRUE(journal.empty()) << "no Awake while the hierarchy is inactive";

    SceneObject* other = SceneObject::Create("Other");
    Recorder* disabled = AddRecorder(*other, journal, "disabled");
    // This object is active, so adding and then disabling the recorder writes events; the clear
    // below drops them.
    disabled->SetEnabled(false);
    journal.clear();

    // 0.15 s in all makes seven physics steps of 0.02 s due, so the silence covers FixedUpdate as
    // well.
    for (int i = 0; i < 3; ++i) Frame(0.05);
    EXPECT_TRUE(journal.empty()) << ::testing::PrintToString(journal);

    // The postponed Awake runs inside SetActive, while Start still waits for the next frame.
    parent->SetActive(true);
    EXPECT_EQ(journal, (Journal{"sleeping.Awake", "sleeping.OnEnable"}));
    journal.clear();
    // 0.01 s is left over from the three frames before; with 0.02 s more that is 0.03 s, enough
    // for one physics step and not two.
    Frame(0.02);
    EXPECT_EQ(journal,
              (Journal{"sleeping.Start", "sleeping.FixedUpdate", "sleeping.Update", "sleeping.LateUpdate"}));
    journal.clear();
    parent->SetActive(false);
    EXPECT_EQ(journal, (Journal{"sleeping.OnDisable"}));
}

TEST_F(BehaviourTest, ActivationReachesEveryDescendantOnceInTreeOrder) {
    SceneObject* root = SceneObject::Create("Root");
    SceneObject* middle = SceneObject::Create("Middle", root);
    SceneObject* leaf = SceneObject::Create("Leaf", middle);
    AddRecorder(*root, journal, "root");
    AddRecorder(*middle, journal, "middle");
    AddRecorder(*leaf, journal, "leaf");
    // Turns off the leaf's own flag, so it has nothing to disable when the root goes and must not
    // appear in that list.
    leaf->SetActive(false);
    journal.clear();

    root->SetActive(false);
    EXPECT_EQ(journal, (Journal{"root.OnDisable", "middle.OnDisable"}));
    EXPECT_FALSE(middle->activeInHierarchy());
    // Deactivating an ancestor changes the effective state only; the object's own flag is kept,
    // which lets it come back with the root.
    EXPECT_TRUE(middle->activeSelf());

    journal.clear();
    leaf->SetActive(true);  // still under an inactive root
    EXPECT_TRUE(journal.empty());
    // The leaf's flag, set while the root was off, takes effect now. Parents are told before their
    // children, and Awake does not run a second time.
    root->SetActive(true);
    EXPECT_EQ(journal, (Journal{"root.OnEnable", "middle.OnEnable", "leaf.OnEnable"}));
}

// Destroys other objects and itself from inside Update.
class Destroyer : public Recorder {
  public:
    std::vector<SceneObject*> victims;
    bool immediate = false;
    // With immediate set and itself among the victims, the rest of this method runs after its own
    // OnDestroy, so the engine must keep the object's memory until Update returns.
    void Update() override {
        Recorder::Update();
        for (SceneObject* victim : victims) {
            if (immediate) {
                SceneObject::DestroyImmediate(victim);
            } else {
                SceneObject::Destroy(victim);
            }
        }
        // Emptied so that a later Update cannot destroy the same pointers again.
        victims.clear();
        // Added without a journal, so the spawned recorder leaves no entries in the expected
        // lists.
        SceneObject::Create("Spawned")->AddComponent<Recorder>();
    }
};

TEST_F(BehaviourTest, DestroyingAndCreatingDuringTheUpdatePassIsSafe) {
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "DestroyImmediate" : "Destroy");
        journal.clear();
        SceneObject* first = SceneObject::Create("First");
        SceneObject* second = SceneObject::Create("Second");
        SceneObject* third = SceneObject::Create("Third");
        auto* destroyer = AddRecorder<Destroyer>(*first, journal, "first");
        AddRecorder(*second, journal, "second");
        AddRecorder(*third, journal, "third");
        // One victim is the behaviour now running, the other lies further on in the same pass;
        // second, between them, must be neither skipped nor called twice.
        destroyer->victims = {first, third};
        destroyer->immediate = immediate;
        Frame();

        if (immediate) {
            // The victims' events run at once; the third never updates.
            EXPECT_EQ(journal,
                      (Journal{"first.Awake", "first.OnEnable", "second.Awake", "second.OnEnable",
                               "third.Awake", "third.OnEnable", "first.Start", "second.Start", "third.Start",
                               "first.FixedUpdate", "second.FixedUpdate", "third.FixedUpdate", "first.Update",
                               "first.OnDisable", "first.OnDestroy", "third.OnDisable", "third.OnDestroy",
                               "second.Update", "second.LateUpdate"}));
        } else {
            // Deferred destruction lets both victims finish Update and LateUpdate. At the frame
            // end one object gets OnDisable and OnDestroy before the next one is touched.
            EXPECT_EQ(
                journal,
                (Journal{"first.Awake",       "first.OnEnable",    "second.Awake",       "second.OnEnable",
                         "third.Awake",       "third.OnEnable",    "first.Start",        "second.Start",
                         "third.Start",       "first.FixedUpdate", "second.FixedUpdate", "third.FixedUpdate",
                         "first.Update",      "second.Update",     "third.Update",       "first.LateUpdate",
                         "second.LateUpdate", "third.LateUpdate",  "first.OnDisable",    "first.OnDestroy",
                         "third.OnDisable",   "third.OnDestroy"}));
        }
        EXPECT_EQ(SceneObject::Find("First"), nullptr);
        EXPECT_NE(SceneObject::Find("Second"), nullptr);
        EXPECT_NE(SceneObject::Find("Spawned"), nullptr);
        // Clears the survivors, so the name lookups of the next round cannot find objects left
        // from this one.
        SceneObject::DestroyImmediate(second);
        for (int i = 0; i < 2; ++i) SceneObject::DestroyImmediate(SceneObject::Find("Spawned"));
        Frame();
    }
}

TEST_F(BehaviourTest, HandlesTurnNullWhenTheirObjectIsDestroyed) {
    SceneObject* object = SceneObject::Create("Target");
    auto* recorder = object->AddComponent<Recorder>();
    engine::Ref<SceneObject> objectRef(object);
    engine::Ref<Recorder> componentRef(recorder);
    EXPECT_EQ(objectRef.Get(), object);
    EXPECT_EQ(componentRef.Get(), recorder);

    SceneObject::Destroy(object);
    EXPECT_EQ(objectRef.Get(), object) << "alive until the end of the frame";
    // Destroying the object takes its components along, so the handle to the recorder turns null
    // too, though only the object was named.
    Frame();
    EXPECT_EQ(objectRef.Get(), nullptr);
    EXPECT_EQ(componentRef.Get(), nullptr);
    EXPECT_FALSE(componentRef);
}

TEST_F(BehaviourTest, DestroyingOneComponentLeavesTheObject) {
    SceneObject* object = SceneObject::Create("Holder");
    Recorder* first = AddRecorder(*object, journal, "first");
    AddRecorder(*object, journal, "second");
    journal.clear();
    // Given a component instead of an object, Destroy removes just that one, again at the end of
    // the frame.
    SceneObject::Destroy(first);
    Frame();
    // Events go phase by phase over both components, not through one component's whole frame at a
    // time.
    EXPECT_EQ(journal, (Journal{"first.Start", "second.Start", "first.FixedUpdate", "second.FixedUpdate",
                                "first.Update", "second.Update", "first.LateUpdate", "second.LateUpdate",
                                "first.OnDisable", "first.OnDestroy"}));
    journal.clear();
    Frame();
    EXPECT_EQ(journal, (Journal{"second.FixedUpdate", "second.Update", "second.LateUpdate"}));
    EXPECT_EQ(object->GetComponents<Recorder>().size(), 1u);
    EXPECT_FALSE(object->IsDestroyed());
}

class Throwing : public engine::Behaviour {
  public:
    int updates = 0;
    void Update() override {
        // Counted before the throw, so the total shows that a behaviour that failed once is still
        // called in the next frame.
        ++updates;
        throw std::runtime_error("update failed");
    }
};

TEST_F(BehaviourTest, AnExceptionInOneBehaviourIsLoggedAndTheOthersStillRun) {
    base::CapturedLog log;
    SceneObject* object = SceneObject::Create("Mixed");
    auto* throwing = object->AddComponent<Throwing>();
    // Added after the throwing component, so its Update comes later in the pass and would be lost
    // if the exception ended it.
    AddRecorder(*object, journal, "after");
    journal.clear();
    Frame();
    Frame();
    EXPECT_EQ(throwing->updates, 2);
    // Built with the log's own formatter, so the check does not depend on how exception text is
    // laid out. Two frames give two equal entries.
    const std::string expected = base::ExceptionText(std::runtime_error("update failed"));
    EXPECT_EQ(log.Lines(base::LogLevel::Exception), (std::vector<std::string>{expected, expected}));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "after.Update"), 2);
}

TEST_F(BehaviourTest, MessageHandlersReachTheBehavioursOfTheObject) {
    SceneObject* object = SceneObject::Create("Bridge");
    auto* first = object->AddComponent<Recorder>();
    std::vector<std::string> received;
    first->RegisterMessage("CallEngineAction", [&](const std::string& text) { received.push_back(text); });
    // The handler runs inside SendMessage, without a frame. The result tells whether a handler
    // took the message: true here, false for a name nobody registered.
    EXPECT_TRUE(object->SendMessage("CallEngineAction", "{\"a\":1}"));
    EXPECT_FALSE(object->SendMessage("Other", "x"));
    EXPECT_EQ(received, (std::vector<std::string>{"{\"a\":1}"}));
}

TEST_F(BehaviourTest, EngineShutdownRaisesQuitThenDestroysEverything) {
    SceneObject* object = SceneObject::Create("Persistent");
    AddRecorder(*object, journal, "kept");
    // Surviving scene loads does not exempt an object from shutdown.
    object->DontDestroyOnLoad();
    journal.clear();
    engine.reset();
    // No frame has run, so Start is absent. The journal has to outlive the engine, because these
    // entries are written while it is torn down.
    EXPECT_EQ(journal, (Journal{"kept.Quit", "kept.OnDisable", "kept.OnDestroy"}));
    EXPECT_EQ(engine::Engine::Current(), nullptr);
}

}  // namespace
}  // namespace rovane::engine::test
