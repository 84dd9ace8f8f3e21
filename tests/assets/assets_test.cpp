/*
 * Drives the static Assets interface through a running engine and bundles built on disk, checking
 * the outcome in the scene, the log and the loader. The fixture builds a fresh content project for
 * each test, and the engine reads its bundles from there. Requests finish in later frames, so a
 * test starts one, pumps frames until it is done and then looks at the result. Assets keeps state
 * outside the fixture, which is why it is reset before and after each test.
 */
#include "assets/assets.h"

#include <gtest/gtest.h>

#include "assets/assets_behaviour.h"
#include "base/files.h"
#include "base/log.h"
#include "engine/assets/text_asset.h"
#include "engine/core/engine.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "tests/support/content_project.h"
#include "tests/support/log_search.h"
#include "tools/build/bundle_builder.h"

namespace rovane::assets {
namespace {

class AssetsTest : public ::testing::Test {
  protected:
    // Odd.scene has to be written before the build, or it would be missing from the bundles. Its
    // second object names the first as parent, which gives the path "Odd/Plain" looked up later.
    AssetsTest() {
        rovane::test_support::WriteContentProject(folder / "project");
        // A component type nobody registered: a warning, the rest still loads.
        base::WriteFileAtomic(folder / "project/Assets/HotUpdateResources/Scene/Odd.scene",
                              R"({"objects":[{"id":1,"name":"Odd","components":[{"type":"NoSuchComponent"}]},
                                             {"id":2,"name":"Plain","parent":1}]})");
        tools::BundleBuilder().Build(folder / "project", folder / "shipped");
        base::CreateDirectories(folder / "data");
        Assets::Reset();
    }
    // This body runs before the members are destroyed, so the bundle folder still exists during
    // the reset. The engine is a local of the test and is already gone.
    ~AssetsTest() override { Assets::Reset(); }

    std::unique_ptr<engine::Engine> StartEngine() {
        engine::EngineOptions options;
        // The engine shares the fixture's clock, so time moves only as far as a test advances it.
        options.clock = clock;
        options.persistentDataPath = folder / "data";
        options.streamingAssetsPath = folder / "shipped";
        return std::make_unique<engine::Engine>(options);
    }

    // The limit of 20 frames, a third of a second on the manual clock, turns a request that hangs
    // into a failure that names its url. The fatal assertion leaves this helper, not the calling
    // test.
    void RunUntilDone(engine::Engine& engine, const std::shared_ptr<AssetRequest>& request) {
        for (int frame = 0; frame < 20 && !request->IsDone(); ++frame) {
            clock->Advance(1.0 / 60);
            engine.RunFrame();
        }
        ASSERT_TRUE(request->IsDone()) << request->url;
    }

    base::CapturedLog log;
    base::TemporaryFolder folder;
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
};

TEST_F(AssetsTest, InitializeCreatesTheAssetsObjectAndFillsTheFolders) {
    auto engine = StartEngine();
    auto request = Assets::Initialize();
    EXPECT_FALSE(request->IsDone());  // the bundle opens in a later frame
    RunUntilDone(*engine, request);
    EXPECT_EQ(request->error, "");
    EXPECT_EQ(Assets::Loader().basePath, folder / "shipped/");
    EXPECT_EQ(Assets::Loader().updatePath, folder / "data/");
    auto* object = engine::SceneObject::Find("Assets");
    ASSERT_NE(object, nullptr);
    EXPECT_NE(object->GetComponent<AssetsBehaviour>(), nullptr);
    EXPECT_TRUE(object->dontDestroyOnLoad());

    // A second Initialize reuses the object.
    RunUntilDone(*engine, Assets::Initialize());
    EXPECT_EQ(engine::FindObjectsOfType<AssetsBehaviour>(true).size(), 1u);
}

TEST_F(AssetsTest, SceneLoadsReplaceTheSceneButKeepTheAssetsObject) {
    auto engine = StartEngine();
    RunUntilDone(*engine, Assets::Initialize());
    auto game = Assets::LoadSceneAsync("Assets/HotUpdateResources/Scene/Game.scene", false);
    RunUntilDone(*engine, game);
    EXPECT_EQ(game->error, "");
    EXPECT_NE(engine::SceneObject::Find("Main Camera/Player"), nullptr);
    EXPECT_EQ(engine->sceneManager().activeScene()->name(), "Game");

    auto odd = Assets::LoadSceneAsync("Assets/HotUpdateResources/Scene/Odd.scene", false);
    RunUntilDone(*engine, odd);
    // A single load drops the objects of Game.scene, while the Assets object survives it.
    EXPECT_EQ(engine::SceneObject::Find("Main Camera"), nullptr);
    EXPECT_NE(engine::SceneObject::Find("Odd/Plain"), nullptr);
    EXPECT_TRUE(rovane::test_support::LogHas(log, base::LogLevel::Warning, "NoSuchComponent"));
    EXPECT_NE(engine::SceneObject::Find("Assets"), nullptr);

    auto additive = Assets::LoadSceneAsync("Assets/HotUpdateResources/Scene/Game.scene", true);
    RunUntilDone(*engine, additive);
    EXPECT_NE(engine::SceneObject::Find("Odd"), nullptr);
    EXPECT_NE(engine::SceneObject::Find("Main Camera"), nullptr);
}

TEST_F(AssetsTest, AsyncAssetLoadsFinishInTheAssetsBehavioursUpdate) {
    auto engine = StartEngine();
    RunUntilDone(*engine, Assets::Initialize());
    // The search path lets the next call pass a bare file name instead of the full asset path.
    Assets::AddSearchPath("Assets/HotUpdateResources/TextAsset");
    auto request = Assets::LoadAssetAsync("Localization.csv", "TextAsset");
    bool called = false;
    request->completed = [&](AssetRequest&) { called = true; };
    RunUntilDone(*engine, request);
    EXPECT_TRUE(called);
    auto text = std::dynamic_pointer_cast<engine::TextAsset>(request->asset);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "key,en,zh\nhello,Hello,你好\n");

    // Release gives up the hold, and the next frame does the unloading. The test still has its own
    // pointer to the text, so it can see the object marked as unloaded.
    request->Release();
    clock->Advance(1.0 / 60);
    engine->RunFrame();
    EXPECT_TRUE(Assets::Loader().loadedBundles().empty());
    EXPECT_TRUE(text->IsUnloaded());
}

TEST_F(AssetsTest, TheSceneManagerLoadsScenesByTheirAssetPath) {
    auto engine = StartEngine();
    RunUntilDone(*engine, Assets::Initialize());
    // No frame runs before the lookup, so this call must have built the scene by the time it
    // returns.
    engine->sceneManager().LoadScene("Assets/HotUpdateResources/Scene/Game.scene");
    EXPECT_NE(engine::SceneObject::Find("Main Camera/Player"), nullptr);
    EXPECT_THROW(engine->sceneManager().LoadScene("Assets/Nowhere.scene"), std::invalid_argument);
}

}  // namespace
}  // namespace rovane::assets
