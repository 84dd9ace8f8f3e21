/*
 * Checks how position, rotation and scale combine along a chain of parents and how they survive
 * moves, storage and copying. Poses are set as local values; world values are then read through
 * the chain, set from outside, or compared before and after a change of parent. Other tests fix
 * the tie between an object and its one Transform, which cannot be added twice or destroyed alone.
 * The last ones read transforms from documents, where a quaternion takes precedence over Euler
 * angles and an unusable one is skipped.
 */
#include "engine/scene/transform.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/log.h"
#include "engine/core/ref.h"
#include "engine/scene/prefab.h"
#include "engine/scene/scene_format.h"
#include "engine/scene/scene_object.h"
#include "tests/engine/engine_fixture.h"

namespace rovane::engine::test {
namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;
using nlohmann::json;

class TransformTest : public EngineTest {};

struct Pose {
    // Not explicit, so that nested braces in the tables convert: {{1, 2, 3}} is a position without
    // turn or stretch. The scale defaults to 1, since 0 would flatten everything below it.
    Pose(Vector3 position = {}, Vector3 euler = {}, Vector3 scale = {1, 1, 1})
        : position(position), euler(euler), scale(scale) {}
    Vector3 position;
    Vector3 euler;
    Vector3 scale;
};

// Sets local values only, so the order in which parents and children are posed does not matter.
// Euler angles are in degrees, as the 90° turns in the tables show.
void Apply(Transform& transform, const Pose& pose) {
    transform.localPosition = pose.position;
    transform.localRotation = Quaternion::Euler(pose.euler);
    transform.localScale = pose.scale;
}

TEST_F(TransformTest, WorldValuesComeFromTheLocalValuesOfEveryAncestor) {
    struct Case {
        const char* name;
        Pose top, middle, leaf;
        Vector3 position;    // the leaf's world position
        Vector3 forward;     // the leaf's local +z in world space (rotation only)
        Vector3 lossyScale;  // the leaf's world scale
    };
    // In the first case the offsets add up: 1+10+0, 2+0+0 and 3+0+5 give (11,2,8). In the second
    // the leaf's scale (1,3,1) is doubled by the top to (2,6,2). In the third the middle's turn
    // takes (0,1,0) to (-1,0,0), which the top then stretches to (-2,0,0).
    const Case cases[] = {
        {"translations add up", {{1, 2, 3}}, {{10, 0, 0}}, {{0, 0, 5}}, {11, 2, 8}, {0, 0, 1}, {1, 1, 1}},
        // middle turns (0,0,3) about z (no change) and moves it to (1,0,3); top
        // scales by 2 to (2,0,6), turns 90° about y to (6,0,-2), moves to (16,0,-2).
        {"rotation, scale and translation of two parents",
         {{10, 0, 0}, {0, 90, 0}, {2, 2, 2}},
         {{1, 0, 0}, {0, 0, 90}},
         {{0, 0, 3}, {}, {1, 3, 1}},
         {16, 0, -2},
         {1, 0, 0},
         {2, 6, 2}},
        // The middle's 90° turn about z lays the leaf's y axis along the top's
        // stretched x axis: the leaf is tall in the world, not wide.
        {"a turned child of a stretched parent",
         {{}, {}, {2, 1, 1}},
         {{}, {0, 0, 90}},
         {{0, 1, 0}},
         {-2, 0, 0},
         {0, 0, 1},
         {1, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* top = SceneObject::Create("Top");
        SceneObject* middle = SceneObject::Create("Middle", top);
        SceneObject* leaf = SceneObject::Create("Leaf", middle);
        Apply(*top->transform(), c.top);
        Apply(*middle->transform(), c.middle);
        Apply(*leaf->transform(), c.leaf);

        Transform& t = *leaf->transform();
        EXPECT_EQ(t.position(), c.position)
            << t.position().x << "," << t.position().y << "," << t.position().z;
        // Directions ignore scale and position: under the top scaled by 2 the result still has
        // length 1.
        EXPECT_EQ(t.TransformDirection({0, 0, 1}), c.forward);
        EXPECT_EQ(t.lossyScale(), c.lossyScale);
        EXPECT_EQ(t.parent(), middle->transform());
        // A local position is a point in the parent's space, so the parent's mapping has to lead
        // to the same place.
        EXPECT_EQ(middle->transform()->TransformPoint(t.localPosition), t.position());
        // Back and forth through the whole chain.
        EXPECT_EQ(t.InverseTransformPoint(t.TransformPoint({0.5f, -2, 7})), (Vector3{0.5f, -2, 7}));
        // An object's own world position is the origin of its local space.
        EXPECT_EQ(t.InverseTransformPoint(t.position()), Vector3::zero());

        // Setting world values lands on them whatever the ancestors are.
        t.SetPosition({-3, 4, 9});
        t.SetRotation(Quaternion::Euler(10, 20, 30));
        // Read after SetRotation as well, so turning the object must not have moved it.
        EXPECT_EQ(t.position(), (Vector3{-3, 4, 9}));
        EXPECT_EQ(t.rotation(), Quaternion::Euler(10, 20, 30));
        // Takes Middle and Leaf along, so the next case starts without objects of these names.
        SceneObject::DestroyImmediate(top);
    }
}

TEST_F(TransformTest, ReparentingKeepsTheWorldValuesOrTheLocalValues) {
    for (bool worldStays : {true, false}) {
        SCOPED_TRACE(worldStays ? "world stays" : "local stays");
        SceneObject* oldParent = SceneObject::Create("Old");
        SceneObject* newParent = SceneObject::Create("New");
        SceneObject* child = SceneObject::Create("Child", oldParent);
        // Both parents are scaled evenly on all axes, so the world scale can be kept exactly under
        // a turned parent: it is 2 under Old, and under New the local scale has to become 2/3.
        Apply(*oldParent->transform(), {{5, 0, 0}, {0, 45, 0}, {2, 2, 2}});
        Apply(*newParent->transform(), {{0, -3, 1}, {30, 0, 60}, {3, 3, 3}});
        Apply(*child->transform(), {{1, 2, 3}, {0, 0, 20}, {1, 1, 1}});
        Transform& t = *child->transform();
        // Copies taken before the move. `t` is a reference to the live transform and shows the new
        // values afterwards.
        const Vector3 position = t.position();
        const Quaternion rotation = t.rotation();
        const Vector3 scale = t.lossyScale();
        const Vector3 localPosition = t.localPosition;

        t.SetParent(newParent->transform(), worldStays);
        EXPECT_EQ(child->parent(), newParent);
        // The object tree and the transform tree have to agree: moving through the Transform moves
        // the object too.
        EXPECT_EQ(newParent->transform()->Find("Child"), &t);
        EXPECT_EQ(oldParent->transform()->childCount(), 0u);
        if (worldStays) {
            EXPECT_EQ(t.position(), position);
            EXPECT_EQ(t.rotation(), rotation);
            EXPECT_EQ(t.lossyScale(), scale);
        } else {
            EXPECT_EQ(t.localPosition, localPosition);
            // Local values unchanged under a different parent must end up somewhere else in the
            // world, or the move had no effect.
            EXPECT_NE(t.position(), position);
        }

        // To the top of the scene: a root's local values are its world values.
        const Vector3 before = t.position();
        t.SetParent(nullptr, true);
        EXPECT_EQ(t.parent(), nullptr);
        EXPECT_EQ(t.localPosition, before);
        SceneObject::DestroyImmediate(oldParent);
        SceneObject::DestroyImmediate(newParent);
        // Child is a root by now, so destroying the two former parents does not remove it.
        SceneObject::DestroyImmediate(child);
    }
}

TEST_F(TransformTest, EveryObjectHasExactlyOneThatGoesWithIt) {
    base::CapturedLog log;
    SceneObject* parent = SceneObject::Create("Parent");
    SceneObject* object = SceneObject::Create("Object", parent);
    SceneObject::Create("Grandchild", object);
    Transform* transform = object->transform();
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(object->GetComponent<Transform>(), transform);
    // Comes first in the list, before components that are added later.
    EXPECT_EQ(object->Components().front(), transform);
    EXPECT_EQ(transform->TypeName(), "Transform");
    EXPECT_EQ(transform->localScale, Vector3::one());
    EXPECT_EQ(transform->localRotation, Quaternion::identity());
    EXPECT_EQ(parent->transform()->Find("Object/Grandchild"), object->GetChild(0)->transform());
    EXPECT_EQ(parent->transform()->Find("Object/Nobody"), nullptr);
    EXPECT_EQ(parent->transform()->GetChild(0), transform);

    // The typed call throws for a second Transform, while the call by name returns null.
    EXPECT_THROW(object->AddComponent<Transform>(), std::invalid_argument);
    EXPECT_EQ(object->AddComponent("Transform"), nullptr);
    // Both ways of destroying it are refused, the immediate and the deferred one. Each logs the
    // message once, which makes the two counted below.
    SceneObject::DestroyImmediate(transform);
    SceneObject::Destroy(transform);
    // Lets a deferred destruction take effect, if one had been queued, before the checks look.
    Frame();
    EXPECT_FALSE(transform->IsDestroyed());
    EXPECT_EQ(object->GetComponents<Transform>().size(), 1u);
    EXPECT_EQ(log.Count("The Transform of the object Object cannot be destroyed; destroy the object instead"),
              2u);

    // The target is a child of this very object, so the move would close a loop.
    EXPECT_THROW(transform->SetParent(object->GetChild(0)->transform()), std::invalid_argument);
    // The object frees its Transform with it: only a handle may ask afterwards.
    const engine::Ref<Transform> handle(transform);
    SceneObject::Destroy(object);
    Frame();
    EXPECT_EQ(handle.Get(), nullptr);
}

TEST_F(TransformTest, DocumentsSetTheObjectsOwnTransform) {
    // Moved gives only "y" of its angles, and the missing ones count as 0. Turned stores both
    // kinds of rotation: 45° about x as angles, and a quaternion with z and w at 0.70710678, the
    // sine and cosine of 45°, which is 90° about z.
    const json document = json::parse(R"({"objects":[
      {"id":1,"name":"Moved","components":[{"type":"Transform","fields":{
        "localPosition":{"x":1,"y":2,"z":3},"localEulerAngles":{"y":90},"localScale":{"x":2,"y":2,"z":2}}}]},
      {"id":2,"name":"Turned","parent":1,"components":[{"type":"Transform","fields":{
        "localEulerAngles":{"x":45},"localRotation":{"x":0,"y":0,"z":0.70710678,"w":0.70710678}}}]},
      {"id":3,"name":"Plain"}]})");
    const auto roots = engine::SceneFormat::Read(document);
    ASSERT_EQ(roots.size(), 2u);
    SceneObject* moved = roots[0];
    SceneObject* turned = moved->GetChild(0);
    SceneObject* plain = roots[1];
    // The stored Transform fills the one that came with the object; adding another would make this
    // 2.
    EXPECT_EQ(moved->GetComponents<Transform>().size(), 1u);
    EXPECT_EQ(moved->transform()->localPosition, (Vector3{1, 2, 3}));
    EXPECT_EQ(moved->transform()->localRotation, Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(moved->transform()->localScale, (Vector3{2, 2, 2}));
    EXPECT_EQ(turned->transform()->localRotation, Quaternion::Euler(0, 0, 90)) << "the quaternion wins";
    EXPECT_EQ(plain->transform()->localPosition, Vector3::zero());
    EXPECT_EQ(plain->transform()->localScale, Vector3::one());

    // Written back: non-identity transforms with their rotation as a quaternion.
    const json written = engine::SceneFormat::Write({moved, plain});
    // Only the quaternion is written, so the document has a single source for the rotation and no
    // rule of precedence is needed when it is read again.
    const json& movedComponents = written["objects"][0]["components"];
    ASSERT_EQ(movedComponents.size(), 1u);
    EXPECT_EQ(movedComponents[0]["type"], "Transform");
    EXPECT_FALSE(movedComponents[0]["fields"].contains("localEulerAngles"));
    EXPECT_TRUE(movedComponents[0]["fields"].contains("localRotation"));
    // Plain is at index 2 because Turned, the child of Moved, is written before it. Its Transform
    // still has the default values and is therefore left out.
    EXPECT_TRUE(written["objects"][2]["components"].empty()) << written.dump();

    // A copy has the same world pose, under a new parent too.
    SceneObject* copy = engine::Prefab::Instantiate(*moved);
    // Moved is a root and so is its copy, so equal local values also give equal world values.
    EXPECT_EQ(copy->transform()->position(), moved->transform()->position());
    EXPECT_EQ(copy->GetChild(0)->transform()->rotation(), turned->transform()->rotation());
    // Copying must fill the new child's own Transform, just as reading does.
    EXPECT_EQ(copy->GetChild(0)->GetComponents<Transform>().size(), 1u);
}

TEST_F(TransformTest, ARotationThatIsNoRotationIsSkippedWithAWarning) {
    base::CapturedLog log;
    // A quaternion of length 0 cannot be normalized and describes no turn. The position beside it
    // is sound and gives only "x".
    const json document = json::parse(R"({"objects":[{"id":1,"components":[{"type":"Transform","fields":{
        "localRotation":{"x":0,"y":0,"z":0,"w":0},"localPosition":{"x":4}}}]}]})");
    SceneObject* object = engine::SceneFormat::Read(document).front();
    EXPECT_EQ(object->transform()->localRotation, Quaternion::identity());
    // Skipping covers the one bad field: the position in the same component is still applied, with
    // y and z left at 0.
    EXPECT_EQ(object->transform()->localPosition, (Vector3{4, 0, 0}));
    EXPECT_TRUE(log.Contains(base::LogLevel::Warning,
                             "The stored field Transform.localRotation (Quaternion) was skipped: "
                             "a rotation needs a non-zero, finite quaternion"));
}

}  // namespace
}  // namespace rovane::engine::test
