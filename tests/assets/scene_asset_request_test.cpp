/*
 * Follows scene requests through the loader, from opening the bundle to the engine reporting the
 * scene as built. The fixture writes one bundle and its manifest, and replaces the engine with an
 * activator that records each hand-over and returns an operation the test finishes by hand. Each
 * loader.Update() moves a request on, so the tests alternate between updating, finishing the
 * operation and checking state. They cover progress, replacing against adding scenes, failures and
 * scene names.
 */
#include "assets/scene_asset_request.h"

#include <gtest/gtest.h>

#include "assets/asset_loader.h"
#include "base/files.h"
#include "base/log.h"
#include "tests/assets/loader_fixture.h"
#include "tests/support/log_search.h"

namespace rovane::assets {
namespace {

// The engine's side of a scene load, finished by the test.
class ManualOperation : public engine::AsyncOperation {
  public:
    bool IsDone() const override { return _done; }
    // The fixed 0.25 gives the request a partial engine progress to report while the scene is
    // being built.
    float Progress() const override { return _done ? 1.0f : 0.25f; }
    // The flag is set before the event is raised, so a listener that asks IsDone() already gets
    // true.
    void Finish() {
        _done = true;
        RaiseCompleted();
    }

  private:
    bool _done = false;
};

class SceneAssetRequestTest : public ::testing::Test {
  protected:
    SceneAssetRequestTest() {
        loader.basePath = folder.Path() + "/";
        // Stands in for the engine. The document is copied into the record, so tests can read it
        // after the load has moved on. Both vectors grow together, so operations[i] belongs to
        // loads[i].
        loader.sceneActivator = [this](const SceneLoad& load) {
            loads.push_back({load.name, load.path, *load.document, load.additive});
            operations.push_back(std::make_shared<ManualOperation>());
            return operations.back();
        };
        assets::test::WriteBundle(
            folder.Path(), "scenes.bundle",
            {{"Assets/Scenes/Game.scene", "SceneAsset", R"({"objects":[{"id":1,"name":"Game"}]})"},
             {"Assets/Scenes/Hud.scene", "SceneAsset", R"({"objects":[{"id":1,"name":"Hud"}]})"},
             {"Assets/Scenes/Notes.txt", "TextAsset", "not a scene"}});
        // The manifest must list all three paths, including the text file, so that a request for
        // Notes.txt gets as far as the type check.
        assets::test::WriteManifestBundle(
            folder.Path(),
            assets::test::MakeManifest(
                {{"scenes.bundle",
                  {},
                  {"Assets/Scenes/Game.scene", "Assets/Scenes/Hud.scene", "Assets/Scenes/Notes.txt"}}}));
        // The files and basePath must be in place before this point. After one update the loader
        // is ready to take scene requests.
        auto init = loader.Initialize();
        loader.Update();
    }

    struct Load {
        std::string name;
        std::string path;
        nlohmann::json document;
        bool additive;
    };
    base::CapturedLog log;
    base::TemporaryFolder folder;
    AssetLoader loader;
    std::vector<Load> loads;
    std::vector<std::shared_ptr<ManualOperation>> operations;
};

TEST_F(SceneAssetRequestTest, ReportsProgressAndCompletesWhenTheEngineHasBuiltTheScene) {
    auto request = loader.LoadSceneAsync("Assets/Scenes/Game.scene", false);
    ASSERT_TRUE(request);
    int calls = 0;
    request->completed = [&](AssetRequest&) { ++calls; };
    EXPECT_FALSE(request->IsDone());
    loader.Update();  // bundle opened
    loader.Update();  // scene handed to the engine
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].name, "Game");
    EXPECT_EQ(loads[0].path, "Assets/Scenes/Game.scene");
    EXPECT_EQ(loads[0].document["objects"][0]["name"], "Game");
    EXPECT_FALSE(loads[0].additive);
    EXPECT_FALSE(request->IsDone());
    // The bundle part is finished and the engine's part is not, so progress lies from one half up
    // to but not including 1.
    EXPECT_GE(request->Progress(), 0.5f);
    EXPECT_LT(request->Progress(), 1.0f);

    operations[0]->Finish();
    // Finishing the operation alone is not relied on: the request is checked after one more
    // update.
    loader.Update();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->Progress(), 1.0f);
    EXPECT_EQ(request->error, "");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(loader.runningScene(), request);
}

TEST_F(SceneAssetRequestTest, ASingleLoadReplacesTheRunningSceneAndAdditiveLoadsAdd) {
    auto game = loader.LoadSceneAsync("Assets/Scenes/Game.scene", false);
    // Two updates are enough to hand the scene over, as the test above shows; the third is spare.
    // The hand-over must have happened, because operations.back() needs an element.
    for (int i = 0; i < 3; ++i) loader.Update();
    operations.back()->Finish();
    loader.Update();
    ASSERT_TRUE(game->IsDone());

    auto hud = loader.LoadSceneAsync("Assets/Scenes/Hud.scene", true);
    for (int i = 0; i < 3; ++i) loader.Update();
    operations.back()->Finish();
    loader.Update();
    EXPECT_TRUE(loads.back().additive);
    // An additive load joins the list of scenes but leaves the running scene as it was.
    EXPECT_EQ(loader.runningScene(), game);
    EXPECT_EQ(loader.scenes().size(), 2u);

    auto again = loader.LoadSceneAsync("Assets/Scenes/Game.scene", false);
    loader.Update();
    EXPECT_EQ(game->loadState, LoadState::Unloaded);  // released by the loader
    // The new request counts as the running scene from the start, long before its scene is built.
    EXPECT_EQ(loader.runningScene(), again);
    EXPECT_NE(hud->loadState, LoadState::Unloaded);  // the game still holds it

    // Clear arrives while the load is still under way. The request must end up unloaded and leave
    // no running scene behind, even though an engine operation finishes afterwards.
    loader.Clear();
    for (int i = 0; i < 3; ++i) loader.Update();
    operations.back()->Finish();
    loader.Update();
    EXPECT_EQ(again->loadState, LoadState::Unloaded);
    EXPECT_EQ(loader.runningScene(), nullptr);
}

TEST_F(SceneAssetRequestTest, FailuresEndTheRequestWithAnErrorAndALogLine) {
    struct Case {
        const char* path;
        std::string error;
    };
    // The first path is in no manifest entry. The second is in the bundle, but with the type
    // TextAsset. Each error text must appear both on the request and in the log, where it gains
    // the "[Assets]" prefix.
    for (const Case& c : std::vector<Case>{
             {"Assets/Scenes/Missing.scene", "error! file not exist:Assets/Scenes/Missing.scene"},
             {"Assets/Scenes/Notes.txt", "Assets/Scenes/Notes.txt is not a scene in scenes.bundle."}}) {
        auto request = loader.LoadSceneAsync(c.path, true);
        for (int i = 0; i < 3; ++i) loader.Update();
        EXPECT_TRUE(request->IsDone()) << c.path;
        EXPECT_EQ(request->error, c.error) << c.path;
        EXPECT_TRUE(log.Contains(base::LogLevel::Error, "[Assets]" + c.error)) << c.path;
    }
    // Neither failure may reach the activator.
    EXPECT_TRUE(loads.empty());

    // The return type is spelled out because a body that only throws would be deduced as void. The
    // exception must end up as the request's error and not escape from Update().
    loader.sceneActivator = [](const SceneLoad&) -> std::shared_ptr<engine::AsyncOperation> {
        throw std::runtime_error("unknown component type Mystery");
    };
    auto request = loader.LoadSceneAsync("Assets/Scenes/Hud.scene", true);
    for (int i = 0; i < 3; ++i) loader.Update();
    EXPECT_TRUE(request->IsDone());
    EXPECT_NE(request->error.find("unknown component type Mystery"), std::string::npos) << request->error;
}

// Only the last extension of the last path component is cut: "Level.1.scene" gives "Level.1", the
// dot in the folder "a.b" does not count, and "Menu" stays whole.
TEST(SceneAssetRequestNameTest, TheSceneNameIsTheFileNameWithoutExtension) {
    EXPECT_EQ(SceneAssetRequest::SceneName("Assets/Scenes/Game.scene"), "Game");
    EXPECT_EQ(SceneAssetRequest::SceneName("Menu"), "Menu");
    EXPECT_EQ(SceneAssetRequest::SceneName("Assets/a.b/Level.1.scene"), "Level.1");
}

}  // namespace
}  // namespace rovane::assets
