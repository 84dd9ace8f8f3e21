/*
 * Checks the component that loads a built-in scene by its index. One test places it in a first
 * scene, asks for the second and runs frames until the swap shows; the other asks for an index it
 * never registered.
 */
#include "launcher/buildin_scene_loader.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/files.h"
#include "engine/core/engine.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

namespace rovane::launcher {

namespace {

engine::EngineOptions ManualOptions(const base::TemporaryFolder& folder) {
    engine::EngineOptions options;
    options.clock = std::make_shared<engine::ManualClock>(10.0);
    options.persistentDataPath = folder.Path();
    return options;
}

class BuildinSceneLoaderTest : public ::testing::Test {
  protected:
    // The folder must stay declared before the engine: members are built in order, and the
    // engine's options take the folder's path.
    base::TemporaryFolder folder{"rovane-scene-loader"};
    engine::Engine engine{ManualOptions(folder)};
};

TEST_F(BuildinSceneLoaderTest, LoadsTheBuiltInSceneByIndexReplacingTheCurrentOnes) {
    engine.sceneManager().RegisterBuiltInScene("First", 0, [](engine::Scene&) {
        engine::SceneObject::Create("FirstObject")->AddComponent<launcher::BuildinSceneLoader>();
    });
    engine.sceneManager().RegisterBuiltInScene(
        "Second", 1, [](engine::Scene&) { engine::SceneObject::Create("SecondObject"); });
    engine.sceneManager().LoadScene(0);
    auto* loader = engine::FindObjectOfType<launcher::BuildinSceneLoader>();
    ASSERT_NE(loader, nullptr);

    // The loader sits on an object of the scene being replaced, so the pointer must not be used
    // after the frames below.
    loader->Load(1);
    EXPECT_NE(engine::SceneObject::Find("FirstObject"), nullptr);  // asynchronous: not yet
    engine.RunFrame();
    engine.RunFrame();
    EXPECT_EQ(engine::SceneObject::Find("FirstObject"), nullptr);
    EXPECT_NE(engine::SceneObject::Find("SecondObject"), nullptr);
    // A single scene left shows that the load replaced the first one instead of adding to it.
    ASSERT_EQ(engine.sceneManager().Scenes().size(), 1u);
    EXPECT_EQ(engine.sceneManager().Scenes().front()->name(), "Second");
}

TEST_F(BuildinSceneLoaderTest, AnUnknownIndexIsRefused) {
    auto* object = engine::SceneObject::Create("Holder");
    auto* loader = object->AddComponent<launcher::BuildinSceneLoader>();
    // The error comes out of the call itself, without a frame being run.
    EXPECT_THROW(loader->Load(7), std::invalid_argument);
}

}  // namespace

}  // namespace rovane::launcher
