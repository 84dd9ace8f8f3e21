// Script behaviours on scene objects through BehaviourAdapter::Adaptor: the
// order of the engine's events, the forwarding flags, failures and statics.
#include "script/hotfix/behaviour_adapter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/behaviour_events.h"
#include "engine/core/object.h"
#include "script/runtime/runtime.h"
#include "tests/script/hotfix/script_scene_fixture.h"
#include "tests/support/script_runtime_fixture.h"

namespace rovane::script {

namespace {

using script::test::ScriptSceneTest;

// The engine wakes the adaptor inside AddComponent, before it has an instance, so that wake
// reaches no script. Tests that need a forwarded Awake therefore call BareAdaptor, then
// SetInstance, then Awake() by hand. The parameterised suites below derive from this class to
// share the same helpers.
class BehaviourAdapterTest : public ScriptSceneTest {
  protected:
    // A scene object with an adaptor that the engine added and woke without an instance.
    BehaviourAdapter::Adaptor* BareAdaptor() {
        auto* object = engine::SceneObject::Create("Holder");
        return object->AddComponent<BehaviourAdapter::Adaptor>();
    }

    // Gives the adaptor a new script object from the current Init::appdomain, together with that
    // domain. The two must belong together, so a test that uses another domain sets both by hand.
    // Calling it again on the same adaptor replaces instance and type. The result of Instantiate
    // is dereferenced unchecked, so the type has to exist in the domain.
    void SetInstance(BehaviourAdapter::Adaptor& adaptor, const char* type) {
        adaptor.SetILInstance(*Init::appdomain->Instantiate(type));
        adaptor.SetAppDomain(Init::appdomain);
    }

    // Two frames, disabling, enabling and destroying.
    void Exercise(BehaviourAdapter::Adaptor& adaptor) {
        Frame(2);
        adaptor.SetEnabled(false);
        adaptor.SetEnabled(true);
        // Destroys at once instead of at the end of the frame, so a caller can read the closing
        // OnDisable and OnDestroy without running another frame.
        engine::Object::DestroyImmediate(&adaptor);
    }
};

TEST_F(BehaviourAdapterTest, AScriptBehaviourGetsTheEnginesEventsInOrder) {
    auto object = NewObject("Player");
    auto recorder = Object(Call("Fixtures.Components", "AddRecorder", {object}));
    // Reading the journal also empties it: the next expectation starts at Start and no longer
    // holds Awake. Each expected string in these tests is therefore what happened since the
    // previous read.
    EXPECT_EQ(Journal(), "Awake|OnEnable");
    Frame();
    EXPECT_EQ(Journal(), "Start|FixedUpdate|Update|LateUpdate");
    Frame(2);
    EXPECT_EQ(Journal(), "FixedUpdate|Update|LateUpdate|FixedUpdate|Update|LateUpdate");
    // The journal is not read between disabling and enabling, so the expected "OnDisable|OnEnable"
    // also proves that the frame in between sent no updates, and that enabling again repeats
    // neither Awake nor Start.
    Call("Fixtures.Components", "SetEnabled", {recorder, false});
    Frame();
    Call("Fixtures.Components", "SetEnabled", {recorder, true});
    EXPECT_EQ(Journal(), "OnDisable|OnEnable");
    Call("Fixtures.Components", "Destroy", {recorder});
    EXPECT_EQ(Journal(), "");  // destruction waits for the end of the frame
    Frame();
    // The component waiting for destruction still gets a full frame of updates, and since it was
    // enabled it is disabled before OnDestroy.
    EXPECT_EQ(Journal(), "FixedUpdate|Update|LateUpdate|OnDisable|OnDestroy");
    Frame();
    EXPECT_EQ(Journal(), "");
}

// One row: the script type, the two flags set on its adaptor, and the complete journal expected
// from Awake to destruction.
struct FlagCase {
    const char* type;
    bool isBehaviour;
    bool isRBehaviour;
    const char* expected;
};

class ForwardingFlagsTest : public BehaviourAdapterTest, public ::testing::WithParamInterface<FlagCase> {};

// Awake forwarding ignores the flags; everything else needs a behaviour that
// is not an RBehaviour; OnEnable needs a forwarded Awake.
TEST_P(ForwardingFlagsTest, DecideWhichEventsReachTheScript) {
    const FlagCase& row = GetParam();
    BehaviourAdapter::Adaptor* adaptor = BareAdaptor();
    // Both flags are set before the manual Awake, because OnEnable is forwarded from within that
    // call and already depends on them.
    adaptor->SetIsBehaviour(row.isBehaviour);
    adaptor->SetIsRBehaviour(row.isRBehaviour);
    SetInstance(*adaptor, row.type);
    adaptor->Awake();
    Exercise(*adaptor);
    EXPECT_EQ(Journal(), row.expected);
}

// In the first row Awake() yields "Awake|OnEnable", the two frames yield Start and two rounds of
// updates, and disabling, enabling and destroying yield "OnDisable|OnEnable|OnDisable|OnDestroy".
// The second type has no Awake, so both OnEnable entries drop out while the rest stays, which
// leaves two OnDisable entries side by side. In the other rows the flags stop everything but
// Awake, and a type without Awake records nothing.
INSTANTIATE_TEST_SUITE_P(
    BehaviourAdapter, ForwardingFlagsTest,
    ::testing::Values(FlagCase{"Fixtures.Recorder", true, false,
                               "Awake|OnEnable|Start|FixedUpdate|Update|LateUpdate|FixedUpdate|Update|"
                               "LateUpdate|OnDisable|OnEnable|OnDisable|OnDestroy"},
                      FlagCase{"Fixtures.RecorderWithoutAwake", true, false,
                               "Start|FixedUpdate|Update|LateUpdate|FixedUpdate|Update|LateUpdate|OnDisable|"
                               "OnDisable|OnDestroy"},
                      FlagCase{"Fixtures.Recorder", true, true, "Awake"},
                      FlagCase{"Fixtures.Recorder", false, false, "Awake"},
                      FlagCase{"Fixtures.Recorder", false, true, "Awake"},
                      FlagCase{"Fixtures.RecorderWithoutAwake", true, true, ""},
                      FlagCase{"Fixtures.RecorderWithoutAwake", false, false, ""}));

// OnDisable does not wait for a forwarded Awake but OnEnable does. The enabling at first leaves no
// entry; Awake() then sends OnEnable itself, as the adaptor is enabled by that time.
TEST_F(BehaviourAdapterTest, EnablingBeforeAwakeForwardsOnEnableOnlyAfterTheAwakeForwarding) {
    BehaviourAdapter::Adaptor* adaptor = BareAdaptor();
    SetInstance(*adaptor, "Fixtures.Recorder");
    adaptor->SetEnabled(false);
    adaptor->SetEnabled(true);
    EXPECT_EQ(Journal(), "OnDisable");
    EXPECT_FALSE(adaptor->awaked());
    adaptor->Awake();
    EXPECT_TRUE(adaptor->awaked());
    EXPECT_EQ(Journal(), "Awake|OnEnable");
    adaptor->Awake();  // no guard: a second call forwards again
    EXPECT_EQ(Journal(), "Awake|OnEnable");
}

TEST_F(BehaviourAdapterTest, InADomainWithoutTheRegistrationEachEventIsForwardedOnItsOwn) {
    auto bare = rovane::test_support::FixtureDomain("Bare");
    script::InitializeCallBindings(*bare, script::EngineCallBindings());
    BehaviourAdapter::Adaptor* adaptor = BareAdaptor();
    // Set by hand because SetInstance would take the instance from Init::appdomain, not from the
    // bare domain.
    adaptor->SetILInstance(*bare->Instantiate("Fixtures.Recorder"));
    adaptor->SetAppDomain(bare);
    // No batch means that the updates cannot travel in a joint call, yet the sequence expected
    // below is the same as with one.
    EXPECT_EQ(adaptor->frameBatch(), nullptr);
    adaptor->Awake();
    Frame(2);
    // The script wrote to the journal of its own domain, so it has to be read through that domain.
    EXPECT_EQ(std::get<std::string>(CallIn(*bare, "Fixtures.Journal", "Take")),
              "Awake|OnEnable|Start|FixedUpdate|Update|LateUpdate|FixedUpdate|Update|LateUpdate");
    // With the set-up's registration the same adaptor joins the domain's batch.
    SetInstance(*adaptor, "Fixtures.Recorder");
    EXPECT_NE(adaptor->frameBatch(), nullptr);
}

TEST_F(BehaviourAdapterTest, WithoutAnInstanceNothingIsForwarded) {
    BehaviourAdapter::Adaptor* adaptor = BareAdaptor();
    adaptor->Awake();
    Exercise(*adaptor);
    EXPECT_EQ(Journal(), "");
    EXPECT_FALSE(adaptor->awaked());
    // A missing instance is a normal state, not an error: the adaptor skips the events without
    // logging an exception.
    EXPECT_TRUE(log.Lines(base::LogLevel::Exception).empty());
}

TEST_F(BehaviourAdapterTest, AFailingUpdateIsLoggedWithTheScriptStackAndTheOthersStillUpdate) {
    // The failing updater sits in the middle, so "c" after "a" shows that the pass goes on past
    // the exception. Naming std::pair in the first element lets the bare braces after it take the
    // same type.
    for (auto [label, fail] : {std::pair{"a", false}, {"b", true}, {"c", false}}) {
        Call("Fixtures.Components", "AddUpdater", {NewObject(label), std::string(label), fail});
    }
    Frame(2);
    EXPECT_EQ(Journal(), "a|c|a|c");
    auto failures = log.Lines(base::LogLevel::Exception);
    // An assertion rather than an expectation, because the lines below index failures[0].
    ASSERT_EQ(failures.size(), 1u);  // the second frame's is a repeat, counted
    EXPECT_NE(failures[0].find("System.InvalidOperationException: update of b failed"), std::string::npos)
        << failures[0];
    EXPECT_NE(failures[0].find("at Fixtures.Updater.Update ()"), std::string::npos) << failures[0];
}

// A script that fails in every frame is reported once in full; its repeats
// are counted and summarised about once a second of the engine's clock.
TEST_F(BehaviourAdapterTest, AnUpdateThatFailsInEveryFrameIsSummarisedOnceASecond) {
    Call("Fixtures.Components", "AddUpdater", {NewObject("b"), std::string("b"), true});
    Frame(150);  // 3 s at 50 frames a second
    auto failures = log.Lines(base::LogLevel::Exception);
    // One full report comes first, then a summary about once a second. Over 3 s that makes two or
    // three summaries, depending on whether the last interval closes before the frames run out,
    // hence 3 to 4 lines in total.
    ASSERT_GE(failures.size(), 3u);
    EXPECT_LE(failures.size(), 4u);
    EXPECT_NE(failures[0].find("at Fixtures.Updater.Update ()"), std::string::npos) << failures[0];
    for (size_t i = 1; i < failures.size(); ++i) {
        // The pattern has to match the whole line, so a summary that repeated the script stack
        // would fail here. The number of repeats is left open, but the interval must read 1.0 s.
        EXPECT_THAT(failures[i],
                    ::testing::MatchesRegex(R"(\(the exception was thrown [0-9]+ more times in 1\.0 s: )"
                                            R"(System\.InvalidOperationException: update of b failed\))"));
    }
}

// The script behaviours' Updates go to the script domain in one call per run,
// yet a change one makes to another acts as in the engine's own pass.
TEST_F(BehaviourAdapterTest, AnUpdateThatDisablesOrEnablesALaterBehaviourActsInTheSamePass) {
    std::vector<script::ScriptObject> updaters;
    for (const char* label : {"a", "b", "c"}) {
        updaters.push_back(
            Object(Call("Fixtures.Components", "AddUpdater", {NewObject(label), std::string(label), false})));
    }
    Frame();
    EXPECT_EQ(Journal(), "a|b|c");
    // From now on the first updater's Update disables the second. The second loses its turn in
    // that very frame, giving "a|c", although the run was handed over in one call.
    Call("Fixtures.Components", "Steer", {updaters[0], updaters[1], false});
    Frame();
    EXPECT_EQ(Journal(), "a|c");
    // The second is still disabled when the frame starts. The first enables it before its place in
    // the order comes up, so it updates in the same frame.
    Call("Fixtures.Components", "Steer", {updaters[0], updaters[1], true});
    Frame();
    EXPECT_EQ(Journal(), "a|b|c");
    // An earlier one enabled from a later one's Update waits for the next frame.
    Call("Fixtures.Components", "Steer", {updaters[0], script::ScriptObject(), false});
    Call("Fixtures.Components", "SetEnabled", {updaters[0], false});
    // The third now enables the first, whose place has already passed: this frame gives "b|c", and
    // the first is back in the next one.
    Call("Fixtures.Components", "Steer", {updaters[2], updaters[0], true});
    Frame();
    EXPECT_EQ(Journal(), "b|c");
    Frame();
    EXPECT_EQ(Journal(), "a|b|c");
}

TEST_F(BehaviourAdapterTest, AScriptsStaticsSeeTheUpdatesTheEngineDrives) {
    auto counter = *Init::appdomain->FindType("Fixtures.UpdateCounter");
    // The empty first argument stands where an instance would go, since the field is static.
    // Resetting it makes the final count independent of earlier updates.
    counter.SetField({}, "updates", int32_t{0});
    // Added from native code the way the class binder adds a behaviour.
    auto* adaptor = engine::SceneObject::Create("Native")->AddComponent<BehaviourAdapter::Adaptor>();
    SetInstance(*adaptor, "Fixtures.UpdateCounter");
    adaptor->Awake();
    Frame(51);
    // 51 frames give exactly 51 updates: the first frame, which also brings Start, counts as well.
    EXPECT_EQ(std::get<int32_t>(counter.GetField({}, "updates")), 51);
}

TEST_F(BehaviourAdapterTest, TheFirstDomainsBehavioursKeepWorkingAfterASecondLoad) {
    // Held weakly so that this variable does not keep the first domain alive. The lock below can
    // then show that it outlived the second load and a further frame.
    std::weak_ptr<script::Domain> first = Init::appdomain;
    auto recorder = Object(Call("Fixtures.Components", "AddRecorder", {NewObject("Early")}));
    Frame();
    // Read just to empty the journal, so that the later read from the old domain holds the frame
    // after the load and nothing else.
    Journal();
    init->Load();
    ASSERT_NE(Init::appdomain, first.lock());
    Frame();
    std::shared_ptr<script::Domain> old = first.lock();
    ASSERT_TRUE(old) << "the first domain went while its behaviours live";
    EXPECT_EQ(std::get<std::string>(CallIn(*old, "Fixtures.Journal", "Take")),
              "FixedUpdate|Update|LateUpdate");
    // The first domain's scripts still add and find their own components.
    auto object = Object(CallIn(*old, "Fixtures.Components", "NewObject", {std::string("Late")}));
    auto added = Object(CallIn(*old, "Fixtures.Components", "AddRecorder", {object}));
    // Scripts of the old domain get components that live in that same domain, even though
    // Init::appdomain now points to the new one.
    EXPECT_EQ(added.Domain(), old->Native());
    EXPECT_EQ(Object(CallIn(*old, "Fixtures.Components", "GetRecorder", {object})), added);
    EXPECT_EQ(std::get<std::string>(CallIn(*old, "Fixtures.Journal", "Take")), "Awake|OnEnable");
    EXPECT_TRUE(log.Lines(base::LogLevel::Exception).empty());
}

// Neither adaptor has had Awake forwarded: the text form needs just the instance and its domain.
TEST_F(BehaviourAdapterTest, TheTextFormIsTheScriptsOwnOrElseTheTypeName) {
    BehaviourAdapter::Adaptor* plain = BareAdaptor();
    SetInstance(*plain, "Fixtures.Recorder");
    EXPECT_EQ(plain->ToString(), "Fixtures.Recorder");
    BehaviourAdapter::Adaptor* named = BareAdaptor();
    SetInstance(*named, "Fixtures.Named");
    EXPECT_EQ(named->ToString(), "named behaviour");
}

}  // namespace

namespace {

// One row: whether the zone is a trigger, and the journal entry expected when the ball enters,
// stays and leaves.
struct ContactCase {
    bool trigger;
    const char* enter;
    const char* stay;
    const char* exit;
};

class ContactEventsTest : public BehaviourAdapterTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(ContactEventsTest, ReachTheScriptBehaviourWithTheOtherCollider) {
    const ContactCase& row = GetParam();
    // Away from the sample game's own runner and goal.
    Call("Fixtures.Physics", "Zone", {2.0f, row.trigger, 50.0f});
    // The ball reaches 0.5 to either side, so it starts at 54.5 to 55.5, clear of the zone's end
    // at 51, and the first frame must record nothing.
    auto ball = Call("Fixtures.Physics", "Ball", {0.5f, 55.0f});
    Frame();
    EXPECT_EQ(Journal(), "");
    Call("Fixtures.Physics", "MoveTo", {ball, 51.2f});  // 50.7 to 51.7 against 49 to 51
    Frame();
    EXPECT_EQ(Journal(), row.enter);
    // The ball has not moved and still overlaps. The frame of entry reports no stay, and this one
    // reports no second enter.
    Frame();
    EXPECT_EQ(Journal(), row.stay);
    // Back outside the zone, the next frame reports the exit in place of a stay, and the one after
    // it is silent.
    Call("Fixtures.Physics", "MoveTo", {ball, 55.0f});
    Frame();
    EXPECT_EQ(Journal(), row.exit);
    Frame();
    EXPECT_EQ(Journal(), "");
}

// Both rows run the same movement. The collision entries also carry the collider's shape, while
// the trigger entries give just the name.
INSTANTIATE_TEST_SUITE_P(
    BehaviourAdapter, ContactEventsTest,
    ::testing::Values(ContactCase{true, "trigger enter Ball", "trigger stay Ball", "trigger exit Ball"},
                      ContactCase{false, "collision enter Ball (sphere)", "collision stay Ball (sphere)",
                                  "collision exit Ball (sphere)"}));

TEST_F(BehaviourAdapterTest, TheEngineCallsOnlyTheEventsTheScriptTypeDefines) {
    using engine::BehaviourEvents;
    // No Awake and no frame is needed here: the set of events follows from the script type of the
    // instance alone.
    BehaviourAdapter::Adaptor* adaptor = BareAdaptor();
    EXPECT_FALSE(engine::HasEvents(adaptor->definedEvents(), BehaviourEvents::Update));  // no instance yet
    SetInstance(*adaptor, "Fixtures.Updater");
    EXPECT_TRUE(engine::HasEvents(adaptor->definedEvents(), BehaviourEvents::Update));
    EXPECT_FALSE(engine::HasEvents(adaptor->definedEvents(), BehaviourEvents::FixedUpdate));
    EXPECT_FALSE(engine::HasEvents(adaptor->definedEvents(), BehaviourEvents::OnTriggerEnter));
    SetInstance(*adaptor, "Fixtures.ContactWatcher");  // another type: looked up again
    // The Update found for the previous type must be gone, which shows that the answer is not kept
    // from one instance to the next.
    EXPECT_FALSE(engine::HasEvents(adaptor->definedEvents(), BehaviourEvents::Update));
    EXPECT_TRUE(engine::HasEvents(adaptor->definedEvents(),
                                  BehaviourEvents::OnTriggerEnter | BehaviourEvents::OnCollisionExit));
}

}  // namespace

}  // namespace rovane::script
