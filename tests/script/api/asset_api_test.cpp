// Asset loads of the script API: each asset class, prefabs built from their
// asset, asynchronous requests and what they hand back to the loader.
#include <gtest/gtest.h>

#include "assets/assets.h"
#include "base/files.h"
#include "base/log.h"
#include "engine/core/engine.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_types.h"
#include "script/api/script_asset_requests.h"
#include "script/runtime/domain.h"
#include "script/runtime/runtime.h"
#include "script/runtime/script_exception.h"
#include "script/runtime/script_method.h"
#include "tests/assets/loader_fixture.h"
#include "tests/support/script_runtime_fixture.h"

namespace rovane::script {

namespace {

// Packs four small assets into a real bundle in a temporary folder, points the shared loader at it
// and loads them through the script class Fixtures.AssetCalls. A test hands a path to Text or
// Assets, the script method runs against the engine's call bindings, and the answer comes back as
// a script::Value, usually one string summing up what the script saw. The loader is reached
// through the static assets::Assets, so SetUp resets and initializes it again before each test.
constexpr const char* TEXT = "Assets/Res/hello.txt";
constexpr const char* DATA = "Assets/Res/balance.asset";
constexpr const char* PREFAB = "Assets/Res/Coin.prefab";
constexpr const char* SCENE = "Assets/Res/Level.scene";

class AssetApiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::RegisterUiTypes();  // the prefab's Text
        domain = rovane::test_support::FixtureDomain();
        script::InitializeCallBindings(*domain, script::EngineCallBindings());
        base::CreateDirectories(folder / "base");
        // The text starts with a UTF-8 byte order mark, yet the tests expect plain "hello there",
        // so the mark must be gone by the time a script reads it. The \xBF escape ends only
        // because h is no hex digit; a text starting with a digit or a to f would be drawn into
        // it.
        assets::test::WriteBundle(
            folder / "base", "res.bundle",
            {{TEXT, "TextAsset", "\xEF\xBB\xBFhello there"},
             {DATA, "Balance", R"({"class":"Balance","fields":{"speed":3.5}})"},
             {PREFAB, "GameObject",
              R"({"objects":[{"id":1,"name":"Coin","components":[{"type":"Text","fields":{"text":"o"}}]}]})"},
             {SCENE, "SceneAsset", R"({"objects":[{"id":1,"name":"Ground"}]})"}});
        // Names the same bundle and the same four paths as the bundle written above; keep both
        // lists in step when adding an asset.
        assets::test::WriteManifestBundle(
            folder / "base", assets::test::MakeManifest({{"res.bundle", {}, {TEXT, DATA, PREFAB, SCENE}}}));
        assets::Assets::Reset();
        // SetUp puts nothing under update/, so the assets come from base/.
        auto request = assets::test::InitializeFrom(engine, assets::Assets::Loader(), folder / "base/",
                                                    folder / "update/");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // loader that failed to start.
        ASSERT_TRUE(request->error.empty()) << request->error;
    }

    // The method is chosen by name and number of arguments, so the list passed here has to match
    // the script's parameter count.
    script::Value Assets(const char* method, script::ValueList arguments) {
        return script::ScriptMethod::Find(*domain->FindType("Fixtures.AssetCalls"), method,
                                          static_cast<int>(arguments.size()))
            ->Invoke({}, arguments);
    }
    // std::get throws std::bad_variant_access when the script returns anything but a string, which
    // also fails the test.
    std::string Text(const char* method, const std::string& path) {
        return std::get<std::string>(Assets(method, {path}));
    }

    base::CapturedLog log;
    base::TemporaryFolder folder;
    engine::Engine engine;
    std::shared_ptr<script::Domain> domain;
};

TEST_F(AssetApiTest, EachAssetClassLoadsAsItsCopy) {
    EXPECT_EQ(Text("Text", TEXT), "hello there");
    EXPECT_EQ(Text("DataFields", DATA), R"(Balance {"speed":3.5})");
    EXPECT_EQ(Text("SceneDocument", SCENE), R"({"objects":[{"id":1,"name":"Ground"}]})");
    struct Case {
        const char* path;
        const char* expected;
    };
    // The second word is the type name SetUp gave the asset in the bundle: the asset at DATA was
    // written as "Balance" and has to answer "DataAsset Balance".
    for (const Case& row : {Case{TEXT, "TextAsset TextAsset"}, Case{DATA, "DataAsset Balance"},
                            Case{PREFAB, "PrefabAsset GameObject"}, Case{SCENE, "SceneAsset SceneAsset"}}) {
        EXPECT_EQ(Text("Any", row.path), row.expected) << row.path;
    }
}

TEST_F(AssetApiTest, APrefabAssetIsInstantiatedAsANewObjectTree) {
    EXPECT_EQ(Text("Spawn", PREFAB), "Coin True");
    EXPECT_EQ(Text("Spawn", PREFAB), "Coin True");
    int coins = 0;
    // Any Coin leads to the scene, whose roots are then counted by name. Had the second Spawn
    // handed back the first object, the strings above would still match but the count would be 1.
    for (auto* root : engine::SceneObject::Find("Coin")->scene()->GetRootObjects())
        coins += root->name == "Coin";
    EXPECT_EQ(coins, 2);
}

TEST_F(AssetApiTest, AMissingOrMistypedAssetIsAFileNotFoundError) {
    // One path that is in no bundle, then two that exist but hold another class: a scene read as
    // text and a text read as data. Scripts get the same exception type for all three.
    for (auto [method, path] :
         {std::pair{"Text", "Assets/Res/missing.txt"}, {"Text", SCENE}, {"DataFields", TEXT}}) {
        try {
            Text(method, path);
            ADD_FAILURE() << method << " " << path << " loaded";
        } catch (const script::ScriptException& error) {
            EXPECT_EQ(error.TypeName(), "System.IO.FileNotFoundException") << method << " " << path;
        }
    }
}

TEST_F(AssetApiTest, AnAsynchronousRequestHandsTheLoadersReferenceBackWhenTheAssetIsTaken) {
    auto request = std::get<script::ScriptObject>(Assets("Later", {std::string(TEXT)}));
    // The count is static, so exactly 1 also requires that nothing run earlier in this process
    // left a request behind.
    EXPECT_EQ(script::ScriptAssetRequests::Count(), 1u);
    assets::AssetLoader& loader = assets::Assets::Loader();
    // The bundle's index is read at the start of the next frame, the asset by the loader's update.
    for (int frame = 0; frame < 10 && !std::get<bool>(request.Type().GetProperty(request, "isDone"));
         ++frame) {
        loader.Update();
        engine.RunFrame();
    }
    EXPECT_EQ(std::get<std::string>(Assets("Taken", {request})), "True [] hello there hello there");
    EXPECT_EQ(script::ScriptAssetRequests::Count(), 0u);
    EXPECT_EQ(std::get<std::string>(Assets("Taken", {request})),
              "True [] hello there hello there");  // kept by the request
    // Giving the reference back does not unload by itself; the loader drops unheld assets in its
    // update, so the check below needs this call first.
    loader.Update();
    EXPECT_EQ(loader.loadedAssets().count(TEXT), 0u);  // nobody holds it: unloaded
}

}  // namespace

}  // namespace rovane::script
