/*
 * Checks which pairs of colliders the physics world finds touching and which enter, stay and exit
 * events it sends for them from step to step. A ContactRecorder sits beside the colliders of an
 * object, counts the events it hears and, if it has a journal, writes them there in the order they
 * come. Step() empties the fixture's journal, runs one frame and returns what was written. Tests
 * about order and endings compare whole journals, while those about geometry and pair finding read
 * the counts. Loops over cases destroy their objects and step once more, so that no pair reaches
 * the next case.
 */
#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>

#include "base/format.h"
#include "engine/core/ref.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/scene_format.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "tests/engine/engine_fixture.h"

namespace rovane::engine::test {
namespace {

using engine::BoxCollider;
using engine::Collider;
using engine::Collision;
using engine::Quaternion;
using engine::SceneObject;
using engine::SphereCollider;
using engine::Vector3;
using Journal = std::vector<std::string>;

// Notes "<label>.<Event>(<other object>)" for every contact event, with a
// "†" when the other side is already destroyed.
class ContactRecorder : public engine::Behaviour {
  public:
    using Behaviour::SetDefinedEvents;
    // Not owned, and null by default; then events are counted but not written down. Recorders made
    // by Body() share the fixture's journal, which is what makes the order between objects
    // visible.
    Journal* journal = nullptr;
    std::string label;
    // Off by default, since the entries would otherwise turn up in every journal.
    bool noteFixedUpdate = false;
    // A kind that was never heard has no key, so comparing the whole map also rules out unexpected
    // events. Reading with [] adds the key with a count of 0.
    std::map<std::string, int> counts;  // events by kind

    void FixedUpdate() override {
        if (noteFixedUpdate) Note("FixedUpdate", "");
    }
    void OnTriggerEnter(Collider& other) override { Note("TriggerEnter", Describe(other)); }
    void OnTriggerStay(Collider& other) override { Note("TriggerStay", Describe(other)); }
    void OnTriggerExit(Collider& other) override { Note("TriggerExit", Describe(other)); }
    void OnCollisionEnter(const Collision& collision) override {
        Note("CollisionEnter", Describe(collision));
    }
    void OnCollisionStay(const Collision& collision) override { Note("CollisionStay", Describe(collision)); }
    void OnCollisionExit(const Collision& collision) override { Note("CollisionExit", Describe(collision)); }

  private:
    // Exit events may pass a collider that is already destroyed. Its object and name must still be
    // readable then, or the entry with the mark could not be written.
    static std::string Describe(const Collider& other) {
        return other.sceneObject()->name + (other.IsDestroyed() ? "†" : "");
    }
    // Checks every collision it is given before naming it, so each test that causes collisions
    // also tests that their fields agree.
    std::string Describe(const Collision& collision) {
        // The collision names the other side's collider, object and transform together.
        EXPECT_EQ(collision.collider->sceneObject(), collision.sceneObject);
        EXPECT_EQ(collision.transform, collision.sceneObject->transform());
        // The collision describes the other side and not the object that receives it.
        EXPECT_NE(collision.sceneObject, sceneObject());
        return Describe(*collision.collider);
    }
    // Counts even without a journal. An empty second argument leaves out the brackets, giving
    // "mover.FixedUpdate" next to "zone.TriggerEnter(Mover)".
    void Note(const std::string& event, const std::string& other) {
        ++counts[event];
        if (journal != nullptr)
            journal->push_back(label + "." + event + (other.empty() ? "" : "(" + other + ")"));
    }
};

class PhysicsWorldTest : public EngineTest {
  protected:
    // Makes an object with one collider of type T, in its default shape, and a recorder that
    // writes to the shared journal.
    template <typename T>
    T* Body(const std::string& name, Vector3 position, bool trigger = false) {
        SceneObject* object = SceneObject::Create(name);
        object->transform()->localPosition = position;
        T* collider = object->AddComponent<T>();
        collider->isTrigger = trigger;
        auto* recorder = object->AddComponent<ContactRecorder>();
        recorder->journal = &journal;
        // The label is fixed by the name given here. Renaming the object later changes what others
        // write about it, but not its own label.
        recorder->label = name == "Zone" ? "zone" : "mover";
        return collider;
    }
    // One frame holding exactly one physics step.
    Journal Step() {
        // Cleared first, so the result holds the events of this step alone, and those of earlier
        // frames or clean-up are gone.
        journal.clear();
        Frame(0.02);
        // Returned as a copy, so a result that was kept is not changed by the next step.
        return journal;
    }
};

TEST_F(PhysicsWorldTest, EnterStayAndExitReachBothObjectsStepByStep) {
    struct Case {
        bool zoneTrigger;
        bool moverTrigger;
        std::string kind;
    };
    // One trigger is enough to make the pair a trigger pair; only two plain colliders give
    // collision events.
    const Case cases[] = {{true, false, "Trigger"},
                          {false, true, "Trigger"},
                          {true, true, "Trigger"},
                          {false, false, "Collision"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + (c.zoneTrigger ? " zone" : "") + (c.moverTrigger ? " mover" : ""));
        BoxCollider* zone = Body<BoxCollider>("Zone", {0, 0, 0}, c.zoneTrigger);
        // Spans -1 to 1 on each axis. The sphere of radius 0.5 starts at x = -5, far outside it.
        zone->size = {2, 2, 2};
        SphereCollider* mover = Body<SphereCollider>("Mover", {-5, 0, 0}, c.moverTrigger);
        const std::string& k = c.kind;

        EXPECT_EQ(Step(), Journal{});
        mover->transform()->localPosition = {-1.45f, 0, 0};  // the sphere reaches x = -0.95
        EXPECT_EQ(Step(), (Journal{"zone." + k + "Enter(Mover)", "mover." + k + "Enter(Zone)"}));
        mover->transform()->localPosition = {0.5f, 0.2f, 0};
        // The sphere has moved but still overlaps the box. Moving inside a contact is a stay and
        // not a new enter, and so is the step after it without any movement.
        EXPECT_EQ(Step(), (Journal{"zone." + k + "Stay(Mover)", "mover." + k + "Stay(Zone)"}));
        EXPECT_EQ(Step(), (Journal{"zone." + k + "Stay(Mover)", "mover." + k + "Stay(Zone)"}));
        mover->transform()->localPosition = {3, 0, 0};
        EXPECT_EQ(Step(), (Journal{"zone." + k + "Exit(Mover)", "mover." + k + "Exit(Zone)"}));
        // The exit is sent once; a pair that has ended stays silent.
        EXPECT_EQ(Step(), Journal{});
        SceneObject::DestroyImmediate(zone->sceneObject());
        SceneObject::DestroyImmediate(mover->sceneObject());
        // Lets the world drop the pair before the next case creates objects with the same names.
        // What this step writes is cleared by the next one.
        Step();
    }
}

// One collider of a shape case together with the transform of its object. The angles are in
// degrees.
struct Part {
    bool sphere = false;
    Vector3 position;
    Vector3 euler;
    Vector3 scale{1, 1, 1};
    // Given in the object's local space, so the object's scale and rotation act on it.
    Vector3 center;
};

// Uses the default size, so with scale 1 the box reaches 0.5 from its centre on each axis.
Part Box(Vector3 position, Vector3 euler = {}, Vector3 scale = {1, 1, 1}, Vector3 center = {}) {
    return {false, position, euler, scale, center};
}

// Radius 0.5 (the default).
Part Ball(Vector3 position, Vector3 scale = {1, 1, 1}) {
    return {true, position, {}, scale, {}};
}

TEST_F(PhysicsWorldTest, ShapesTouchByTheirWorldGeometry) {
    struct Case {
        const char* name;
        Part a;
        Part b;
        bool touch;
    };
    // Spans -0.5 to 0.5 on each axis, so another unit box touches it up to a distance of 1: 0.99
    // does, 1.01 does not. A box turned by 45° reaches about 0.707 along x, which moves the limit
    // to 0.5 + 0.707 = 1.207, between the 1.15 and 1.25 of the cases.
    const Part unit = Box({0, 0, 0});
    // Most limits are approached from both sides. A sphere at (0.8, 0.8) is 0.3 * 1.414 = 0.42
    // from the corner at (0.5, 0.5), within its radius of 0.5; from (0.9, 0.9) it is 0.57 and too
    // far. Against the turned box the same (0.8, 0.8) lies 1.13 away along the face's normal, more
    // than 0.5 + 0.5, though the bounds overlap. A sphere scaled by (1, 3, 1) takes the 3 in all
    // directions: 1.5 + 0.5 reaches past 1.9.
    const Case cases[] = {
        {"boxes side by side", unit, Box({0.99f, 0, 0}), true},
        {"boxes just apart", unit, Box({1.01f, 0, 0}), false},
        {"boxes apart along z only", unit, Box({0.2f, 0.3f, 1.2f}), false},
        {"a turned box's corner reaches", unit, Box({1.15f, 0, 0}, {0, 0, 45}), true},
        {"a turned box's corner falls short", unit, Box({1.25f, 0, 0}, {0, 0, 45}), false},
        // Their bounds overlap; the boxes themselves are 1.27 apart along their own axis.
        {"turned boxes side by side diagonally", Box({0, 0, 0}, {0, 0, 45}), Box({0.9f, 0.9f, 0}, {0, 0, 45}),
         false},
        {"turned boxes overlapping diagonally", Box({0, 0, 0}, {0, 0, 45}), Box({0.6f, 0.6f, 0}, {0, 0, 45}),
         true},
        {"boxes turned about two axes", Box({0, 0, 0}, {30, 40, 0}), Box({1.3f, 0.2f, 0.1f}, {0, 0, 45}),
         true},
        {"a sphere at a box corner", unit, Ball({0.8f, 0.8f, 0}), true},
        {"a sphere beside a box corner", unit, Ball({0.9f, 0.9f, 0}), false},
        {"a sphere beside a turned box's face", Box({0, 0, 0}, {0, 0, 45}), Ball({0.8f, 0.8f, 0}), false},
        {"spheres touching", Ball({0, 0, 0}), Ball({0, 0.99f, 0}), true},
        {"spheres apart", Ball({0, 0, 0}), Ball({0, 1.1f, 0}), false},
        {"a sphere grown by its largest scale", Ball({0, 0, 0}, {1, 3, 1}), Ball({1.9f, 0, 0}), true},
        {"a box stretched by its scale", Box({0, 0, 0}, {}, {4, 1, 1}), Box({2.4f, 0, 0}), true},
        // The centre (0,0,1) turned 90° about y and doubled lands at x = 2; the box spans 1..3.
        {"a centre offset in local space", Box({0, 0, 0}, {0, 90, 0}, {2, 2, 2}, {0, 0, 1}),
         Box({3.4f, 0, 0}), true},
        {"a centre offset away", Box({0, 0, 0}, {0, 90, 0}, {2, 2, 2}, {0, 0, -1}), Box({3.4f, 0, 0}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ContactRecorder*> recorders;
        std::vector<SceneObject*> objects;
        // The loop goes over pointers, so comparing with the address of c.a tells the first part
        // from the second.
        for (const Part* part : {&c.a, &c.b}) {
            SceneObject* object = SceneObject::Create(part == &c.a ? "A" : "B");
            object->transform()->localPosition = part->position;
            object->transform()->localRotation = Quaternion::Euler(part->euler);
            object->transform()->localScale = part->scale;
            if (part->sphere) {
                object->AddComponent<SphereCollider>()->center = part->center;
            } else {
                object->AddComponent<BoxCollider>()->center = part->center;
            }
            // These recorders have no journal; only their counts are read.
            recorders.push_back(object->AddComponent<ContactRecorder>());
            objects.push_back(object);
        }
        Step();
        // Both sides are asked, since each must hear exactly one enter, or none if the shapes are
        // apart.
        for (ContactRecorder* recorder : recorders)
            EXPECT_EQ(recorder->counts["CollisionEnter"], c.touch ? 1 : 0);
        // The cases share the same place near the origin, so objects left behind would touch those
        // of the next case.
        for (SceneObject* object : objects) SceneObject::DestroyImmediate(object);
        Step();
    }
}

TEST_F(PhysicsWorldTest, CollidersOfOneObjectNeverPairAndChildrenDo) {
    SceneObject* parent = SceneObject::Create("Parent");
    parent->AddComponent<BoxCollider>();
    // Overlaps the parent's own box. If colliders of one object could pair, the parent would hear
    // of further trigger contacts and its counts would be higher than expected.
    parent->AddComponent<SphereCollider>()->isTrigger = true;
    auto* parentRecorder = parent->AddComponent<ContactRecorder>();
    SceneObject* child = SceneObject::Create("Child", parent);
    child->AddComponent<SphereCollider>();
    auto* childRecorder = child->AddComponent<ContactRecorder>();
    Step();
    // The child's sphere touches both of its parent's colliders.
    EXPECT_EQ(parentRecorder->counts,
              (std::map<std::string, int>{{"CollisionEnter", 1}, {"TriggerEnter", 1}}));
    // The child's plain sphere collides with the plain box and makes a trigger pair with the
    // trigger sphere, so each side hears one event of each kind.
    EXPECT_EQ(childRecorder->counts,
              (std::map<std::string, int>{{"CollisionEnter", 1}, {"TriggerEnter", 1}}));
}

TEST_F(PhysicsWorldTest, APairThatEndsWithoutMovingEndsWithAnExitToWhoeverIsLeft) {
    struct Case {
        const char* name;
        // Ends the contact while the mover stays where it is. Some of these destroy the collider,
        // so it is not to be used through the old pointer afterwards.
        std::function<void(SphereCollider& mover)> end;
        // A deferred destruction happens at the end of the next frame: that
        // frame's step still sees the pair.
        bool deferred;
        Journal events;  // in the first step without the pair
    };
    // Who hears the exit depends on what is left. If just the collider goes, the mover's recorder
    // is still active and both sides hear it; if the whole object is inactive or destroyed, only
    // the zone does. Turning the collider into a trigger ends one pair and starts another of the
    // other kind in the same step, with the exits first.
    const Case cases[] = {
        {"the collider is disabled",
         [](SphereCollider& mover) { mover.enabled = false; },
         false,
         {"zone.CollisionExit(Mover)", "mover.CollisionExit(Zone)"}},
        {"the collider is destroyed",
         [](SphereCollider& mover) { engine::Object::Destroy(&mover); },
         true,
         {"zone.CollisionExit(Mover†)", "mover.CollisionExit(Zone)"}},
        {"the object is deactivated",
         [](SphereCollider& mover) { mover.sceneObject()->SetActive(false); },
         false,
         {"zone.CollisionExit(Mover)"}},
        {"the object is destroyed",
         [](SphereCollider& mover) { SceneObject::Destroy(mover.sceneObject()); },
         true,
         {"zone.CollisionExit(Mover†)"}},
        {"the object is destroyed at once",
         [](SphereCollider& mover) { SceneObject::DestroyImmediate(mover.sceneObject()); },
         false,
         {"zone.CollisionExit(Mover†)"}},
        {"the collider becomes a trigger",
         [](SphereCollider& mover) { mover.isTrigger = true; },
         false,
         {"zone.CollisionExit(Mover)", "mover.CollisionExit(Zone)", "zone.TriggerEnter(Mover)",
          "mover.TriggerEnter(Zone)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxCollider* zone = Body<BoxCollider>("Zone", {0, 0, 0});
        SphereCollider* mover = Body<SphereCollider>("Mover", {0.5f, 0, 0});
        // Taken while the mover is still valid. The clean-up below needs the object after the case
        // may have destroyed the collider or the object itself.
        const engine::Ref<SceneObject> moverObject = mover->sceneObject();
        EXPECT_EQ(Step(), (Journal{"zone.CollisionEnter(Mover)", "mover.CollisionEnter(Zone)"}));
        c.end(*mover);
        if (c.deferred) {
            EXPECT_EQ(Step(), (Journal{"zone.CollisionStay(Mover)", "mover.CollisionStay(Zone)"}));
        }
        const Journal ending = Step();
        EXPECT_EQ(ending, c.events);
        const Journal after = Step();
        // After the ending, the case that became a trigger still has a pair and may report stays.
        // An enter or exit here would mean that the change was reported again.
        for (const std::string& line : after) EXPECT_NE(line.find("Stay"), std::string::npos) << line;

        SceneObject::DestroyImmediate(zone->sceneObject());
        SceneObject::DestroyImmediate(moverObject.Get());
        Step();
    }
}

TEST_F(PhysicsWorldTest, StepEventsFollowTheFixedUpdatesAndExitsComeFirst) {
    // Created under the name "Zone" to get the label "zone", then renamed, so that the mover's
    // entries tell the two boxes apart.
    BoxCollider* left = Body<BoxCollider>("Zone", {0, 0, 0}, true);
    left->sceneObject()->name = "Left";
    BoxCollider* right = Body<BoxCollider>("Zone", {10, 0, 0}, true);
    right->sceneObject()->name = "Right";
    SphereCollider* mover = Body<SphereCollider>("Mover", {0, 0, 0});
    auto* moverRecorder = mover->sceneObject()->GetComponent<ContactRecorder>();
    moverRecorder->noteFixedUpdate = true;
    Frame(0.02);  // starts the behaviours (their first FixedUpdate comes in the next frame)

    // Jumps from one box into the other between two steps, so the old pair's exit and the new
    // pair's enter fall into the same step and their order can be seen.
    mover->transform()->localPosition = {10, 0, 0};
    const Journal events = Step();
    EXPECT_EQ(events, (Journal{"mover.FixedUpdate", "zone.TriggerExit(Mover)", "mover.TriggerExit(Left)",
                               "zone.TriggerEnter(Mover)", "mover.TriggerEnter(Right)"}));
}

// What a plain check of every pair finds, against the engine's sweep.
TEST_F(PhysicsWorldTest, ManyCollidersPairExactlyLikeACheckOfEveryPair) {
    constexpr int COUNT = 400;
    // A fixed start value gives the same layout on every run, so a failure can be repeated.
    uint32_t seed = 12345;
    // The seed wraps around at 32 bits. Its upper 24 bits, divided by 2^24, give a fraction from 0
    // to just under 1, which a float holds exactly; this is then stretched to the range from low
    // to high.
    auto next = [&seed](float low, float high) {
        seed = seed * 1664525u + 1013904223u;
        return low + (high - low) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    std::vector<SphereCollider*> spheres;
    std::vector<ContactRecorder*> recorders;
    for (int i = 0; i < COUNT; ++i) {
        SceneObject* object = SceneObject::Create(base::Format("S{0}", i));
        // Values in braces are evaluated from left to right, so the draws go to x, y and z in that
        // order and the layout does not depend on the compiler. The small z range packs the
        // spheres closely.
        object->transform()->localPosition = {next(0, 20), next(0, 20), next(0, 4)};
        auto* sphere = object->AddComponent<SphereCollider>();
        sphere->radius = next(0.3f, 1.0f);
        // Every third sphere is a trigger, so pairs of both kinds occur.
        sphere->isTrigger = i % 3 == 0;
        spheres.push_back(sphere);
        recorders.push_back(object->AddComponent<ContactRecorder>());
    }
    // The reference answer: tests sphere i against each other one, comparing squared distances,
    // with an exact touch counting as contact. The radius can be used as it is because no object
    // is scaled. It reads the present positions, so the sets for the first layout have to be taken
    // before the spheres move.
    auto neighbours = [&](int i) {
        std::set<int> found;
        for (int j = 0; j < COUNT; ++j) {
            if (j == i) continue;
            const float reach = spheres[i]->radius + spheres[j]->radius;
            if ((spheres[i]->transform()->position() - spheres[j]->transform()->position()).sqrMagnitude() <=
                reach * reach) {
                found.insert(j);
            }
        }
        return found;
    };
    // Adds both kinds, since the reference does not tell trigger pairs from collisions.
    auto events = [](ContactRecorder* recorder, const char* phase) {
        return recorder->counts[std::string("Trigger") + phase] +
               recorder->counts[std::string("Collision") + phase];
    };

    std::vector<std::set<int>> before(COUNT);
    for (int i = 0; i < COUNT; ++i) before[i] = neighbours(i);
    Step();
    size_t touching = 0;
    for (int i = 0; i < COUNT; ++i) {
        EXPECT_EQ(events(recorders[i], "Enter"), static_cast<int>(before[i].size())) << i;
        // Each pair is counted twice, once from each side.
        touching += before[i].size();
    }
    // With few pairs the comparisons would pass without testing much.
    ASSERT_GT(touching, 100u) << "the layout should make many pairs";

    for (SphereCollider* sphere : spheres)
        sphere->transform()->localPosition += {next(-1, 1), next(-1, 1), 0};
    // Drops the enters of the first step, so the counts below belong to the second step alone.
    for (ContactRecorder* recorder : recorders) recorder->counts.clear();
    Step();
    for (int i = 0; i < COUNT; ++i) {
        const std::set<int> after = neighbours(i);
        int stayed = 0;
        // count() is 1 if the two also touched before the move and 0 if not, so the sum is the
        // number of contacts that lasted. With 5 neighbours before, 6 after and 4 in both sets,
        // the sphere must hear 4 stays, 6 - 4 = 2 enters and 5 - 4 = 1 exit.
        for (int j : after) stayed += static_cast<int>(before[i].count(j));
        EXPECT_EQ(events(recorders[i], "Stay"), stayed) << i;
        EXPECT_EQ(events(recorders[i], "Enter"), static_cast<int>(after.size()) - stayed) << i;
        EXPECT_EQ(events(recorders[i], "Exit"), static_cast<int>(before[i].size()) - stayed) << i;
    }
}

TEST_F(PhysicsWorldTest, OnlyBehavioursThatHandleAnEventHearIt) {
    BoxCollider* zone = Body<BoxCollider>("Zone", {0, 0, 0});
    Body<SphereCollider>("Mover", {0.5f, 0, 0});
    auto* deaf = zone->sceneObject()->GetComponent<ContactRecorder>();
    // All includes this event, so the XOR clears its bit and keeps the others. The recorder still
    // overrides the method but must not be called for it.
    deaf->SetDefinedEvents(engine::BehaviourEvents::All ^ engine::BehaviourEvents::OnCollisionEnter);
    EXPECT_EQ(Step(), (Journal{"mover.CollisionEnter(Zone)"}));
    // Events are filtered one kind at a time: a behaviour that did not hear the enter still hears
    // the stays of the same pair.
    EXPECT_EQ(Step(), (Journal{"zone.CollisionStay(Mover)", "mover.CollisionStay(Zone)"}));
}

TEST_F(PhysicsWorldTest, DocumentsHoldColliders) {
    // Leaves out some values on purpose: the box has no "enabled", the sphere no "isTrigger", and
    // each centre names a single axis. The checks below expect the defaults for them, so {"x":1}
    // is read as (1, 0, 0).
    const auto document = nlohmann::json::parse(R"({"objects":[
      {"id":1,"name":"Gate","components":[
        {"type":"BoxCollider","fields":{"isTrigger":true,"center":{"x":1},"size":{"x":2,"y":3,"z":4}}},
        {"type":"SphereCollider","enabled":false,"fields":{"radius":1.5,"center":{"y":-1}}}]}]})");
    SceneObject* gate = engine::SceneFormat::Read(document).front();
    auto* box = gate->GetComponent<BoxCollider>();
    auto* sphere = gate->GetComponent<SphereCollider>();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(sphere, nullptr);
    EXPECT_TRUE(box->isTrigger);
    EXPECT_TRUE(box->enabled);
    EXPECT_EQ(box->center, (Vector3{1, 0, 0}));
    EXPECT_EQ(box->size, (Vector3{2, 3, 4}));
    EXPECT_FALSE(sphere->isTrigger);
    EXPECT_FALSE(sphere->enabled);
    EXPECT_FLOAT_EQ(sphere->radius, 1.5f);
    EXPECT_EQ(sphere->center, (Vector3{0, -1, 0}));

    // Written and read again: the same colliders.
    const auto written = engine::SceneFormat::Write({gate});
    SceneObject* copy = engine::SceneFormat::Read(written).front();
    // Comparing the two documents covers all written fields at once.
    EXPECT_EQ(engine::SceneFormat::Write({copy}), written);
    // Checked by itself, because two documents that both lacked the disabled state would still be
    // equal.
    EXPECT_FALSE(copy->GetComponent<SphereCollider>()->enabled);

    // Default shapes: a unit box and a sphere of radius 0.5.
    SceneObject* plain = SceneObject::Create("Plain");
    EXPECT_EQ(plain->AddComponent<BoxCollider>()->size, Vector3::one());
    EXPECT_FLOAT_EQ(plain->AddComponent<SphereCollider>()->radius, 0.5f);
    // A component can also be added by its type name, the same name that documents use.
    EXPECT_NE(plain->AddComponent("BoxCollider"), nullptr);
}

}  // namespace
}  // namespace rovane::engine::test
