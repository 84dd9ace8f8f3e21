// Transforms, colliders, copies and destruction through the script API.
#include <gtest/gtest.h>

#include "base/log.h"
#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_types.h"
#include "script/api/object_wrappers.h"
#include "script/runtime/domain.h"
#include "script/runtime/runtime.h"
#include "script/runtime/script_exception.h"
#include "script/runtime/script_method.h"
#include "tests/support/script_runtime_fixture.h"

namespace rovane::script {

namespace {

// Moves, scales, copies and destroys objects through the script class Fixtures.SceneScripts and
// compares the script's view with the engine's. Make returns a script wrapper, which the test
// passes back into later Scene calls and which Native turns into the engine object behind it.
// SetUp creates no objects, only the UI types, the domain and its bindings, so each test builds
// what it needs. Destroy calls need a following RunFrame before their effect can be checked.
class TransformApiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::RegisterUiTypes();
        domain = rovane::test_support::FixtureDomain();
        script::InitializeCallBindings(*domain, script::EngineCallBindings());
    }

    script::Value Scene(const char* method, script::ValueList arguments = {}) {
        return script::ScriptMethod::Find(*domain->FindType("Fixtures.SceneScripts"), method,
                                          static_cast<int>(arguments.size()))
            ->Invoke({}, arguments);
    }
    // For methods that answer with a string; any other result makes std::get throw and fails the
    // test.
    std::string Text(const char* method, script::ValueList arguments) {
        return std::get<std::string>(Scene(method, arguments));
    }
    script::ScriptObject Make(const std::string& name) {
        return std::get<script::ScriptObject>(Scene("Make", {name}));
    }
    // Resolves the wrapper anew on each call, so no pointer is kept across a frame that may
    // destroy the object.
    static engine::SceneObject* Native(const script::ScriptObject& wrapper) {
        return script::ObjectWrappers::ResolveAs<engine::SceneObject>(wrapper.Get());
    }

    base::CapturedLog log;
    engine::Engine engine;
    std::shared_ptr<script::Domain> domain;
};

TEST_F(TransformApiTest, PositionsWorkThroughTheHierarchy) {
    auto parent = Make("Parent");
    auto child = Make("Child");
    Scene("Place", {parent, 10.0f, 0.0f, 0.0f});
    Scene("Scale", {parent, 2.0f});
    // The child's position is set only after this, so the numbers below do not depend on what
    // adoption does to it.
    Scene("Adopt", {parent, child});
    EXPECT_EQ(Text("ParentName", {child}), "Parent");
    EXPECT_EQ(Native(child)->parent(), Native(parent));
    Scene("PlaceLocally", {child, 1.0f});
    // Parent at x 10 with scale 2, child at local x 1: 10 + 2 * 1 = 12.
    EXPECT_EQ(Text("Position", {child}), "12.0,0.0,0.0");  // scaled by the parent
    Scene("Turn", {parent, 90.0f});
    // The quarter turn swings the child's scaled offset from (2, 0, 0) to (0, 0, -2); added to the
    // parent's (10, 0, 0) that gives (10, 0, -2). The local position stays as it was.
    EXPECT_EQ(Text("Position", {child}), "10.0,0.0,-2.0");
    EXPECT_EQ(Text("LocalPosition", {child}), "1.0,0.0,0.0");
    EXPECT_EQ(Text("Found", {parent, std::string("Child")}), "Child of 1");
    EXPECT_EQ(Text("Found", {parent, std::string("Nobody")}), "none");
    EXPECT_EQ(Text("ParentName", {parent}), "none");
    EXPECT_TRUE(std::get<bool>(Scene("SameWrappers", {child})));
    EXPECT_FLOAT_EQ(Native(child)->transform()->localPosition.x, 1.0f);
}

TEST_F(TransformApiTest, CollidersKeepWhatScriptsSet) {
    auto object = Make("Body");
    // The object has no colliders until this call. The string shows what the script reads back,
    // and the native checks below confirm that the same values reached the engine's components.
    EXPECT_EQ(Text("Colliders", {object}), "2.0,3.0,4.0 True 1.5 True");
    auto* box = Native(object)->GetComponent<engine::BoxCollider>();
    // Fatal, because the next lines dereference box.
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger);
    EXPECT_FLOAT_EQ(box->size.z, 4.0f);
    EXPECT_FLOAT_EQ(Native(object)->GetComponent<engine::SphereCollider>()->radius, 1.5f);
}

TEST_F(TransformApiTest, CopiesAndDestructionReachTheEngine) {
    auto original = Make("Crate");
    Scene("Place", {original, 1.0f, 2.0f, 3.0f});
    // The copy must carry the position set just above, not start at the origin.
    EXPECT_EQ(Text("Copy", {original}), "Crate False 1.0,2.0,3.0");
    auto text = std::get<script::ScriptObject>(Scene("AddText", {original}));
    // Destroys the component alone; its object has to survive the frame, since Native(original) is
    // still resolved below.
    Scene("Destroy", {text});
    EXPECT_TRUE(std::get<bool>(Scene("Alive", {text})));  // destruction waits for the end of the frame
    engine.RunFrame();
    EXPECT_FALSE(std::get<bool>(Scene("Alive", {text})));
    EXPECT_EQ(Native(original)->GetComponent<engine::Text>(), nullptr);
    Scene("Destroy", {original});
    engine.RunFrame();
    EXPECT_FALSE(std::get<bool>(Scene("Alive", {original})));
    try {
        // The wrapper outlives its object: Alive can still answer false, but reading the position
        // throws.
        Scene("Position", {original});
        FAIL() << "no exception";
    } catch (const script::ScriptException& error) {
        EXPECT_EQ(error.TypeName(), "System.NullReferenceException");
    }
}

}  // namespace

}  // namespace rovane::script
