// The engine's part of the script API as scripts use it: scene objects and
// components by handle, time, asset loads; handles of destroyed objects fail
// in the script instead of dangling.
#include <gtest/gtest.h>

#include "assets/assets.h"
#include "base/files.h"
#include "base/log.h"
#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/field_table.h"
#include "engine/core/time.h"
#include "engine/scene/scene_object.h"
#include "script/runtime/domain.h"
#include "script/runtime/script_exception.h"
#include "script/runtime/script_method.h"
#include "tests/assets/loader_fixture.h"
#include "tests/support/script_runtime_fixture.h"

namespace rovane::script {

namespace {

// Calls methods of the script class Fixtures.SceneCalls on a live engine and checks both what the
// script returns and what the native objects show afterwards. Every test starts from a root
// "World" with a child "Player", which scripts look up by path. Values returned by Keep are passed
// back in later calls, which is how a test holds an object on the script's side across its
// destruction. The empty behaviour gives the component test a type of its own to register, and the
// asset test sets up its own bundle and loader.
class ScriptTestMarker : public engine::Behaviour {};

class EngineApiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        domain = rovane::test_support::FixtureDomain();
        // The bindings have to be in place before the first Call, since the script methods reach
        // the engine through them.
        script::InitializeCallBindings(*domain, script::EngineCallBindings());
        root = engine::SceneObject::Create("World");
        child = engine::SceneObject::Create("Player", root);
    }

    script::Value Call(const char* method, script::ValueList arguments = {}) {
        auto found = script::ScriptMethod::Find(*domain->FindType("Fixtures.SceneCalls"), method,
                                                static_cast<int>(arguments.size()));
        return found->Invoke({}, arguments);
    }

    base::CapturedLog log;  // the loader's own lines stay out of the output
    engine::Engine engine;
    std::shared_ptr<script::Domain> domain;
    // Plain pointers that the fixture never deletes; child must not be used once a test has
    // destroyed it.
    engine::SceneObject* root = nullptr;
    engine::SceneObject* child = nullptr;
};

TEST_F(EngineApiTest, ScriptsFindAndChangeSceneObjects) {
    EXPECT_EQ(std::get<std::string>(Call("NameOf", {std::string("World/Player")})), "Player");
    // An unknown name gives an empty value, not an exception.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(Call("NameOf", {std::string("Nobody")})));
    Call("Rename", {std::string("World/Player"), std::string("Hero")});
    EXPECT_EQ(child->name, "Hero");
    // Looked up by "World", as the rename above means "World/Player" no longer names the child.
    auto kept = Call("Keep", {std::string("World")});
    EXPECT_FALSE(std::get<bool>(Call("Deactivate", {kept})));
    EXPECT_FALSE(root->activeSelf());
}

TEST_F(EngineApiTest, AHandleOfADestroyedObjectFailsInTheScript) {
    auto kept = Call("Keep", {std::string("World/Player")});
    EXPECT_TRUE(std::get<bool>(Call("AliveOfKept", {kept})));
    // Takes effect at once, so the handle can be checked without running a frame.
    engine::Object::DestroyImmediate(child);
    EXPECT_FALSE(std::get<bool>(Call("AliveOfKept", {kept})));
    try {
        // Asking a dead handle whether it is alive is allowed and answers false; reading its name
        // has to throw.
        Call("NameOfKept", {kept});
        FAIL() << "no exception";
    } catch (const script::ScriptException& error) {
        EXPECT_EQ(error.TypeName(), "System.NullReferenceException");
    }
}

TEST_F(EngineApiTest, ScriptsReachComponentsByTypeName) {
    // The registered string is what scripts pass to find the component, so it must equal the name
    // used in the calls below.
    engine::RegisterComponentType<ScriptTestMarker>("ScriptTestMarker");
    child->AddComponent<ScriptTestMarker>();
    EXPECT_EQ(std::get<std::string>(
                  Call("ComponentType", {std::string("World/Player"), std::string("ScriptTestMarker")})),
              "ScriptTestMarker@Player");
    // World lacks the marker although its child has one, so the lookup must not descend into
    // children.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(
        Call("ComponentType", {std::string("World"), std::string("ScriptTestMarker")})));
}

TEST_F(EngineApiTest, ScriptsReadTheFrameCount) {
    engine.RunFrame();
    engine.RunFrame();
    // Compared with the engine's own counter instead of a fixed number, so frames counted earlier
    // do no harm; the next line still demands the two run here.
    EXPECT_EQ(std::get<int32_t>(Call("Frames")), engine::Time::frameCount());
    EXPECT_GE(std::get<int32_t>(Call("Frames")), 2);
}

TEST_F(EngineApiTest, ScriptsLoadTextAssetsThroughTheLoader) {
    // Local to this test, so the bundle's files are gone when the body ends and whatever reads
    // them has to happen before that.
    base::TemporaryFolder folder;
    base::CreateDirectories(folder / "base");
    assets::test::WriteBundle(folder / "base", "text.bundle",
                              {{"Assets/Text/hello.txt", "TextAsset", "hello there"}});
    assets::test::WriteManifestBundle(
        folder / "base", assets::test::MakeManifest({{"text.bundle", {}, {"Assets/Text/hello.txt"}}}));
    assets::Assets::Reset();
    // Fetched after the Reset, so that the loader initialized here is the one the script's load
    // goes through.
    assets::AssetLoader& loader = assets::Assets::Loader();
    auto request = assets::test::InitializeFrom(engine, loader, folder / "base/", folder / "update/");
    ASSERT_TRUE(request->error.empty()) << request->error;
    EXPECT_EQ(std::get<std::string>(Call("Text", {std::string("Assets/Text/hello.txt")})), "hello there");
    try {
        Call("Text", {std::string("Assets/Text/missing.txt")});
        FAIL() << "no exception";
    } catch (const script::ScriptException& error) {
        EXPECT_EQ(error.TypeName(), "System.IO.FileNotFoundException");
        // Only a part of the message is searched for: the loader's reason must reach the script,
        // while the text around it may vary.
        EXPECT_NE(error.Message().find("error! file not exist:"), std::string::npos) << error.Message();
    }
}

}  // namespace

}  // namespace rovane::script
